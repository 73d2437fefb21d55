/*
 * Runs exports in child processes and carries the work to and from them over socket pairs. The
 * parent starts each worker with one end of a pair as its standard input, sends requests as
 * length-prefixed frames and reads results back the same way. In the worker, serveExportRequests
 * turns each frame into a call of exportOne, whose reply goes out on the same socket. Results
 * carry no label, so the two sides stay matched only by order. Closing the parent's end is the
 * signal to finish.
 */
#include "batch/workers.h"

#include <QDataStream>
#include <QIODevice>
#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace sleevo {

namespace {

// Far beyond any label's messages: a longer frame is a broken stream.
constexpr quint32 kMaxFrameBytes = quint32(64) << 20;

// Moves size bytes by step (a send or a receive) until all are moved; false at
// the end of the stream or on a failure.
template <typename Step>
bool moveAll(char *data, size_t size, Step step)
{
    while (size > 0) {
        const ssize_t n = step(data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is the peer's orderly close, so a frame cut off halfway fails just as a missing one
        // does.
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A socket, so a peer gone gives an error rather than SIGPIPE.
bool sendAll(int fd, const char *data, size_t size)
{
    // The cast only fits moveAll's shared signature; send does not write to the buffer.
    return moveAll(const_cast<char *>(data), size,
                   [fd](char *d, size_t n) { return ::send(fd, d, n, MSG_NOSIGNAL); });
}

bool receiveAll(int fd, char *data, size_t size)
{
    return moveAll(data, size, [fd](char *d, size_t n) { return ::recv(fd, d, n, 0); });
}

template <typename Write>
QByteArray encoded(Write write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pinned here and in decoded alike, so the layout does not hang on the toolkit's default;
    // change both together.
    out.setVersion(QDataStream::Qt_6_0);
    write(out);
    return bytes;
}

template <typename Read>
bool decoded(const QByteArray &bytes, Read read)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    read(in);
    // Too few bytes spoil the status, and leftover ones fail atEnd, so only an exact fit is
    // accepted.
    return in.status() == QDataStream::Ok && in.atEnd();
}

} // namespace

bool writeFrame(int fd, const QByteArray &bytes)
{
    if (quint64(bytes.size()) > kMaxFrameBytes)
        return false;
    const quint32 size = quint32(bytes.size());
    // A size of 300 goes out as 44, 1, 0, 0, and readFrame rebuilds it as 44 + 1 * 256.
    const char head[4] = {char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
    return sendAll(fd, head, sizeof head) && sendAll(fd, bytes.constData(), size_t(bytes.size()));
}

bool readFrame(int fd, QByteArray &bytes)
{
    unsigned char head[4];
    if (!receiveAll(fd, reinterpret_cast<char *>(head), sizeof head))
        return false;
    const quint32 size = quint32(head[0]) | quint32(head[1]) << 8 | quint32(head[2]) << 16 | quint32(head[3]) << 24;
    // Checked before resize, so a garbled length cannot ask for gigabytes. A length of 0 is valid
    // and gives an empty frame.
    if (size > kMaxFrameBytes)
        return false;
    bytes.resize(qsizetype(size));
    return receiveAll(fd, bytes.data(), size);
}

QByteArray encodeRequest(const QString &label, const QString &output, int row)
{
    return encoded([&](QDataStream &out) { out << label << output << qint32(row); });
}

bool decodeRequest(const QByteArray &bytes, QString &label, QString &output, int &row)
{
    // A fixed width on the wire, whatever int is. On failure the outputs may already be
    // overwritten, so the return value decides.
    qint32 r = -1;
    const bool ok = decoded(bytes, [&](QDataStream &in) { in >> label >> output >> r; });
    row = r;
    return ok;
}

QByteArray encodeResult(const LabelResult &result)
{
    return encoded([&](QDataStream &out) { out << result.messages << result.failure; });
}

bool decodeResult(const QByteArray &bytes, LabelResult &result)
{
    return decoded(bytes, [&](QDataStream &in) { in >> result.messages >> result.failure; });
}

int serveExportRequests(int fd,
                        const std::function<void(const QString &, const QString &, int, const ExportReply &)> &exportOne)
{
    // A reply that cannot go means the parent is gone: the next read ends it.
    const ExportReply reply = [fd](const LabelResult &result) { writeFrame(fd, encodeResult(result)); };
    for (QByteArray frame; readFrame(fd, frame);) {
        QString label, output;
        int row = -1;
        if (!decodeRequest(frame, label, output, row))
            return 1;
        exportOne(label, output, row, reply);
    }
    // The parent closed its end: the batch is done.
    return 0;
}

std::unique_ptr<ExportWorker> ExportWorker::start(const QString &program, const QStringList &args)
{
    int ends[2];
    // Close-on-exec keeps workers started later from inheriting this parent end; a copy held by
    // one of them would hide the close from this worker.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return nullptr;
    std::vector<QByteArray> argBytes{program.toLocal8Bit()};
    for (const QString &arg : args)
        argBytes.push_back(arg.toLocal8Bit());
    // These pointers reach into argBytes, which must not grow or change until the spawn is over.
    std::vector<char *> argv;
    for (QByteArray &arg : argBytes)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    QByteArray workerVariable = QByteArray(kExportWorkerVariable) + "=1";
    std::vector<char *> envp{workerVariable.data()};
    for (char **e = environ; *e; ++e) {
        // An inherited setting is dropped in favour of the one above. The '=' keeps variables
        // whose names merely begin the same way.
        if (!QByteArray(*e).startsWith(QByteArray(kExportWorkerVariable) + '='))
            envp.push_back(*e);
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard input lacks close-on-exec, so it survives into the worker while
    // ends[1] itself does not.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, argBytes[0].constData(), &actions, nullptr, argv.data(), envp.data());
    // This process's copy of ends[1] goes too, spawned or not: left open, it would keep a dead
    // worker from showing as end of stream.
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        return nullptr;
    }
    return std::unique_ptr<ExportWorker>(new ExportWorker(pid, ends[0]));
}

ExportWorkers startExportWorkers(const QString &program, const QStringList &args, int count)
{
    ExportWorkers workers;
    for (int i = 0; i < count; ++i) {
        if (std::unique_ptr<ExportWorker> worker = ExportWorker::start(program, args))
            workers.push_back(std::move(worker));
    }
    return workers;
}

ExportWorker::~ExportWorker()
{
    // Its end of the socket closed, the worker ends of its own accord.
    ::close(mFd);
    // Reaps the child, and blocks until it exits. Waiting before the close would hang, with the
    // worker still waiting for a request.
    waitForEnd();
}

int ExportWorker::waitForEnd()
{
    // A child can be reaped only once, so the status is kept for the destructor to find after
    // stopped(). A failed wait is stored as -1, which ends the loop.
    while (!mStatus) {
        int status = 0;
        if (::waitpid(mPid, &status, 0) == mPid)
            mStatus = status;
        else if (errno != EINTR)
            mStatus = -1;
    }
    return *mStatus;
}

bool ExportWorker::ask(const QString &label, const QString &output, int row)
{
    return writeFrame(mFd, encodeRequest(label, output, row));
}

std::optional<LabelResult> ExportWorker::answer()
{
    QByteArray frame;
    LabelResult result;
    if (readFrame(mFd, frame) && decodeResult(frame, result))
        return result;
    return std::nullopt;
}

// Shuts the socket down rather than closing it, since the destructor still closes mFd; a worker
// still reading then sees the end and the wait can finish.
QString ExportWorker::stopped()
{
    ::shutdown(mFd, SHUT_RDWR);
    const int status = waitForEnd();
    // -1 is no real wait status, so it is ruled out before the macros decode it. A worker killed
    // by signal 9 reads "(signal 9)".
    if (status != -1 && WIFSIGNALED(status))
        return QStringLiteral("The export stopped unexpectedly (signal %1)").arg(WTERMSIG(status));
    if (status != -1 && WIFEXITED(status))
        return QStringLiteral("The export stopped unexpectedly (exit status %1)").arg(WEXITSTATUS(status));
    return QStringLiteral("The export stopped unexpectedly");
}

} // namespace sleevo
