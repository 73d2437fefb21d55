#include "batch/batchexport.h"
#include "batch/workers.h"
#include "support/documentfixture.h"
#include "support/labelfixtures.h"
#include "support/picturefixtures.h"

#include <QFile>
#include <csignal>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sleevo::test {

namespace {

// Both ends of a socket, closed at the end of the test.
struct SocketPair {
    int ends[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
    ~SocketPair()
    {
        for (int fd : ends) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    void closeEnd(int i)
    {
        ::close(ends[i]);
        ends[i] = -1;
    }
};

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// What goes over the socket comes back whole, in order, whatever the sizes; a
// stream cut short or holding something else is no frame.
TEST(ExportWorkerFrames, GoWholeAndBrokenStreamsFail)
{
    {
        SocketPair s;
        const LabelResult said{{QStringLiteral("can't load \"ü.jpg\""), QString()}, QStringLiteral("Out of memory.")};
        // Larger than a socket's buffer: the writer must not wait for a reader.
        const QString longName(300000, u'x');
        std::thread writer([&] {
            EXPECT_TRUE(writeFrame(s.ends[0], encodeRequest(longName, QStringLiteral("out/ä.png"), 41)));
            EXPECT_TRUE(writeFrame(s.ends[0], encodeResult(said)));
            EXPECT_TRUE(writeFrame(s.ends[0], QByteArray()));
        });
        QByteArray frame;
        QString label, output;
        int row = -1;
        ASSERT_TRUE(readFrame(s.ends[1], frame));
        ASSERT_TRUE(decodeRequest(frame, label, output, row));
        EXPECT_EQ(label, longName);
        EXPECT_EQ(output, QStringLiteral("out/ä.png"));
        EXPECT_EQ(row, 41);
        LabelResult heard;
        ASSERT_TRUE(readFrame(s.ends[1], frame));
        ASSERT_TRUE(decodeResult(frame, heard));
        EXPECT_EQ(heard.messages, said.messages);
        EXPECT_EQ(heard.failure, said.failure);
        ASSERT_TRUE(readFrame(s.ends[1], frame));
        EXPECT_TRUE(frame.isEmpty());
        writer.join();
    }

    const struct {
        const char *name;
        QByteArray bytes;
    } broken[] = {
        {"nothing", {}},
        {"half a length", QByteArray("\x05\x00", 2)},
        {"fewer bytes than told", QByteArray("\x05\x00\x00\x00" "abc", 7)},
        {"a length beyond any label", QByteArray("\xff\xff\xff\x7f" "abc", 7)},
    };
    for (const auto &c : broken) {
        SCOPED_TRACE(c.name);
        SocketPair s;
        ASSERT_EQ(::write(s.ends[0], c.bytes.constData(), size_t(c.bytes.size())), c.bytes.size());
        s.closeEnd(0);
        QByteArray frame;
        EXPECT_FALSE(readFrame(s.ends[1], frame));
    }

    // A frame that is not a request, or a request with more after it.
    QString label, output;
    int row = -1;
    EXPECT_FALSE(decodeRequest(QByteArray("\x00\x00", 2), label, output, row));
    EXPECT_FALSE(decodeRequest(encodeRequest(QStringLiteral("a"), QStringLiteral("b")) + 'x', label, output, row));
    LabelResult result;
    EXPECT_FALSE(decodeResult(encodeRequest(QStringLiteral("a"), QStringLiteral("b")) + "\x01", result));

    // A peer gone: writing fails rather than end the program.
    SocketPair s;
    s.closeEnd(1);
    EXPECT_FALSE(writeFrame(s.ends[0], QByteArray(100000, 'x')));
}

// A worker serves until its parent closes the socket, answering in the order
// asked even when it answers from elsewhere; a request it cannot read ends it
// with status 1.
TEST(ExportWorkerFrames, WorkerServesUntilTheSocketCloses)
{
    SocketPair s;
    QStringList asked;
    int status = -1;
    std::thread worker([&] {
        std::vector<std::thread> answering;
        status = serveExportRequests(s.ends[1], [&](const QString &label, const QString &output, int, const ExportReply &reply) {
            asked << label + u'>' + output;
            // Answered from a thread of its own, as the file writer answers.
            if (!answering.empty())
                answering.back().join();
            answering.emplace_back([=] {
                reply(LabelResult{{label}, output == QLatin1String("bad") ? QStringLiteral("No.") : QString()});
            });
        });
        for (std::thread &t : answering) {
            if (t.joinable())
                t.join();
        }
    });
    QByteArray frame;
    LabelResult r;
    for (const char *output : {"good", "bad"})
        ASSERT_TRUE(writeFrame(s.ends[0], encodeRequest(QStringLiteral("l"), QString::fromLatin1(output))));
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(readFrame(s.ends[0], frame));
        ASSERT_TRUE(decodeResult(frame, r));
        EXPECT_EQ(r.messages, QStringList{QStringLiteral("l")});
    }
    EXPECT_EQ(r.failure, QStringLiteral("No."));
    ::shutdown(s.ends[0], SHUT_WR);
    worker.join();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(asked, (QStringList{QStringLiteral("l>good"), QStringLiteral("l>bad")}));

    SocketPair t;
    std::thread broken([&] {
        status = serveExportRequests(t.ends[1], [](const QString &, const QString &, int, const ExportReply &) {});
    });
    ASSERT_TRUE(writeFrame(t.ends[0], QByteArray("not a request")));
    broken.join();
    EXPECT_EQ(status, 1);
}

class ExportWorkerTest : public DocumentFixture {};

// A worker process exports as this process does; one that stops fails the
// label it had, says how, and the batch goes on without it.
TEST_F(ExportWorkerTest, ExportsAsThisProcessAndOneThatStopsFailsItsLabelOnly)
{
    const QString png = writeFile(path("photo.png"), encodeWithQt(photoLike(40, 30), "PNG"));
    QStringList labels;
    for (int i = 0; i < 8; ++i)
        labels << label(QStringLiteral("l%1.lbl").arg(i), richLabelText(i % 4, png, i % 3));

    ExportJob job;
    job.format = QStringLiteral(".bmp");
    job.outputDir = path("here");
    job.labels = labels;
    job.jobs = 1;
    QStringList said;
    const auto say = [&](const QString &message) { said << message; };
    ASSERT_EQ(runExportJob(job, say), 0);
    ASSERT_EQ(said, QStringList());

    // The worker takes the labels given it as this process takes them. It reads
    // the command line its parent was given, for the batch's settings.
    const QStringList commandLine = QStringList{"--jobs", "2", "--format", "bmp", "--output-dir", path("there")} + labels;
    ExportWorkers workers = startExportWorkers(QStringLiteral(SLEEVO_EXPORT_PROGRAM), commandLine, 1);
    ASSERT_EQ(workers.size(), 1u);
    for (int i : {0, 5})
        ASSERT_TRUE(workers[0]->ask(labels[i], path(QStringLiteral("worker%1.bmp").arg(i))));
    for (int i : {0, 5}) {
        const std::optional<LabelResult> r = workers[0]->answer();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->failure, QString());
        EXPECT_EQ(bytesOf(path(QStringLiteral("worker%1.bmp").arg(i))), bytesOf(path(QStringLiteral("here/l%1.bmp").arg(i))));
    }
    // A label it cannot read is a label failed, not a worker gone.
    ASSERT_TRUE(workers[0]->ask(path("none.lbl"), path("none.bmp")));
    const std::optional<LabelResult> missing = workers[0]->answer();
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->failure.isEmpty());

    // Stopped from outside: the labels it is asked next fail, with how it stopped.
    ASSERT_EQ(::kill(workers[0]->pid(), SIGKILL), 0);
    job.jobs = 2;
    job.outputDir = path("there");
    said.clear();
    const int status = runExportJob(job, say, {}, std::move(workers));
    ASSERT_LE(said.size(), 2);
    for (const QString &line : said)
        EXPECT_TRUE(line.endsWith(QStringLiteral(": The export stopped unexpectedly (signal 9)"))) << line.toStdString();
    EXPECT_EQ(status, said.isEmpty() ? 0 : 1);
    for (int i = 0; i < 8; ++i) {
        const QString name = QStringLiteral("/l%1.bmp").arg(i);
        const QString failed = labels[i] + QStringLiteral(": The export stopped unexpectedly (signal 9)");
        if (said.contains(failed)) {
            EXPECT_FALSE(QFile::exists(path("there") + name));
        } else {
            EXPECT_EQ(bytesOf(path("there") + name), bytesOf(path("here") + name)) << name.toStdString();
        }
    }

    // A worker that cannot start leaves its job to this process.
    EXPECT_TRUE(startExportWorkers(path("no-such-program"), commandLine, 2).empty());
}

} // namespace sleevo::test
