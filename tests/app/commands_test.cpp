/*
 * Runs the form's New, Open, Save, Save as and close commands against scripted dialogs, with label
 * files in a test folder. A test queues its answers on dialogs before the click that needs them,
 * then checks the recorded calls, the form's state and the bytes on disk. The later tests build
 * the form anew with a chosen program folder, because remembered folders are read when a form is
 * created and written when it is destroyed.
 */
#include "support/documentfixture.h"
#include "support/filelimits.h"
#include "surface/picture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

using namespace sleevo;
using namespace sleevo::test;

// Adds two shortcuts to the fixture: one to make the document count as changed, one to ask the
// window to close and learn its answer.
class CommandsTest : public DocumentFixture {
protected:
    // Sets the flag without adding or editing an item.
    void change() { form->SetModified(); }
    bool close()
    {
        // The event is sent directly, so the form object stays usable afterwards and a test can
        // try to close it several times. False means that the form refused.
        QCloseEvent e;
        QApplication::sendEvent(form.get(), &e);
        return e.isAccepted();
    }
};

// Covers both unchanged states: a new document without a name, which must not bring up the save
// dialog, and an opened file, which must not be rewritten.
TEST_F(CommandsTest, SaveDoesNothingOnAnUnchangedDocument)
{
    form->SaveSpeedButtonClick(form->SaveSpeedButton);
    EXPECT_TRUE(dialogs->calls.isEmpty());

    const QString file = label("named.lbl", "[textline]\ncount=0\n");
    open(file);
    const QByteArray before = contents(file);
    // Opening may have recorded calls of its own; only those of the save count below.
    dialogs->calls.clear();
    form->SaveSpeedButtonClick(form->SaveSpeedButton);
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_EQ(contents(file), before);
}

TEST_F(CommandsTest, SaveAsksForANameOnceAndThenWritesWithoutADialog)
{
    insertText("Hello");
    const QString file = path("first.lbl");
    dialogs->answerFile(file);
    form->SaveSpeedButtonClick(form->SaveSpeedButton);
    EXPECT_EQ(dialogs->lastFileDialog.Filter, "Label Files (*.lbl)|*.lbl|All Files (*.*)|*.*");
    EXPECT_EQ(dialogs->lastFileDialog.DefaultExt, "lbl");
    EXPECT_EQ(state(form).FileName, file);
    EXPECT_EQ(state(form).SavePath, dir.path() + "/");
    EXPECT_FALSE(state(form).Modified);
    EXPECT_EQ(form->windowTitle(), "Sleevo - " + file);
    EXPECT_TRUE(contents(file).contains("text=Hello"));

    // The second save already has its name, so no answer is queued and none may be asked for.
    change();
    EXPECT_EQ(form->windowTitle(), "Sleevo - " + file + "*");
    dialogs->calls.clear();
    form->SaveSpeedButtonClick(form->SaveSpeedButton);
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_FALSE(state(form).Modified);
}

TEST_F(CommandsTest, SaveAsOntoAnExistingFileAsksToOverwriteWithNoAsDefault)
{
    const QString file = label("open.lbl", "[textline]\ncount=0\n");
    open(file);
    const QByteArray before = contents(file);
    for (MsgButton answer : {MsgButton::No, MsgButton::Yes}) {
        dialogs->answerFile(file);
        dialogs->answerQuestion(answer);
        // The same handler serves both buttons. The sender makes the difference: this one asks for
        // a name although the document has one.
        form->SaveSpeedButtonClick(form->SaveasSpeedButton);
        EXPECT_EQ(dialogs->calls.last(), "question: \"open.lbl\" exists, do you want to overwrite it?");
        EXPECT_EQ(dialogs->lastDefaultButton, MsgButton::No);
    }
    EXPECT_NE(contents(file), before) << "written after Yes";
    EXPECT_TRUE(contents(file).startsWith("[textline]\ncount=0\n")) << "its own keys stay in place";
}

// Opening another label in between must not change the name that Save as proposes.
TEST_F(CommandsTest, SaveDialogRemembersItsOwnNameApartFromOpen)
{
    saveAs(path("saved.lbl"));
    open(label("other.lbl", ""));
    dialogs->cancelDialog();
    form->SaveSpeedButtonClick(form->SaveasSpeedButton);
    EXPECT_EQ(dialogs->lastFileDialog.FileName, path("saved.lbl"));
}

// Three rounds: unchanged asks nothing, Cancel keeps the item, No discards it and brings back the
// starting type, width and title.
TEST_F(CommandsTest, NewAsksOnlyWhenChangedAndResetsTheSurface)
{
    form->NewSpeedButtonClick(form->NewSpeedButton);
    EXPECT_TRUE(dialogs->calls.isEmpty());

    insertText("A");
    form->TypeRadioGroup->setItemIndex(3);
    dialogs->answerQuestion(MsgButton::Cancel);
    form->NewSpeedButtonClick(form->NewSpeedButton);
    EXPECT_EQ(itemCount(), 1);
    // Yes is the default here, so a hasty Enter saves the work; the overwrite question has No for
    // the same reason.
    EXPECT_EQ(dialogs->lastDefaultButton, MsgButton::Yes);

    dialogs->answerQuestion(MsgButton::No);
    form->NewSpeedButtonClick(form->NewSpeedButton);
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(form->TypeRadioGroup->itemIndex(), 0);
    // The width of a 120 mm disc at 96 pixels per inch: 120 / 25.4 * 96 = 453.5, without the
    // fraction.
    EXPECT_EQ(state(form).Panel3->width(), 453);
    EXPECT_FALSE(state(form).Modified);
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new]");
    // One question for Cancel and one for No; the first New, on an unchanged document, added none.
    EXPECT_EQ(dialogs->calls.filter("question").size(), 2);
}

// Yes means save first, so cancelling the save dialog has to stop the whole command. New, Open and
// close are each tried on the same document, which must come through every round untouched.
TEST_F(CommandsTest, YesWithACancelledSaveKeepsTheChanges)
{
    insertText("precious");
    for (int i = 0; i < 3; ++i) {
        // Names the round in a failure message, as the three share their checks.
        SCOPED_TRACE(i);
        dialogs->answerQuestion(MsgButton::Yes);
        dialogs->cancelDialog(); // the save dialog
        if (i == 0)
            form->NewSpeedButtonClick(form->NewSpeedButton);
        else if (i == 1)
            form->OpenSpeedButtonClick(form->OpenSpeedButton);
        else
            EXPECT_FALSE(close());
        EXPECT_EQ(itemCount(), 1);
        EXPECT_TRUE(state(form).Modified);
    }
}

// No only agrees to lose the changes once another label is opened. With the open dialog cancelled,
// the item and the modified flag have to remain.
TEST_F(CommandsTest, OpenCancelledKeepsTheLabel)
{
    insertText("A");
    dialogs->answerQuestion(MsgButton::No);
    dialogs->cancelDialog();
    form->OpenSpeedButtonClick(form->OpenSpeedButton);
    EXPECT_EQ(itemCount(), 1);
    EXPECT_TRUE(state(form).Modified);
}

TEST_F(CommandsTest, OpenRemembersItsFolderAndUsesIt)
{
    // The label is written into this subfolder, so it has to exist first.
    QDir(dir.path()).mkdir("labels");
    const QString file = label("labels/a.lbl", "[textline]\ncount=0\n");
    open(file);
    EXPECT_EQ(state(form).OpenPath, dir.path() + "/labels/");
    dialogs->cancelDialog();
    form->OpenSpeedButtonClick(form->OpenSpeedButton);
    EXPECT_EQ(dialogs->lastFileDialog.InitialDir, dir.path() + "/labels/");
}

// The order of the answers matters: No lets the window close but leaves the document modified, so
// the close after it asks again and Yes can be tried.
TEST_F(CommandsTest, CloseQuestion)
{
    EXPECT_TRUE(close()) << "unchanged: nothing asked";
    EXPECT_TRUE(dialogs->calls.isEmpty());

    change();
    dialogs->answerQuestion(MsgButton::Cancel);
    EXPECT_FALSE(close());
    dialogs->answerQuestion(MsgButton::No);
    EXPECT_TRUE(close());
    dialogs->answerQuestion(MsgButton::Yes);
    dialogs->answerFile(path("closing.lbl"));
    EXPECT_TRUE(close());
    EXPECT_TRUE(QFile::exists(path("closing.lbl")));
}

// A write that fails must leave the old bytes, the modified flag and the folder's contents as they
// were.
TEST_F(CommandsTest, RefusedWriteKeepsModifiedAndTheOldFile)
{
    const QString file = label("kept.lbl", "[textline]\ncount=0\n");
    open(file);
    insertText("a change that cannot be written");
    {
        // The old file alone has 19 bytes, so no complete label fits into 10. The limit ends with
        // this block, before the checks.
        FileSizeLimit limit(10);
        dispatchEvent([&] { form->SaveSpeedButtonClick(form->SaveSpeedButton); });
    }
    EXPECT_EQ(dialogs->calls.last(), "error: Unable to write to " + file + ".");
    EXPECT_TRUE(state(form).Modified);
    EXPECT_EQ(contents(file), "[textline]\ncount=0\n");
    // No partly written or temporary file may stay beside the label.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.lbl"});

    // Closing after Yes with the same refusal keeps the window open.
    dialogs->answerQuestion(MsgButton::Yes);
    FileSizeLimit limit(10);
    EXPECT_FALSE(close());
}

// An existing config file is edited in place: the present key keeps its spelling in capitals, a
// foreign key is kept, and only the newly known folder is added. The save folder is still empty
// and gets no key.
TEST_F(CommandsTest, RememberedFoldersAreWrittenOnlyWhenKnown)
{
    const QString exe = dir.filePath("exe");
    QDir().mkpath(exe);
    writeFile(exe + "/config.ini", "[Config]\nIMAGEPATH=/pictures/\nother=kept\n");
    createForm(96, QSize(1920, 1040), exe);
    EXPECT_EQ(state(form).ImagePath, "/pictures/");
    EXPECT_EQ(state(form).OpenPath, "");
    state(form).OpenPath = "/labels/";
    // Destroying the form is what writes the file.
    form.reset();
    EXPECT_EQ(contents(exe + "/config.ini"),
              "[Config]\nIMAGEPATH=/pictures/\nother=kept\nopenpath=/labels/\n");
}

// The program folder is placed below a regular file, where no folder can be created whatever
// rights the test runs with. The first form writes to the user's config instead and the second
// reads it back.
TEST_F(CommandsTest, RememberedFoldersGoToTheUserConfigWhenTheProgramFolderIsReadOnly)
{
    const QString xdg = dir.filePath("xdg");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    // Set before the form is created, since the form looks for its config file then.
    qputenv("XDG_CONFIG_HOME", xdg.toUtf8());
    writeFile(dir.filePath("file"), "x");
    createForm(96, QSize(1920, 1040), dir.filePath("file") + "/sub"); // no folder can be there
    state(form).SavePath = "/saved/";
    form.reset();
    EXPECT_EQ(contents(xdg + "/sleevo/config.ini"), "[config]\nsavepath=/saved/\n");
    createForm(96, QSize(1920, 1040), dir.filePath("file") + "/sub");
    EXPECT_EQ(state(form).SavePath, "/saved/");
    qputenv("XDG_CONFIG_HOME", savedXdg);
}

// The user's config file holds a folder, yet it must be neither read nor changed while the program
// folder can be written, even though that folder has no config file yet.
TEST_F(CommandsTest, AProgramWhoseFolderIsWritableIgnoresTheUserConfig)
{
    const QString xdg = dir.filePath("xdg");
    const QByteArray savedXdg = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", xdg.toUtf8());
    QDir().mkpath(xdg + "/sleevo");
    writeFile(xdg + "/sleevo/config.ini", "[config]\nsavepath=/elsewhere/\n");
    const QString exe = dir.filePath("exe");
    QDir().mkpath(exe);

    createForm(96, QSize(1920, 1040), exe);
    EXPECT_EQ(state(form).SavePath, "");
    form.reset();

    EXPECT_FALSE(QFileInfo::exists(exe + "/config.ini")) << "no folder was remembered, so no key is written";
    EXPECT_EQ(contents(xdg + "/sleevo/config.ini"), "[config]\nsavepath=/elsewhere/\n");
    qputenv("XDG_CONFIG_HOME", savedXdg);
}
