/*
 * Follows a file from the command line or a drop to the label or picture the window ends up with.
 * The arguments are first parsed into an action, a file and an error, and kinds of file are told
 * apart by extension. The window tests then hand a parsed command line to startWith, or send the
 * window real drag and drop events. Results are read from the title, the items, the remembered
 * folders and the recorded dialog calls, where an empty call list means the user was asked and
 * told nothing.
 */
#include "app/droptarget.h"
#include "app/givenfile.h"
#include "support/documentfixture.h"
#include "surface/picture.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// One row of the parser test. An empty file or error means that the parser must report none.
struct ArgumentsCase {
    const char *name;
    QStringList arguments;
    CommandLine::Action action;
    const char *file;
    const char *error;
};

// Stands in the same namespace as the type so that GoogleTest finds it; failures then show the
// row's name instead of raw bytes.
void PrintTo(const ArgumentsCase &c, std::ostream *os) { *os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(CommandLineTest, Parses)
{
    const ArgumentsCase &c = GetParam();
    const CommandLine command = parseCommandLine(c.arguments);
    // All three parts are compared for each row, so a refused argument must also leave the file
    // empty and not just set the error.
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.file, QString::fromUtf8(c.file));
    EXPECT_EQ(command.error, QString::fromUtf8(c.error));
}

using A = CommandLine::Action;
// The rows with an error keep A::Run with no file: the program still starts, and the message names
// the first argument it could not use. After "--" a leading dash no longer marks an option, so
// "-odd.lbl" is a file name.
const ArgumentsCase kArguments[] = {
    {"Nothing", {}, A::Run, "", ""},
    {"OneFile", {"disc.lbl"}, A::Run, "disc.lbl", ""},
    {"Help", {"--help"}, A::Help, "", ""},
    {"ShortHelpAfterAFile", {"disc.lbl", "-h"}, A::Help, "", ""},
    {"Version", {"--version"}, A::Version, "", ""},
    {"UnknownOptionOpensNothing", {"--fast", "disc.lbl"}, A::Run, "",
     "Unexpected argument \"--fast\"; see sleevo --help"},
    {"SecondFileOpensNothing", {"a.lbl", "b.png"}, A::Run, "",
     "Unexpected argument \"b.png\"; see sleevo --help"},
    {"DashesEndOptions", {"--", "-odd.lbl"}, A::Run, "-odd.lbl", ""},
    {"LoneDashIsAName", {"-"}, A::Run, "-", ""},
};

// GoogleTest allows only letters, digits and underscores in these names, so a new row needs a name
// without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest, ::testing::ValuesIn(kArguments),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(GivenFileTest, KindByExtension)
{
    // Nothing is created at these paths, so the name alone decides. Case is ignored, and a dot in
    // a folder's name is no extension: "/a.lbl/noextension" is Other.
    const std::pair<const char *, FileKind> cases[] = {
        {"/a/disc.lbl", FileKind::Label},     {"/a/DISC.LBL", FileKind::Label},
        {"/a/cover.JPEG", FileKind::Picture}, {"/a/logo.wmf", FileKind::Picture},
        {"/a/phone.HEIC", FileKind::Picture}, {"/a/logo.svg", FileKind::Picture},
        {"/a/notes.doc", FileKind::Other},    {"/a.lbl/noextension", FileKind::Other},
        {"/a/album.cue", FileKind::TrackList}, {"/a/mix.M3U8", FileKind::TrackList},
        {"/a/radio.pls", FileKind::TrackList}, {"/a/titles.txt", FileKind::TrackList},
    };
    for (const auto &[path, kind] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(kindOfFile(QString::fromUtf8(path)), kind);
    }
}

// The window given files on its command line or by a drop.
class GivenFileFormTest : public DocumentFixture {
protected:
    QString labelWithTwoItems()
    {
        return label("two.lbl", "[type]\ntype=1\n[textline]\ncount=2\n"
                                "[textline0]\ntext=first\n[textline1]\ntext=second\n");
    }
    QString picture()
    {
        QImage green(100, 80, QImage::Format_RGB32);
        green.fill(Qt::green);
        return writeFile(path("cover.png"), encodeWithQt(green, "PNG"));
    }
    void expectEmptyNewLabel()
    {
        // The title must be without the star that marks unsaved changes, so a failed start may not
        // leave the new label modified.
        EXPECT_EQ(form->windowTitle(), "Sleevo - [new]");
        EXPECT_EQ(itemCount(), 0);
        EXPECT_TRUE(state(form).Image->isHidden());
    }

    // A drag of urls enters the window; whether the window takes it.
    bool dragEnter(const QList<QUrl> &urls)
    {
        // sendEvent returns after the event has been handled, so the data can live on the stack.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &enter);
        return enter.isAccepted();
    }
    void drop(const QList<QUrl> &urls)
    {
        // The window system delivers a drop only where the drag was accepted, so the entry comes
        // first. A failed assertion leaves this helper, not the calling test.
        ASSERT_TRUE(dragEnter(urls));
        // The data of the drag entry ended with that call, so the drop carries its own.
        QMimeData data;
        data.setUrls(urls);
        QDropEvent event(QPointF(300, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form.get(), &event);
        EXPECT_TRUE(event.isAccepted());
        // Delivers what is still queued, so work put off until after the drop event is done before
        // the caller looks at the result.
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(GivenFileFormTest, CommandLineOpensALabel)
{
    const QString file = labelWithTwoItems();
    // A different folder is put in first, so the check below proves that opening the file replaced
    // it.
    state(form).OpenPath = QStringLiteral("/remembered/");
    startWith(*form, parseCommandLine({file}));
    EXPECT_EQ(form->windowTitle(), "Sleevo - " + file);
    EXPECT_EQ(itemCount(), 2);
    // The file says type=1, and the radio group shows that type by the same number.
    EXPECT_EQ(form->TypeRadioGroup->itemIndex(), 1);
    EXPECT_EQ(state(form).OpenPath, dir.path() + "/");
    EXPECT_EQ(state(form).OpenDialog.FileName, file) << "as if chosen in the open dialog";
    EXPECT_TRUE(dialogs->calls.isEmpty());
}

TEST_F(GivenFileFormTest, CommandLinePictureStartsALabelWithThatBackground)
{
    const QString file = picture();
    // A name relative to the folder the program was started in, which the load
    // step leaves for the remembered picture folder.
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back right after the start and
    // before any check.
    QDir::setCurrent(dir.path());
    // Points to a folder other than the picture's, so the bare name is found only if it is
    // resolved against the current folder.
    state(form).ImagePath = QDir::tempPath() + "/";
    startWith(*form, parseCommandLine({"cover.png"}));
    QDir::setCurrent(before);

    EXPECT_TRUE(dialogs->calls.isEmpty()) << dialogs->calls.join('\n').toStdString();
    EXPECT_FALSE(state(form).Image->isHidden());
    // The picture keeps its own size of 100 by 80; nothing is stretched or zoomed at the start.
    EXPECT_EQ(state(form).Image->geometry(), QRect(176, 0, 100, 80));
    // The full path is kept although a bare name was given, so the file can still be found once
    // the current folder changes.
    EXPECT_EQ(state(form).BackgroundFile, file);
    // The star shows that a label begun from a picture counts as changed, unlike an empty new one.
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new*]");
}

TEST_F(GivenFileFormTest, CommandLineErrorsAreReportedAndTheWindowStartsEmpty)
{
    const QString text = writeFile(path("notes.doc"), "hello");
    const struct {
        QStringList arguments;
        QString report;
    } cases[] = {
        {{path("gone.lbl")}, "error: Cannot open file \"" + path("gone.lbl") + "\". No such file or directory."},
        {{dir.path()}, "error: The folder \"" + dir.path() + "\" holds no music."},
        {{text}, "error: \"" + text + "\" is neither a label file nor a picture."},
        {{"--fast"}, "error: Unexpected argument \"--fast\"; see sleevo --help."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Each case gets a new window and an empty call list, since the calls are compared with
        // exactly one report and the label must still be untouched.
        createForm();
        startWith(*form, parseCommandLine(c.arguments));
        EXPECT_EQ(dialogs->calls, QStringList{c.report});
        expectEmptyNewLabel();
    }
}

TEST_F(GivenFileFormTest, DroppedLabelAsksToSaveFirstThenOpens)
{
    const QString file = labelWithTwoItems();
    // The inserted text makes the label modified; without it there would be nothing to ask about.
    insertText("unsaved");

    dialogs->answerQuestion(MsgButton::Cancel);
    drop({QUrl::fromLocalFile(file)});
    EXPECT_EQ(dialogs->calls.filter("question:").size(), 1);
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new*]") << "Cancel keeps the label";

    // Cancel left the text unsaved, so the second drop asks again, and No lets the label go. The
    // picture dropped along with the file must be ignored.
    dialogs->answerQuestion(MsgButton::No);
    drop({QUrl::fromLocalFile(file), QUrl::fromLocalFile(picture())});
    EXPECT_EQ(form->windowTitle(), "Sleevo - " + file);
    EXPECT_EQ(itemCount(), 2);
    EXPECT_EQ(entryItem(0)->text(), "first");
    EXPECT_TRUE(state(form).Image->isHidden()) << "only the first file is taken";
}

TEST_F(GivenFileFormTest, DroppedPictureIsLoadedAsSelectImageWould)
{
    insertText("kept");
    // Set to something other than 0 so that the return to 0 after loading can be seen.
    form->StretchRadioGroup->setItemIndex(2);
    drop({QUrl::fromLocalFile(picture())});
    // A picture replaces the background and not the label, so there is no question and the
    // inserted text stays.
    EXPECT_TRUE(dialogs->calls.filter("question:").isEmpty());
    EXPECT_EQ(state(form).Image->picture().size(), QSize(100, 80));
    EXPECT_EQ(form->StretchRadioGroup->itemIndex(), 0);
    EXPECT_EQ(state(form).ImagePath, dir.path() + "/");
    EXPECT_EQ(itemCount(), 1);
}

TEST_F(GivenFileFormTest, OtherDragsAreRefused)
{
    const QString text = writeFile(path("notes.doc"), "hello");
    EXPECT_FALSE(dragEnter({QUrl::fromLocalFile(text)}));
    // The first file decides: a label in second place does not make the drag acceptable.
    EXPECT_FALSE(dragEnter({QUrl::fromLocalFile(text), QUrl::fromLocalFile(labelWithTwoItems())}));
    // The name ends like a picture's, but the address is not a local file, so the drag is refused.
    EXPECT_FALSE(dragEnter({QUrl(QStringLiteral("https://example.org/cover.png"))}));
    EXPECT_FALSE(dragEnter({}));
    // No file of this name is written here, so the extension is enough at this stage, in capitals
    // too.
    EXPECT_TRUE(dragEnter({QUrl::fromLocalFile(path("cover.GIF"))}));
}

TEST_F(GivenFileFormTest, WindowHasTheProgramIcon)
{
    EXPECT_FALSE(form->windowIcon().isNull());
    // Drawn at 64 by 64 and sampled in three places: the centre at (32,32), a point 20 pixels
    // above it on the disc, and a corner, which has to be fully transparent.
    const QImage icon = form->windowIcon().pixmap(64, 64).toImage();
    EXPECT_EQ(icon.pixelColor(32, 32), QColor(Qt::white)) << "the hole";
    EXPECT_EQ(icon.pixelColor(32, 12), QColor(200, 215, 235)) << "the disc";
    EXPECT_EQ(icon.pixelColor(1, 1).alpha(), 0);
}

} // namespace
