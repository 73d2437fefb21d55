/*
 * Checks sleevo-export from its command line to the files it writes. The ExportArguments tests
 * call the parser in this process; the others start the built program and look at its exit status,
 * its messages and its output. Pictures are compared byte for byte with what the window's Export
 * writes for the same label, or with another run of the program that should give the same. PDF
 * pages are read back with pdfinfo, pdftotext and pdftoppm, which must be installed. Labels,
 * tables and sheet libraries are made in the fixture's folder.
 */
#include "batch/batchexport.h"
#include "document/labelgeometry.h"
#include "document/labeltypes.h"
#include "output/render.h"
#include "output/sheets.h"
#include "support/documentfixture.h"
#include "support/labelfixtures.h"
#include "support/picturefixtures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace sleevo::test {

namespace {

// The built sleevo-export, run as a user runs it.
struct ExportRun {
    // Stays -1 when the program crashed, which none of the expected statuses 0, 1 and 2 can match.
    int status = -1;
    QString out, err;
};
// Runs the program to its end in the given folder, or in the current one if none is given, with
// the variables in more added to a copy of this process's environment. Nothing is changed for the
// tests themselves.
ExportRun runExport(const QStringList &args, const QString &folder = {}, const QMap<QString, QString> &more = {})
{
    QProcess p;
    if (!folder.isEmpty())
        p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // it must need no display of its own accord
    env.remove(QStringLiteral("DISPLAY"));
    // Added after the removals above, so a caller's value has the last word.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        env.insert(it.key(), it.value());
    p.setProcessEnvironment(env);
    // The program's path is a string literal that the build passes in as a macro.
    p.start(QStringLiteral(SLEEVO_EXPORT_PROGRAM), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

// Gives an empty array for a file that cannot be opened. Two missing files would therefore compare
// equal, which is why callers first check that one side is not empty.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The background picture of each format, with the box the label gives it.
struct Background {
    const char *extension;
    // A plain function, so the picture is encoded when a test asks for it and not while static
    // data is set up.
    QByteArray (*make)();
};
// Seven formats, five encoded from pixels and two metafiles, which hold drawing commands and are
// rendered by both programs.
const Background kBackgrounds[] = {
    {"png", [] { return encodeWithQt(photoLike(160, 120), "PNG"); }},
    {"jpg", [] { return encodeWithQt(photoLike(200, 150), "JPG"); }},
    {"gif", [] { return makeGif(photoLike(64, 48).convertToFormat(QImage::Format_Indexed8), -1); }},
    {"bmp", [] { return encodeWithQt(photoLike(90, 70), "BMP"); }},
    {"ico", [] { return encodeWithQt(photoLike(48, 48), "ICO"); }},
    {"emf", [] { return makeEmf(200, QRect(20, 30, 120, 90), QColor(30, 120, 200)); }},
    {"wmf", [] { return makeWmf(200, QRect(10, 10, 150, 60), QColor(220, 160, 20)); }},
};

} // namespace

TEST(ExportArguments, CommandLines)
{
    struct Case {
        const char *name;
        QStringList args;
        ExportJob::Action action;
        QString problem; // the start of it
        QString output;
        QString format;
        int ppi;
    };
    // The defaults show in the rows that do not set them: 96 pixels per inch, and .jpg for an
    // output name without an extension. The format is kept in lower case with a leading dot
    // however it was typed, so JPEG becomes .jpeg. After a bare -- even --ppi is a label's name.
    const Case cases[] = {
        {"one label", {"a.lbl", "a.PNG"}, ExportJob::Action::Export, {}, "a.PNG", {}, 96},
        {"no extension is JPEG", {"a.lbl", "out"}, ExportJob::Action::Export, {}, "out.jpg", {}, 96},
        {"ppi both ways", {"--ppi", "144", "a.lbl", "b.gif"}, ExportJob::Action::Export, {}, "b.gif", {}, 144},
        {"ppi with equals", {"--ppi=300", "a.lbl", "b.bmp"}, ExportJob::Action::Export, {}, "b.bmp", {}, 300},
        {"batch", {"--format", "JPEG", "--output-dir", "d", "a.lbl", "b.lbl"}, ExportJob::Action::Export, {}, {}, ".jpeg", 96},
        {"dashes end options", {"--format=.png", "--output-dir=d", "--", "--ppi"}, ExportJob::Action::Export, {}, {}, ".png", 96},
        {"help wins", {"a.lbl", "--help"}, ExportJob::Action::Help, {}, {}, {}, 96},
        {"version", {"--version"}, ExportJob::Action::Version, {}, {}, {}, 96},
        {"nothing", {}, ExportJob::Action::Usage, "a label and a picture file", {}, {}, 96},
        {"three names", {"a.lbl", "b.lbl", "c.png"}, ExportJob::Action::Usage, "several labels need", {}, {}, 96},
        {"unknown extension", {"a.lbl", "a.tif"}, ExportJob::Action::Usage, "Unknown picture file extension (.tif)", {}, {}, 96},
        {"unknown format", {"--format", "tiff", "--output-dir", "d", "a.lbl"}, ExportJob::Action::Usage, "Unknown picture file extension (.tiff)", {}, {}, 96},
        {"format alone", {"--format", "png", "a.lbl"}, ExportJob::Action::Usage, "--format and --output-dir", {}, {}, 96},
        {"batch without labels", {"--format", "png", "--output-dir", "d"}, ExportJob::Action::Usage, "no label", {}, {}, 96},
        {"ppi too small", {"--ppi", "10", "a.lbl", "a.png"}, ExportJob::Action::Usage, "--ppi takes", {}, {}, 96},
        {"ppi not a number", {"--ppi", "9x", "a.lbl", "a.png"}, ExportJob::Action::Usage, "--ppi takes", {}, {}, 96},
        {"ppi missing", {"a.lbl", "a.png", "--ppi"}, ExportJob::Action::Usage, "--ppi needs a value", {}, {}, 96},
        {"unknown option", {"--quality", "5", "a.lbl", "a.png"}, ExportJob::Action::Usage, "unknown option --quality", {}, {}, 96},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExportJob job = parseExportArguments(c.args);
        EXPECT_EQ(job.action, c.action);
        // Only the start of the message is compared, so its further wording may change without
        // touching the cases.
        EXPECT_TRUE(job.problem.startsWith(c.problem)) << job.problem.toStdString();
        // Output, format and resolution count only for an export; in the other rows those columns
        // just fill the struct.
        if (c.action == ExportJob::Action::Export) {
            EXPECT_EQ(job.output, c.output);
            EXPECT_EQ(job.format, c.format);
            EXPECT_EQ(job.ppi, c.ppi);
        }
    }
}

TEST(ExportArguments, OutputNamesFollowTheLabels)
{
    // The label's folder is dropped and only its last extension goes, so a.b.lbl keeps a.b. A
    // slash at the end of the folder is not doubled.
    EXPECT_EQ(batchOutputName("out", "covers/summer.lbl", ".png"), "out/summer.png");
    EXPECT_EQ(batchOutputName("out/", "a.b.lbl", ".gif"), "out/a.b.gif");
    EXPECT_EQ(batchOutputName("out", "plain", ".jpg"), "out/plain.jpg");
}

// Gives the window and the program the same folder of labels, so both ways of exporting read the
// same files.
class BatchExportTest : public DocumentFixture {};

// The same labels through the window's Export and through sleevo-export: the
// files are equal byte for byte.
TEST_F(BatchExportTest, WritesWhatTheWindowsExportWrites)
{
    QStringList labels;
    for (size_t k = 0; k < std::size(kBackgrounds); ++k) {
        const Background &b = kBackgrounds[k];
        const QString picture = writeFile(path(QStringLiteral("picture.%1").arg(b.extension)), b.make());
        // The index picks the label type as k % 4, so seven backgrounds pass through the types 0
        // to 3 with three of them used twice.
        labels << label(QStringLiteral("label-%1.lbl").arg(b.extension),
                        richLabelText(int(k % 4), picture, int(k % 3)));
    }
    const char *const formats[] = {"png", "gif", "jpg", "jpeg", "bmp"};
    for (const int ppi : {96, 144}) {
        SCOPED_TRACE(ppi);
        for (const char *format : formats) {
            // The resolution is part of the folder's name because both resolutions write the same
            // file names.
            const QString folder = path(QStringLiteral("cli-%1-%2").arg(ppi).arg(format));
            const ExportRun run = runExport(QStringList{"--ppi", QString::number(ppi), "--format", format,
                                                  "--output-dir", folder}
                                      + labels);
            // Stops at a failed run, since the comparisons below would only repeat its failure for
            // each label.
            ASSERT_EQ(run.status, 0) << run.err.toStdString();
            EXPECT_EQ(run.err, QString()) << "every picture loads";
        }
        for (const QString &file : labels) {
            SCOPED_TRACE(file.toStdString());
            // A window of its own for each label: nothing of the labels read
            // before may show in the batch's pictures.
            createForm(ppi);
            open(file);
            // Confirms that the window has read the whole label before its pictures are taken as
            // the measure.
            ASSERT_EQ(itemCount(), 100);
            for (const char *format : formats) {
                const QString name = QFileInfo(file).completeBaseName() + '.' + format;
                const QString mine = path(QStringLiteral("window-%1-%2").arg(ppi).arg(name));
                // The file name is queued first; the Export handler asks for it while it runs.
                dialogs->answerFile(mine);
                dispatchEvent([&] { form->ExportSpeedButtonClick(form->ExportSpeedButton); });
                const QByteArray window = bytesOf(mine);
                ASSERT_FALSE(window.isEmpty()) << format;
                EXPECT_TRUE(window == bytesOf(path(QStringLiteral("cli-%1-%2/").arg(ppi).arg(format)) + name))
                    << format;
            }
        }
    }
}

// Texts along the rim and turned items come out of sleevo-export as out of the
// window, not as the straight texts an older program draws in the same boxes.
TEST_F(BatchExportTest, DrawsCurvedAndTurnedTextsAsTheWindowDoes)
{
    // Each case has a label text and a function that takes the curve or the turn out of an item,
    // for the comparison at the end.
    struct Case {
        const char *name;
        QByteArray text;
        void (*straighten)(TDesignItem &);
    } const cases[] = {
        {"rim", "[type]\ntype=2\n[textline]\ncount=2\n[textline0]\ntext=Over the top\n"
                "left=90\ntop=10\nfontname=DejaVu Sans\nfontsize=12\ncurve=1\n"
                "[textline1]\ntext=Underneath\nleft=110\ntop=260\nautosize=0\n"
                "width=80\nheight=30\ncurve=2\n",
         [](TDesignItem &item) { item.curve = TTextCurve::Straight; }},
        {"spine", "[type]\ntype=1\n[textline]\ncount=3\n[textline0]\ntext=Upward\n"
                  "left=10\ntop=100\nfontname=DejaVu Sans\nfontsize=12\nangle=90\n"
                  "[textline1]\ntext=Downward\nleft=400\ntop=80\nautosize=0\n"
                  "width=30\nheight=150\nangle=270\n[textline2]\ntext=Upside down\n"
                  "left=150\ntop=300\nangle=180\n",
         [](TDesignItem &item) { item.turn = TItemTurn::None; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = label(QStringLiteral("%1.lbl").arg(c.name), c.text);
        const ExportRun run = runExport({"--format", "png", "--output-dir", path("cli"), file});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        open(file);
        const QString window = path(QStringLiteral("window-%1.png").arg(c.name));
        dialogs->answerFile(window);
        dispatchEvent([&] { form->ExportSpeedButtonClick(form->ExportSpeedButton); });
        const QByteArray drawn = bytesOf(window);
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_TRUE(drawn == bytesOf(path(QStringLiteral("cli/%1.png").arg(c.name))));
        // The same design with its items made straight, for a picture of what a program that
        // ignores curve and angle would draw.
        TDesign straight = form->CaptureDesign();
        for (TDesignItem &item : straight.items)
            c.straighten(item);
        // Shows that the label really had something to straighten; otherwise the next check would
        // compare a picture with itself.
        EXPECT_NE(straight, form->CaptureDesign());
        // QImage's comparison also looks at the pixel format, so the decoded PNG is brought to
        // RGB32 first. A difference of format alone would make this check pass for nothing.
        EXPECT_NE(QImage::fromData(drawn).convertToFormat(QImage::Format_RGB32),
                  renderLabelImage(labelView(straight, 96)));
    }
}

// Exit statuses and what is said on standard error.
TEST_F(BatchExportTest, StatusesAndMessages)
{
    const QString png = writeFile(path("ok.png"), encodeWithQt(photoLike(40, 30), "PNG"));
    const QString good = label("good.lbl", richLabelText(0, png, 1));
    const QString missing = label("missing.lbl", richLabelText(2, path("gone.png"), 0));
    // The file starts with the signature of a PNG and breaks off, so it is taken for a PNG and
    // fails in decoding, which gives another message than a file that is missing.
    const QString damaged = label("damaged.lbl", richLabelText(1, writeFile(path("bad.png"), "\x89PNG\r\n\x1a\nbroken"), 0));
    // A folder with a label's name: it exists, but reading it as a file must fail.
    QDir().mkpath(path("folder.lbl"));
    const QString unwritable = path("no/such/folder/out.png");

    struct Case {
        const char *name;
        QStringList args;
        // 0 when all labels were written, even with warnings about pictures; 1 when at least one
        // label failed, while the others are still written; 2 when the command line itself is
        // wrong.
        int status;
        QStringList said; // each line of standard error starts so, in order
        QStringList written;
    };
    const Case cases[] = {
        {"one label", {good, path("one.png")}, 0, {}, {"one.png"}},
        {"a missing picture is a warning", {missing, path("m.bmp")}, 0,
         {"sleevo-export: " + missing + ": Background image \"" + path("gone.png") + "\" can't load."}, {"m.bmp"}},
        {"a damaged picture is a warning", {damaged, path("d.gif")}, 0,
         {"sleevo-export: " + damaged + ": PNG image is not valid."}, {"d.gif"}},
        {"an unwritable picture fails", {good, unwritable}, 1,
         {"sleevo-export: " + good + ": Cannot create file \"" + unwritable + "\""}, {}},
        {"the others are still written",
         {"--format", "png", "--output-dir", path("out"), good, path("none.lbl"), path("folder.lbl"), missing}, 1,
         {"sleevo-export: " + path("none.lbl") + ": Cannot open file \"" + path("none.lbl") + "\". No such file",
          "sleevo-export: " + path("folder.lbl") + ": Cannot open file \"" + path("folder.lbl") + "\". Is a directory.",
          "sleevo-export: " + missing + ": Background image"},
         {"out/good.png", "out/missing.png"}},
        {"one name twice", {"--format", "bmp", "--output-dir", path("twice"), good, good}, 1,
         {"sleevo-export: " + good + ": \"" + path("twice/good.bmp") + "\" was already written"}, {"twice/good.bmp"}},
        {"a folder as the picture", {good, path("dir") + "/"}, 2,
         {"sleevo-export: \"" + path("dir") + "/\" is a folder"}, {}},
        {"the label itself as the picture", {png, png}, 1,
         {"sleevo-export: " + png + ": The picture would overwrite the label itself."}, {}},
        {"wrong usage", {"--format", "tif", "--output-dir", path("x"), good}, 2,
         {"sleevo-export: Unknown picture file extension (.tif)", "Usage: sleevo-export [--ppi N] LABEL.lbl",
          "       sleevo-export [--ppi N] --format EXT"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExportRun run = runExport(c.args);
        EXPECT_EQ(run.status, c.status);
        const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
        // Has to stop the case, because the loop below indexes the lines by the expected ones.
        ASSERT_GE(lines.size(), c.said.size()) << run.err.toStdString();
        // After a usage error the program also prints its usage, so there may be more lines than
        // listed. For the other statuses an extra message is a failure.
        if (c.status != 2) {
            EXPECT_EQ(lines.size(), c.said.size()) << run.err.toStdString();
        }
        for (qsizetype i = 0; i < c.said.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.said[i])) << lines[i].toStdString();
        for (const QString &file : c.written)
            EXPECT_FALSE(QImage(path(file)).isNull()) << file.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(path("x"))) << "wrong usage writes nothing";
    EXPECT_FALSE(QFileInfo::exists(path("out/none.png")));
    EXPECT_FALSE(QFileInfo::exists(path("out/folder.png")));
    // An output without an extension gets .jpg, so the name dir/ would have become dir/.jpg had it
    // not been refused.
    EXPECT_FALSE(QFileInfo::exists(path("dir/.jpg")));
}

// Names relative to where the program was started stay so, although loading a
// label's picture moves the current folder to the picture's.
TEST_F(BatchExportTest, RelativeNamesStayRelativeToTheStartingFolder)
{
    QDir(dir.path()).mkpath("pics");
    QDir(dir.path()).mkpath("labels");
    // The picture lies in a folder of its own, apart from the labels and the starting folder, so a
    // name resolved after the picture was loaded would end up in pics.
    const QString picture = writeFile(path("pics/back.png"), encodeWithQt(photoLike(60, 40), "PNG"));
    for (const char *name : {"a", "b", "c"})
        label(QStringLiteral("labels/%1.lbl").arg(name), richLabelText(0, picture, 1));

    // Three labels, because the first one is opened before any picture is loaded. The second, the
    // third and their output names show whether the starting folder is still the base.
    const ExportRun batch =
        runExport({"--format", "png", "--output-dir", "out", "labels/a.lbl", "labels/b.lbl", "labels/c.lbl"}, dir.path());
    EXPECT_EQ(batch.status, 0) << batch.err.toStdString();
    const ExportRun one = runExport({"labels/c.lbl", "c.bmp"}, dir.path());
    EXPECT_EQ(one.status, 0) << one.err.toStdString();
    for (const char *file : {"out/a.png", "out/b.png", "out/c.png", "c.bmp"})
        EXPECT_FALSE(QImage(path(file)).isNull()) << file;
    EXPECT_FALSE(QFileInfo::exists(path("pics/out"))) << "nothing lands beside the picture";
}

TEST(ExportArguments, Jobs)
{
    struct Case {
        const char *name;
        QStringList args;
        // The value -1 stands for no option given; the job then holds 0, which cannot clash with a
        // typed 0 since that is refused.
        int jobs; // 0: a usage error
    } const cases[] = {
        {"default", {"a.lbl", "a.png"}, -1},
        {"two", {"--jobs", "2", "a.lbl", "a.png"}, 2},
        {"with equals", {"--jobs=1", "a.lbl", "a.png"}, 1},
        {"none", {"--jobs", "0", "a.lbl", "a.png"}, 0},
        {"a word", {"--jobs", "many", "a.lbl", "a.png"}, 0},
        {"too many", {"--jobs", "100000", "a.lbl", "a.png"}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExportJob job = parseExportArguments(c.args);
        if (c.jobs == 0) {
            EXPECT_EQ(job.action, ExportJob::Action::Usage);
            EXPECT_TRUE(job.problem.startsWith("--jobs takes")) << job.problem.toStdString();
        } else {
            EXPECT_EQ(job.action, ExportJob::Action::Export);
            // Turns the table's -1 into the 0 that the parser leaves when --jobs is not given.
            EXPECT_EQ(job.jobs, c.jobs < 0 ? 0 : c.jobs);
        }
    }
}

// Labels exported at once write what one at a time writes, and say it in the
// labels' order, whole lines.
TEST_F(BatchExportTest, JobsWriteTheSameInTheLabelsOrder)
{
    const QString png = writeFile(path("ok.png"), encodeWithQt(photoLike(40, 30), "PNG"));
    QStringList labels;
    for (int i = 0; i < 12; ++i) {
        // The pictures of labels 1, 4, 7 and 10 are missing, which makes four warnings.
        const QString picture = i % 3 == 1 ? path(QStringLiteral("gone%1.png").arg(i)) : png;
        labels << label(QStringLiteral("l%1.lbl").arg(i), richLabelText(i % 4, picture, i % 3));
    }
    // Placed between l4 and l5, so its message must come out in the middle of the others and not
    // at the end.
    labels.insert(5, path("none.lbl"));
    // Filled by the run with one job, which has to come first in the loop; the run with four jobs
    // is compared with it.
    QString said;
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(jobs);
        const QString out = path(QStringLiteral("out%1").arg(jobs));
        // A folder where one picture would go: that label alone fails on writing.
        ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/l3.bmp")));
        const ExportRun run = runExport(QStringList{"--jobs", QString::number(jobs), "--format", "bmp",
                                                    "--output-dir", out} + labels);
        EXPECT_EQ(run.status, 1);
        if (jobs == 1) {
            said = run.err;
            // Four missing pictures, one folder in the way of l3.bmp and one label that does not
            // exist make the six lines. Label 3 has a good picture, so it adds only the error on
            // writing.
            EXPECT_EQ(run.err.count("can't load"), 4);
            EXPECT_EQ(run.err.count("Cannot create file"), 1);
            EXPECT_EQ(run.err.count("\n"), 6);
        } else {
            // The messages name the output folder, so out4 is read as out1 before comparing. Equal
            // text then means the same messages in the same order, with no line broken into by
            // another job.
            EXPECT_EQ(QString(run.err).replace(out + u'/', path("out1/")), said);
        }
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("/l%1.bmp").arg(i);
            // For l3 both sides are empty, as a folder stands there in both runs. With one job
            // this compares the files with themselves; it tells something with four.
            EXPECT_EQ(bytesOf(out + name), bytesOf(path("out1") + name)) << name.toStdString();
        }
    }
}

// A batch keeps what its labels share (a background scaled to its box, items'
// pixels, measured texts): labels alike but for one value each come out of one
// batch, with one job or more, as each comes out alone.
TEST_F(BatchExportTest, LabelsAlikeButForOneValueAsEachAlone)
{
    // Both photos have the same size and differ in their pixels alone, so a scaled background kept
    // under its size and box would be mistaken for the other.
    const QString photo = writeFile(path("photo.jpg"), encodeWithQt(photoLike(320, 240), "JPG"));
    const QString other = writeFile(path("other.jpg"), encodeWithQt(photoLike(320, 240).mirrored(), "JPG"));
    // The item's keys come last in the text, so a variant can add to the last section by
    // appending. The three values go in through one arg call, which does not look for place marks
    // inside the values.
    const auto labelText = [&](const QString &picture, const QString &box, const QString &item) {
        return QStringLiteral("[type]\ntype=2\n[background]\nvisible=1\nimage=%1\nstretch=1\nautosize=0\n%2"
                              "[textline]\ncount=2\n[textline0]\ntext=Same & more\nleft=40\ntop=30\n"
                              "fontname=DejaVu Sans\nfontsize=12\n[textline1]\n%3")
            .arg(picture, box, item);
    };
    const QString box = QStringLiteral("left=10\ntop=20\nwidth=300\nheight=200\n");
    const QString item = QStringLiteral("text=Side A\nleft=120\ntop=200\nfontname=DejaVu Serif\nfontsize=14\n");
    struct Variant {
        const char *name;
        QString text;
    };
    // The first entry is the base that the last loop compares with. The next three vary the
    // background's picture and box, the others vary one item's look, text, place, box or curve.
    // Each aims at something that would be wrongly reused if the changed value were left out when
    // looking it up.
    const Variant variants[] = {
        {"base", labelText(photo, box, item)},
        {"another picture", labelText(other, box, item)},
        {"the box moved", labelText(photo, QStringLiteral("left=30\ntop=5\nwidth=300\nheight=200\n"), item)},
        {"a wider box", labelText(photo, QStringLiteral("left=10\ntop=20\nwidth=310\nheight=200\n"), item)},
        {"a colour", labelText(photo, box, item + "fontcolor=255\n")},
        {"bold", labelText(photo, box, item + "fontbold=1\n")},
        {"a size", labelText(photo, box, QString(item).replace("fontsize=14", "fontsize=15"))},
        {"a face", labelText(photo, box, QString(item).replace("DejaVu Serif", "DejaVu Sans Mono"))},
        {"a text", labelText(photo, box, QString(item).replace("Side A", "Side B"))},
        {"moved", labelText(photo, box, QString(item).replace("left=120", "left=121"))},
        {"a box of its own", labelText(photo, box, item + "autosize=0\nwidth=45\nheight=19\n")},
        {"along the top", labelText(photo, box, item + "curve=1\n")},
        {"along the top, moved", labelText(photo, box, QString(item).replace("top=200", "top=20") + "curve=1\n")},
        {"along the bottom", labelText(photo, box, item + "curve=2\n")},
        {"off the edge", labelText(photo, box, QString(item).replace("left=120", "left=-20"))},
    };
    QStringList labels;
    for (size_t i = 0; i < std::size(variants); ++i)
        labels << label(QStringLiteral("v%1.lbl").arg(i), variants[i].text.toUtf8());
    for (const char *format : {"png", "bmp"}) {
        for (const int jobs : {1, 2}) {
            const QString batch = path(QStringLiteral("batch-%1-%2").arg(format).arg(jobs));
            const ExportRun run = runExport(QStringList{"--jobs", QString::number(jobs), "--format", format,
                                                        "--output-dir", batch} + labels);
            ASSERT_EQ(run.status, 0) << run.err.toStdString();
            for (qsizetype i = 0; i < labels.size(); ++i) {
                SCOPED_TRACE(std::string(variants[i].name) + ", " + format + ", jobs " + std::to_string(jobs));
                const QString alone = path(QStringLiteral("alone-%1.%2").arg(i).arg(format));
                // The single exports are made once per format, in the pass with one job, and serve
                // again for two jobs. That order of the jobs is needed.
                if (jobs == 1) {
                    ASSERT_EQ(runExport({labels[i], alone}).status, 0);
                }
                const QByteArray mine = bytesOf(batch + QStringLiteral("/v%1.%2").arg(i).arg(format));
                // Without this a missing file in the batch could equal a missing one from the
                // single run.
                ASSERT_FALSE(mine.isEmpty());
                EXPECT_TRUE(mine == bytesOf(alone));
            }
        }
    }
    // The variants differ where they should: none is the base's picture.
    for (qsizetype i = 1; i < labels.size(); ++i)
        EXPECT_FALSE(bytesOf(path(QStringLiteral("alone-%1.png").arg(i))) == bytesOf(path("alone-0.png")))
            << variants[i].name;
}

// Asked for by the user, the usage is a result and goes to standard output with status 0; after a
// mistake it goes to standard error with status 2.
TEST(BatchExport, HelpAndVersionGoToStandardOutput)
{
    const ExportRun help = runExport({"-h"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: sleevo-export")) << help.out.toStdString();
    EXPECT_EQ(help.err, QString());
    const ExportRun version = runExport({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("sleevo-export ")) << version.out.toStdString();
}

} // namespace sleevo::test

namespace sleevo::test {

TEST(ExportArguments, SheetCommandLines)
{
    // A built-in sheet with two positions, hence 3 is refused below and leaving out --positions
    // gives 1 and 2.
    const QString a4 = "A4 2 disc labels 117 mm (L7676)";
    struct Case {
        const char *name;
        QStringList args;
        ExportJob::Action action;
        QString problem; // the start of it
        QList<int> positions;
    };
    // Positions come out in rising order however they were typed, so 2,1 becomes 1, 2. Since a
    // sheet is always written as a PDF, another extension or format is refused while the arguments
    // are read, before a label is opened.
    const Case cases[] = {
        {"every position", {"--sheet", a4, "a.lbl", "a.pdf"}, ExportJob::Action::Export, {}, {1, 2}},
        {"one position", {"--sheet=" + a4, "--positions", "2", "a.lbl", "a.PDF"}, ExportJob::Action::Export, {}, {2}},
        {"in any order", {"--sheet", a4, "--positions", "2,1", "a.lbl", "a.pdf"}, ExportJob::Action::Export, {}, {1, 2}},
        {"batch", {"--sheet", a4, "--format", "pdf", "--output-dir", "d", "a.lbl"}, ExportJob::Action::Export, {}, {1, 2}},
        {"list", {"--list-sheets"}, ExportJob::Action::ListSheets, {}, {}},
        {"unknown sheet", {"--sheet", "A5", "a.lbl", "a.pdf"}, ExportJob::Action::Usage, "there is no label sheet \"A5\"", {}},
        {"no such position", {"--sheet", a4, "--positions", "1,3", "a.lbl", "a.pdf"}, ExportJob::Action::Usage, "the sheet", {}},
        {"position zero", {"--sheet", a4, "--positions", "0", "a.lbl", "a.pdf"}, ExportJob::Action::Usage, "the sheet", {}},
        {"not a number", {"--sheet", a4, "--positions", "1,x", "a.lbl", "a.pdf"}, ExportJob::Action::Usage, "the sheet", {}},
        {"twice", {"--sheet", a4, "--positions", "1,1", "a.lbl", "a.pdf"}, ExportJob::Action::Usage, "position 1 is given twice", {}},
        {"positions alone", {"--positions", "1", "a.lbl", "a.pdf"}, ExportJob::Action::Usage, "--positions needs --sheet", {}},
        {"not a pdf", {"--sheet", a4, "a.lbl", "a.png"}, ExportJob::Action::Usage, "--sheet writes a PDF", {}},
        {"batch not pdf", {"--sheet", a4, "--format", "png", "--output-dir", "d", "a.lbl"}, ExportJob::Action::Usage, "--sheet writes a PDF", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExportJob job = parseExportArguments(c.args);
        EXPECT_EQ(job.action, c.action) << job.problem.toStdString();
        EXPECT_TRUE(job.problem.startsWith(c.problem)) << job.problem.toStdString();
        if (c.action == ExportJob::Action::Export) {
            EXPECT_EQ(job.positions, c.positions);
        }
    }
}

namespace {
// Runs one of the PDF tools and returns what it wrote to standard output. A tool that cannot be
// started gives an empty text, so checks that look for something in it fail.
QString toolOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// The whole sheet page: its paper, the label at the positions asked for and
// nowhere else, its texts as text; a type the sheet does not take is no page.
TEST_F(BatchExportTest, SheetPageWithTheLabelAtItsPositions)
{
    const QString png = writeFile(path("photo.png"), encodeWithQt(photoLike(160, 120), "PNG"));
    const QString disc = label("disc.lbl", richLabelText(0, png, 1));
    const QString sheet = "Letter 2 disc labels 117.5 mm (5931)";
    // Position 2 alone is asked for, so ink at position 1 would pull the measured box away from
    // the expected centre.
    const ExportRun run = runExport({"--sheet", sheet, "--positions", "2", disc, path("sheet.pdf")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(toolOutput("pdfinfo", {path("sheet.pdf")}).contains(QRegularExpression("Page size: +612 x 792 pts")))
        << "Letter";
    // The text has letters outside ASCII, written as UTF-8 bytes, so it is found only if the PDF
    // also says which characters its glyphs stand for.
    EXPECT_TRUE(toolOutput("pdftotext", {path("sheet.pdf"), "-"}).contains(QString::fromUtf8("Track 1 \xc3\xa9t\xc3\xa9 ")))
        << "texts as text";
    // At 50 pixels per inch: the label's 120 mm square centred on 4.25 in, 8.0 in.
    toolOutput("pdftoppm", {"-r", "50", "-gray", "-png", "-singlefile", path("sheet.pdf"), path("page")});
    const QImage page(path("page.png"));
    // Letter is 8.5 x 11 inches, which at 50 pixels per inch makes 425 x 550.
    ASSERT_EQ(page.size(), QSize(425, 550));
    // Starts as a null rectangle, which adds nothing when united, and grows by each pixel that is
    // darker than the paper. The result is the box around all the ink of the page.
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 250)
                ink |= QRect(x, y, 1, 1);
    // Taken from a QRectF, because the centre of a QRect is cut to whole pixels and would lose up
    // to half a pixel of the tolerance.
    const QPointF centre = QRectF(ink).center();
    EXPECT_NEAR(centre.x(), 4.25 * 50, 1.5);
    EXPECT_NEAR(centre.y(), 8.0 * 50, 1.5);
    // 120 mm at 50 pixels per inch are 236.2 pixels; the tolerance of 2.5 pixels is a little over
    // a millimetre.
    EXPECT_NEAR(ink.width(), 120 / 25.4 * 50, 2.5);

    const ExportRun both = runExport({"--sheet", sheet, disc, path("both.pdf")});
    ASSERT_EQ(both.status, 0) << both.err.toStdString();
    EXPECT_EQ(toolOutput("pdftotext", {path("both.pdf"), "-"}).count(QString::fromUtf8("Track 1 \xc3\xa9t\xc3\xa9 ")), 2)
        << "every position when none are named";

    const QString jewel = label("jewel.lbl", richLabelText(1, png, 1));
    const ExportRun wrong = runExport({"--sheet", sheet, jewel, path("jewel.pdf")});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(wrong.err.contains("A \"Jewel Case\" label does not fit the sheet")) << wrong.err.toStdString();
    // A label that does not fit must leave no PDF behind, not even an empty page.
    EXPECT_FALSE(QFile::exists(path("jewel.pdf")));

    const ExportRun list = runExport({"--list-sheets"});
    EXPECT_EQ(list.status, 0);
    EXPECT_TRUE(list.out.contains("Avery 5931-Disc\tCD/DVD Labels (Disc Labels)\tUS-Letter (215.9 x 279.4 mm)\t"
                                  "117.5 mm disc, 41.3 mm hole\t2 positions\t"))
        << list.out.toStdString();
}

// The covers from sleevo-export as from the window, and on their sheets: the
// DVD cover turned a quarter on the A4 page, the back card upright.
TEST_F(BatchExportTest, CoversAsTheWindowWritesThemAndOnTheirSheets)
{
    const QString png = writeFile(path("photo.png"), encodeWithQt(photoLike(160, 120), "PNG"));
    // Runs from the first cover type up to the number of types, so a type added at the end is
    // tested without a change here.
    for (int type = ltBackCard; type < kLabelTypeCount; ++type) {
        SCOPED_TRACE(type);
        const QString file = label(QStringLiteral("cover-%1.lbl").arg(type), richLabelText(type, png, 1));
        const QString cli = path(QStringLiteral("cli-%1.png").arg(type));
        const ExportRun run = runExport({file, cli});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(QImage(cli).size(), labelSize(type, 96));
        // A fresh window for each cover, so nothing of the one before can show in its picture.
        createForm(96);
        open(file);
        const QString mine = path(QStringLiteral("window-%1.png").arg(type));
        dialogs->answerFile(mine);
        dispatchEvent([&] { form->ExportSpeedButtonClick(form->ExportSpeedButton); });
        EXPECT_TRUE(bytesOf(mine) == bytesOf(cli));
    }

    const struct {
        int type;
        const char *sheet;
        // Measured on the page as printed. The DVD cover is wider than the 210 mm of A4, so it
        // stands turned, 183 wide and 273 high.
        double width, height; // of the ink on the A4 page, in millimetres
    } sheets[] = {
        {ltBackCard, "Hama 50432-2", 151, 118},
        {ltDvdCase, "Hama 50435", 183, 273},
    };
    for (const auto &s : sheets) {
        SCOPED_TRACE(s.sheet);
        const QString file = label(QStringLiteral("sheet-%1.lbl").arg(s.type), richLabelText(s.type, png, 1));
        const QString pdf = path(QStringLiteral("sheet-%1.pdf").arg(s.type));
        const ExportRun run = runExport({"--sheet", s.sheet, file, pdf});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(toolOutput("pdfinfo", {pdf}).contains(QRegularExpression("Page size: +595(\\.\\d+)? x 842(\\.\\d+)? pts")))
            << "A4";
        EXPECT_TRUE(toolOutput("pdftotext", {pdf, "-"}).contains(QString::fromUtf8("Track 1 \xc3\xa9t\xc3\xa9 ")))
            << "texts as text";
        // At 50 pixels per inch the picture stretched over the cover shows its size.
        const QString page = path(QStringLiteral("page-%1").arg(s.type));
        // With -singlefile the tool adds .png to the name it is given and no page number, hence
        // the name below.
        toolOutput("pdftoppm", {"-r", "50", "-gray", "-png", "-singlefile", pdf, page});
        const QImage image(page + ".png");
        ASSERT_FALSE(image.isNull());
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 250)
                    ink |= QRect(x, y, 1, 1);
        // For example 151 mm for the back card are 297.2 pixels, and 273 mm for the height of the
        // DVD cover are 537.4. The tolerance of 3 pixels is about 1.5 mm.
        EXPECT_NEAR(ink.width(), s.width / 25.4 * 50, 3);
        EXPECT_NEAR(ink.height(), s.height / 25.4 * 50, 3);
    }
}

// Sheets by the names people use, from a library and the user's own stocks
// made here: the code in any case, brand and code, an equivalent's and an
// alias's code, the warnings of a stock that may spoil a sheet; an ambiguous
// code and an unknown one are usage errors.
TEST_F(BatchExportTest, SheetsByTheirNamesFromTheLibraryAndTheUsersOwn)
{
    // The library goes where glabels keeps its templates under a data folder, the user's own
    // stocks under the configuration folder; the variables set below point at both.
    const QString templates = path("data/libglabels-3.0/templates");
    const QString mine = path("config/sleevo/stocks");
    QDir().mkpath(templates);
    QDir().mkpath(mine);
    // Messages and the list quote line numbers of this text, such as 3 for Avery L7676 and 22 for
    // Maker Broken. The first line has to follow the opening bracket directly, and a template
    // added in between moves the numbers expected below.
    writeFile(templates + "/makers.xml", R"(<?xml version="1.0"?>
<Glabels-templates>
  <Template brand="Avery" part="L7676" size="A4" _description="CD/DVD Labels">
    <Label-cd id="0" radius="58.5mm" hole="8.8mm"><Layout nx="1" ny="2" x0="46.5mm" y0="22mm" dy="137mm"/></Label-cd>
  </Template>
  <Template brand="Avery" part="J8676" equiv="L7676"/>
  <Template brand="Herma" part="5079" size="A4">
    <Label-cd id="0" radius="58.5mm" hole="8.5mm"><Layout nx="1" ny="1" x0="46.5mm" y0="22mm"/></Label-cd>
  </Template>
  <Template brand="Zweckform" part="5079" size="A4">
    <Label-cd id="0" radius="58.5mm" hole="8.5mm"><Layout nx="1" ny="1" x0="46.5mm" y0="22mm"/></Label-cd>
  </Template>
  <Template brand="Herma" part="C100" size="A4">
    <Label-cd id="0" radius="58.5mm" hole="8.5mm"><Layout nx="1" ny="1" x0="46.5mm" y0="22mm"/></Label-cd>
  </Template>
  <Template brand="Zweckform" part="C100" size="A4">
    <Label-rectangle id="0" width="121mm" height="120mm"><Layout nx="1" ny="1" x0="44mm" y0="20mm"/></Label-rectangle>
  </Template>
  <Template brand="Maker" part="Small" size="A4">
    <Label-cd id="0" radius="56.5mm" hole="20.6mm"><Layout nx="1" ny="1" x0="10mm" y0="10mm"/></Label-cd>
  </Template>
  <Template brand="Maker" part="Broken" size="A4">
    <Label-cd id="0" radius="-3mm" hole="20.6mm"><Layout nx="1" ny="1"/></Label-cd>
  </Template>
</Glabels-templates>
)");
    writeFile(mine + "/mine.xml", R"(<Glabels-templates>
  <Template brand="Mine" part="M1" size="US-Letter">
    <Label-round id="0" radius="59mm"><Layout nx="1" ny="1" x0="50mm" y0="50mm"/></Label-round>
    <Alias brand="Other" part="OT-1"/>
  </Template>
</Glabels-templates>
)");
    // Sends the program to the folders made here in place of the machine's own, so a library
    // installed there does not change the counts.
    const QMap<QString, QString> env{{"XDG_DATA_DIRS", path("data")}, {"XDG_CONFIG_HOME", path("config")}};
    const QString png = writeFile(path("photo.png"), encodeWithQt(photoLike(40, 30), "PNG"));
    const QString disc = label("disc.lbl", richLabelText(0, png, 1));
    const struct {
        const char *name;
        QString sheet;
        int status;
        const char *said; // on standard error
        // Null where no PDF may be written, which is checked as well.
        const char *paper; // the PDF's page
    } cases[] = {
        {"code, any case", "l7676", 0, "", "595 x 842"},
        {"brand and code", "Avery L7676", 0, "", "595 x 842"},
        {"an equivalent's code", "j8676", 0, "", "595 x 842"},
        {"an alias's code", "ot-1", 0, "", "612 x 792"},
        {"a stock to warn of", "maker small", 0, "disc.lbl: Its labels' hole is 41.2 mm across, larger than the label's 15 mm", "595 x 842"},
        {"ambiguous", "5079", 2, "\"5079\" is the code of several label sheets: \"Herma 5079\", \"Zweckform 5079\"", nullptr},
        {"unknown", "L9999", 2, "there is no label sheet \"L9999\"", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removed first, so that finding the file later shows that this run wrote it.
        QFile::remove(path("sheet.pdf"));
        const ExportRun run = runExport({"--sheet", c.sheet, disc, path("sheet.pdf")}, {}, env);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        // The broken template is reported whichever sheet was asked for, since the whole library
        // is read before the name is looked up.
        EXPECT_TRUE(run.err.contains("makers.xml:22: Maker Broken: radius \"-3mm\" is not a length; skipped"))
            << "the library's warnings: " << run.err.toStdString();
        EXPECT_EQ(QFile::exists(path("sheet.pdf")), c.paper != nullptr);
        if (c.paper)
            EXPECT_TRUE(toolOutput("pdfinfo", {path("sheet.pdf")}).contains(QRegularExpression(QString("Page size: +") + c.paper)));
    }

    // A code two makers share, each for another type: the label's type says which.
    const struct {
        const char *name;
        int type;
        int status;
        const char *said;
    } shared[] = {
        {"disc", 0, 0, ""},
        {"jewel case", 1, 0, ""},
        {"a type neither takes", 2, 2, "\"c100\" is the code of several label sheets: \"Herma C100\", \"Zweckform C100\""},
    };
    for (const auto &c : shared) {
        SCOPED_TRACE(c.name);
        const QString file = label(QStringLiteral("shared-%1.lbl").arg(c.type), richLabelText(c.type, png, 1));
        const QString pdf = path(QStringLiteral("shared-%1.pdf").arg(c.type));
        const ExportRun run = runExport({"--sheet", "c100", file, pdf}, {}, env);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.toStdString();
        EXPECT_EQ(QFile::exists(pdf), c.status == 0);
    }

    const ExportRun list = runExport({"--list-sheets"}, {}, env);
    EXPECT_EQ(list.status, 0);
    // The user's own stocks come before the library's. The fields are parted by tabs, and the two
    // in a row after the name stand for a description that this template lacks. The 118 mm come
    // from its radius of 59 mm.
    EXPECT_TRUE(list.out.startsWith("Mine M1\t\tUS-Letter (215.9 x 279.4 mm)\t118 mm disc\t1 position\t" + mine
                                    + "/mine.xml:2\talso Other OT-1\n"))
        << list.out.toStdString();
    // The equivalent J8676 and the built-in sheet with the same code are listed as further names
    // of this one stock and have no lines of their own.
    EXPECT_TRUE(list.out.contains("Avery L7676\tCD/DVD Labels\tA4 (210 x 297 mm)\t117 mm disc, 17.6 mm hole\t2 positions\t"
                                  + templates + "/makers.xml:3\talso Avery J8676, A4 2 disc labels 117 mm (L7676)\n"))
        << list.out.toStdString();
    // Nine templates less the equivalent J8676 and the broken one leave seven. Of the six built-in
    // sheets one is taken up by the library's L7676, which leaves five, and together they make
    // twelve lines.
    EXPECT_EQ(list.out.count('\n'), 12) << "seven stocks read, five built in";
    EXPECT_TRUE(list.err.contains("12 label sheets take Sleevo's labels, of 9 templates read from 2 files"))
        << list.err.toStdString();

    // Without any library the built-in sheets serve.
    const QMap<QString, QString> none{{"XDG_DATA_DIRS", path("nowhere")}, {"XDG_CONFIG_HOME", path("nowhere")}};
    const ExportRun builtIn = runExport({"--sheet", "L7676", disc, path("builtin.pdf")}, {}, none);
    EXPECT_EQ(builtIn.status, 0) << builtIn.err.toStdString();
    // The hole's radius of 8.8 mm makes 17.6 mm across. This is a warning, so the status stays 0
    // and the PDF is written.
    EXPECT_TRUE(builtIn.err.endsWith("disc.lbl: Its labels' hole is 17.6 mm across, larger than the label's 15 mm: the middle "
                                     "of the label prints on the backing\n"))
        << "the built-in row's own warning, and no other: " << builtIn.err.toStdString();
    EXPECT_EQ(builtIn.err.count('\n'), 1);
    // Six built-in sheets when no library is found; with the library one of them is merged into a
    // template that was read.
    EXPECT_EQ(runExport({"--list-sheets"}, {}, none).out.count('\n'), 6);
}

} // namespace sleevo::test

namespace sleevo::test {

namespace {

// A stock of the standard disc with two positions or more.
QString discSheet()
{
    // Takes the first stock that fits type 0 and has at least two positions, so the tests do not
    // depend on one sheet's name. An empty name is returned if there is none.
    for (const Stock &stock : sheetStocks()) {
        if (stockFit(stock, 0).fits && stock.centres.size() >= 2)
            return stock.name();
    }
    return {};
}

// A disc label with a picture and fields: straight and auto-size, along the
// top, in a box of its own, one naming no column, and a plain text.
QByteArray fieldLabelText(const QString &picture)
{
    // Fields are written as ${Column}. The one naming no column must stay in the label as typed,
    // and the last text has no field, so it should be the same in all the rows' pictures.
    return QStringLiteral("[type]\ntype=0\n[background]\nvisible=1\nimage=%1\nstretch=1\nautosize=0\n"
                          "left=10\ntop=20\nwidth=300\nheight=200\n[textline]\ncount=5\n"
                          "[textline0]\ntext=For ${Name}\nleft=40\ntop=200\nfontname=DejaVu Sans\nfontsize=12\n"
                          "[textline1]\ntext=Disc ${Disc} of 3\nleft=150\ntop=20\nfontname=DejaVu Serif\n"
                          "fontsize=14\ncurve=1\n"
                          "[textline2]\ntext=${City}\nleft=60\ntop=300\nwidth=90\nheight=20\nautosize=0\n"
                          "fontname=DejaVu Sans\nfontsize=10\n"
                          "[textline3]\ntext=${Missing} stays\nleft=200\ntop=330\nfontname=DejaVu Sans\n"
                          "[textline4]\ntext=Same on each\nleft=200\ntop=360\nfontname=DejaVu Sans\n")
        .arg(picture)
        .toUtf8();
}

// Parted by semicolons with Windows line ends. The second row has quoted fields, one with a comma
// and doubled quotes inside, the other with the separator itself, and the first row has a letter
// outside ASCII.
const QByteArray kGuests = "Name;Disc;City\r\n"
                           "Ann;1;K\xC3\xB6ln\r\n"
                           "\"Konstantinopoulou, Alexandra \"\"Alex\"\"\";2;\"Saint-Malo; Bretagne\"\r\n"
                           "Bob;3;Brest\r\n";

} // namespace

TEST(ExportArguments, MergeCommandLines)
{
    const QString sheet = "A4 2 disc labels 117 mm (L7676)";
    struct Case {
        const char *name;
        QStringList args;
        // An empty problem also decides the expected action below: the line is then an export,
        // otherwise a usage error.
        QString problem; // the start of it; empty for a command line that is right
    };
    // A merge takes one label and has two outputs, a folder of pictures or one PDF of a sheet. A
    // column can only name pictures, so it is refused both without a merge and on a sheet.
    const Case cases[] = {
        {"pictures", {"--merge", "t.csv", "--format", "png", "--output-dir", "d", "a.lbl"}, {}},
        {"named by a column", {"--merge=t.csv", "--name-column", "Name", "--format", "png", "--output-dir", "d", "a.lbl"}, {}},
        {"on a sheet", {"--merge", "t.csv", "--sheet", discSheet(), "--positions", "2", "a.lbl", "s.pdf"}, {}},
        {"no table", {"--merge", "", "--format", "png", "--output-dir", "d", "a.lbl"}, "--merge needs a table"},
        {"two labels", {"--merge", "t.csv", "--format", "png", "--output-dir", "d", "a.lbl", "b.lbl"}, "--merge takes one label"},
        {"one picture", {"--merge", "t.csv", "a.lbl", "a.png"}, "--merge needs --format and --output-dir, or --sheet"},
        {"sheet into a folder", {"--merge", "t.csv", "--sheet", discSheet(), "--format", "pdf", "--output-dir", "d", "a.lbl"},
         "--merge on a sheet writes one PDF"},
        {"a column without a merge", {"--name-column", "Name", "--format", "png", "--output-dir", "d", "a.lbl"},
         "--name-column needs --merge"},
        {"a column on a sheet", {"--merge", "t.csv", "--name-column", "Name", "--sheet", discSheet(), "a.lbl", "s.pdf"},
         "--name-column names the pictures"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExportJob job = parseExportArguments(c.args);
        EXPECT_EQ(job.action, c.problem.isEmpty() ? ExportJob::Action::Export : ExportJob::Action::Usage);
        EXPECT_TRUE(job.problem.startsWith(c.problem)) << job.problem.toStdString();
        if (c.problem.isEmpty())
            EXPECT_EQ(job.merge, "t.csv");
    }
}

// Each row's picture is the one the label gives once the row's values are
// typed into it with Modify, in the window.
TEST_F(BatchExportTest, MergedRowsAreTheLabelsWithTheValuesTyped)
{
    const QString photo = writeFile(path("photo.jpg"), encodeWithQt(photoLike(320, 240), "JPG"));
    const QString design = label("guests.lbl", fieldLabelText(photo));
    const QString table = writeFile(path("guests.csv"), kGuests);
    // Two jobs for three rows, so rows are drawn side by side and a value carried over from
    // another row would show.
    const ExportRun run = runExport({"--merge", table, "--jobs", "2", "--format", "png", "--output-dir", path("out"),
                                     design});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    EXPECT_EQ(QDir(path("out")).entryList(QDir::Files), QStringList({"guests-1.png", "guests-2.png", "guests-3.png"}));

    // What a person would type for the first three texts: the fields replaced, the quoting of the
    // table gone, and the words around a field kept.
    const QStringList typed[] = {
        {"For Ann", "Disc 1 of 3", QString::fromUtf8("K\xC3\xB6ln")},
        {"For Konstantinopoulou, Alexandra \"Alex\"", "Disc 2 of 3", "Saint-Malo; Bretagne"},
        {"For Bob", "Disc 3 of 3", "Brest"},
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row + 1);
        // Opened again for each row, because the texts of the row before were typed over the
        // fields.
        open(design);
        // Only the first three texts have columns in the table. The other two stay as they are, so
        // equal pictures also show that the merge left ${Missing} alone.
        for (int item = 0; item < 3; ++item) {
            form->TextCheckListBox->setItemIndex(item);
            dialogs->answerQuery(typed[row][item]);
            dispatchEvent([&] { form->ModifySpeedButtonClick(form->ModifySpeedButton); });
        }
        const QString typedLabel = path(QStringLiteral("typed%1.lbl").arg(row));
        // Saved under another name, so the design keeps its fields for the next row.
        saveAs(typedLabel);
        const QString typedPicture = path(QStringLiteral("typed%1.png").arg(row));
        // The typed label goes through the program as well, so merged and typed pictures are made
        // the same way and can be compared by their bytes.
        ASSERT_EQ(runExport({typedLabel, typedPicture}).status, 0);
        const QByteArray merged = bytesOf(path(QStringLiteral("out/guests-%1.png").arg(row + 1)));
        ASSERT_FALSE(merged.isEmpty());
        EXPECT_TRUE(merged == bytesOf(typedPicture));
    }
    // If the fields were not filled in at all, the rows' pictures would be alike; this rules that
    // out.
    EXPECT_FALSE(bytesOf(path("out/guests-1.png")) == bytesOf(path("out/guests-2.png")));
}

TEST_F(BatchExportTest, MergedPicturesNamedByARowOrAColumn)
{
    const QString design = label("disc.lbl", "[textline]\ncount=1\n[textline0]\ntext=No. ${N}\n");
    QByteArray twelve = "N,Name\n";
    // Odd rows are named Ann and even ones Bob/Cy, six of each, with a slash that cannot be part
    // of a file name.
    for (int i = 1; i <= 12; ++i)
        twelve += QByteArray::number(i) + (i % 2 ? ",Ann\n" : ",Bob/Cy\n");
    const QString table = writeFile(path("twelve.csv"), twelve);
    ExportRun run = runExport({"--merge", table, "--format", "bmp", "--output-dir", path("rows"), design});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QStringList rows;
    // Twelve rows need two digits, so the numbers are filled up with a zero and the names sort in
    // the order of the rows.
    for (int i = 1; i <= 12; ++i)
        rows << QStringLiteral("disc-%1.bmp").arg(i, 2, 10, QChar(u'0'));
    EXPECT_EQ(QDir(path("rows")).entryList(QDir::Files), rows);

    run = runExport({"--merge", table, "--name-column", "Name", "--jobs", "1", "--format", "bmp", "--output-dir",
                     path("names"), design});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(bytesOf(path("names/Ann.bmp")) == bytesOf(path("rows/disc-01.bmp")));
    EXPECT_TRUE(bytesOf(path("names/Bob_Cy.bmp")) == bytesOf(path("rows/disc-02.bmp")));
    // Row 12 is the sixth with this name. The first keeps the plain name and later ones get their
    // count, while the slash has become an underscore.
    EXPECT_TRUE(bytesOf(path("names/Bob_Cy-6.bmp")) == bytesOf(path("rows/disc-12.bmp")));
    // Twelve files for twelve rows, so none of the repeated names overwrote another.
    EXPECT_EQ(QDir(path("names")).entryList(QDir::Files).size(), 12);
}

// The rows fill the chosen positions, page after page, in one PDF.
TEST_F(BatchExportTest, MergedRowsFillSheetPositionsAcrossPages)
{
    const QString design = label("disc.lbl", "[textline]\ncount=1\n[textline0]\ntext=Guest ${Name}\nleft=150\ntop=100\n");
    const QString table = writeFile(path("five.csv"), "Name\nAnn\nBob\nCy\nDee\nEd\n");
    const QString sheet = discSheet();
    const struct {
        QStringList positions;
        // Five rows on a sheet of two positions take 3 pages, the last one half filled. With
        // position 2 alone there is one row to a page, so 5. The 3 holds only while discSheet()
        // gives a sheet with exactly two positions.
        int pages;
    } cases[] = {{{}, 3}, {{"--positions", "2"}, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pages);
        // Named by the number of pages; the check after the loop reads sheet3.pdf, the file of the
        // first case.
        const QString pdf = path(QStringLiteral("sheet%1.pdf").arg(c.pages));
        const ExportRun run = runExport(QStringList{"--merge", table, "--sheet", sheet} + c.positions + QStringList{design, pdf});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(toolOutput("pdfinfo", {pdf}).contains(QRegularExpression(QStringLiteral("Pages: +%1\n").arg(c.pages))));
        const QString text = toolOutput("pdftotext", {"-layout", pdf, "-"}).simplified();
        EXPECT_TRUE(text.contains("Guest Ann") && text.contains("Guest Ed")) << text.toStdString();
        // A field left over would show here, also one on an unused position.
        EXPECT_FALSE(text.contains("${")) << text.toStdString();
    }
    // The last page of the full sheets holds one label: the fifth row.
    const QString last = toolOutput("pdftotext", {"-f", "3", "-l", "3", path("sheet3.pdf"), "-"}).simplified();
    // The whole text of the page is compared, so the free second position must carry neither a
    // repeated row nor the label with its fields unfilled.
    EXPECT_EQ(last, "Guest Ed");
}

TEST_F(BatchExportTest, MergeErrorsWriteNothing)
{
    const QString design = label("disc.lbl", "[textline]\ncount=1\n[textline0]\ntext=${Name}\n");
    const QString bad = writeFile(path("bad.csv"), "Name\nAnn\n\"Bob\nCy\n");
    const QString good = writeFile(path("good.csv"), "Name\nAnn\n");
    const struct {
        const char *name;
        QStringList args;
        // A table that cannot be read or opened is status 1, like a label that fails; a missing
        // column or a wrong combination of options is a usage error, 2.
        int status;
        QString message;
    } cases[] = {
        {"a quote never closed", {"--merge", bad, "--format", "png", "--output-dir", path("out"), design}, 1,
         QStringLiteral("sleevo-export: Cannot read the table \"%1\": line 3: a quote is never closed.\n").arg(bad)},
        {"no table", {"--merge", path("none.csv"), "--format", "png", "--output-dir", path("out"), design}, 1,
         QStringLiteral("sleevo-export: Cannot open file \"%1\". No such file or directory.\n").arg(path("none.csv"))},
        {"no such column", {"--merge", good, "--name-column", "City", "--format", "png", "--output-dir", path("out"), design},
         2, QStringLiteral("sleevo-export: The table \"%1\" has no column \"City\".\n").arg(good)},
        {"a wrong command line", {"--merge", good, design, path("out.png")}, 2,
         "sleevo-export: --merge needs --format and --output-dir, or --sheet\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ExportRun run = runExport(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.startsWith(c.message)) << run.err.toStdString();
        // This also holds when the folder was never made, since a QDir without a folder counts as
        // empty.
        EXPECT_TRUE(QDir(path("out")).isEmpty());
    }
    // A label that cannot be read fails each row, named by it.
    const ExportRun run = runExport({"--merge", good, "--format", "png", "--output-dir", path("out"), path("no.lbl")});
    // The table is good here, so the run gets as far as the rows; the error then names the label
    // and the row, counted from 1 without the heading line.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith(QStringLiteral("sleevo-export: %1, row 1: Cannot open file").arg(path("no.lbl"))))
        << run.err.toStdString();
}

} // namespace sleevo::test
