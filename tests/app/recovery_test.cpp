/*
 * Checks that unsaved work is kept in a recovery copy, that the copy goes once the work is saved
 * or given up, and that a copy left in the folder is offered back. The form is first pointed at a
 * recovery folder, then commands go through dispatchEvent. Where a copy must exist at once the
 * test calls WriteRecoveryCopy itself; one test waits for the timer instead. Dialog answers are
 * queued before the command that asks, and the recorded calls show what the user would have seen.
 * A table of endings runs through one parameterised test body.
 */
#include "document/labelfile.h"
#include "document/recovery.h"
#include "support/documentfixture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QTest>

#include <unistd.h>

using namespace sleevo;
using namespace sleevo::test;

class RecoveryTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first: path() and form are used right after it.
        DocumentFixture::SetUp();
        folder = path("state/sleevo/recovery");
        form->StartRecovery(folder);
    }
    // The window lets its lock go while the folder is still there.
    void TearDown() override { form.reset(); }

    void run(const std::function<void()> &command) { dispatchEvent(command); }
    void insert(const QString &text)
    {
        run([&] { insertText(text); });
    }
    // A change, and its copy written as the timer would write it.
    void changeAndKeep(const QString &text)
    {
        insert(text);
        form->WriteRecoveryCopy();
        // A fatal assertion leaves only this helper, not the test that called it, so a missing
        // copy is reported here and the caller goes on.
        ASSERT_EQ(copies().size(), 1) << "no copy after a change";
    }
    QStringList copies() { return recoveryCopies(folder); }
    bool close()
    {
        // A new event starts out accepted, so false means that the form ignored it. Unlike
        // QWidget::close(), sending the event does not itself hide the form.
        QCloseEvent e;
        QApplication::sendEvent(form.get(), &e);
        return e.isAccepted();
    }
    // A copy another run left, for the label file, without a lock.
    QString leaveCopy(const QString &file, const QStringList &texts)
    {
        TDesign d;
        for (const QString &text : texts) {
            TDesignItem item;
            // The size before push_back is the new item's index, so slots run 0, 1, 2. The box
            // follows from it: slot 1 gets y = 30 + 20 * 1 = 50, which the restore test expects
            // back.
            item.slot = int(d.items.size());
            item.text = text;
            item.box = QRect(20, 30 + 20 * item.slot, 90, 15);
            item.autoSize = false;
            d.items.push_back(item);
        }
        QDir().mkpath(folder);
        const QString copy = folder + u'/' + newRecoveryCopyName();
        // An empty file name stands for a label that is in no file; the question then calls it
        // "Untitled".
        writeFile(copy, recoveryCopyBytes({file, QDateTime::currentDateTimeUtc(), "0.9"}, d));
        return copy;
    }

    QString folder;
};

// Declared ahead because EndCase::act takes a reference to it, while the class is in turn
// parameterised by EndCase.
class RecoveryEndTest;

// Each way the work becomes safe or is thrown away removes the copy; a save that
// failed and a Cancel keep it.
struct EndCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // letters and digits.
    const char *name;
    std::function<void(RecoveryEndTest &)> act;
    bool kept;
};

// GoogleTest finds this by argument lookup and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const EndCase &c, std::ostream *os) { *os << c.name; }

class RecoveryEndTest : public RecoveryTest, public ::testing::WithParamInterface<EndCase> {
public:
    // The test's steps reach the fixture's helpers through these.
    using RecoveryTest::close;
    using RecoveryTest::dialogs;
    using RecoveryTest::form;
    using RecoveryTest::insert;
    using RecoveryTest::path;
    using RecoveryTest::run;
    using RecoveryTest::saveAs;
    using RecoveryTest::open;
    using RecoveryTest::label;
};

TEST_P(RecoveryEndTest, RemovesOrKeepsTheCopy)
{
    const EndCase &c = GetParam();
    // A single insert on a new label, so one Undo is enough to reach the unmodified state in the
    // undo case.
    changeAndKeep("Work");
    c.act(*this);
    EXPECT_EQ(copies().size(), c.kept ? 1 : 0);
    if (!c.kept) {
        // entryList leaves out hidden files unless QDir::Hidden is given, so this shows that the
        // folder holds no file whatever, not just no copy.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the lock goes too";
    }
}

const EndCase kEndCases[] = {
    {"SaveAs", [](RecoveryEndTest &t) { t.saveAs(t.path("work.lbl")); }, false},
    {"SaveOfANamedLabel",
     [](RecoveryEndTest &t) {
         // This save already removes the copy made before the case began. A second change and a
         // second copy are needed so that the plain Save has something to remove; by then the
         // label has a file, and no dialog answer is queued.
         t.saveAs(t.path("work.lbl"));
         t.insert("More");
         t.form->WriteRecoveryCopy();
         t.run([&] { t.form->SaveSpeedButtonClick(t.form->SaveSpeedButton); });
     },
     false},
    {"NewAnsweredNo",
     [](RecoveryEndTest &t) {
         t.dialogs->answerQuestion(MsgButton::No);
         t.run([&] { t.form->NewSpeedButtonClick(t.form->NewSpeedButton); });
     },
     false},
    {"OpenAnsweredNo",
     [](RecoveryEndTest &t) {
         t.dialogs->answerQuestion(MsgButton::No);
         t.open(t.label("other.lbl", "[textline]\ncount=0\n"));
     },
     false},
    {"ExitAnsweredNo",
     [](RecoveryEndTest &t) {
         t.dialogs->answerQuestion(MsgButton::No);
         EXPECT_TRUE(t.close());
     },
     false},
    {"UndoBackToTheSavedLabel", [](RecoveryEndTest &t) { t.run([&] { t.form->UndoDesign(nullptr); }); }, false},
    {"SaveFailed",
     [](RecoveryEndTest &t) {
         // The parent folder does not exist, so the file cannot be created; the work is still
         // unsaved and its copy has to stay.
         t.dialogs->answerFile(t.path("missing/folder/work.lbl"));
         t.run([&] { t.form->SaveSpeedButtonClick(t.form->SaveSpeedButton); });
         EXPECT_TRUE(t.dialogs->calls.last().startsWith("error: Unable to write to"));
     },
     true},
    {"NewCancelled",
     [](RecoveryEndTest &t) {
         t.dialogs->answerQuestion(MsgButton::Cancel);
         t.run([&] { t.form->NewSpeedButtonClick(t.form->NewSpeedButton); });
     },
     true},
    {"ExitCancelled",
     [](RecoveryEndTest &t) {
         t.dialogs->answerQuestion(MsgButton::Cancel);
         EXPECT_FALSE(t.close());
     },
     true},
    {"OpenAnsweredNoThenTheOpenDialogCancelled",
     [](RecoveryEndTest &t) {
         // Two answers in the order they are asked for: No to saving, then the file dialog is
         // cancelled. The work is still in the window, so the No alone must not remove the copy.
         t.dialogs->answerQuestion(MsgButton::No);
         t.dialogs->cancelDialog();
         t.run([&] { t.form->OpenSpeedButtonClick(t.form->OpenSpeedButton); });
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecoveryEndTest, ::testing::ValuesIn(kEndCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RecoveryTest, TheTimerWritesTheCopySoonAfterAChange)
{
    insert("Soon");
    EXPECT_TRUE(copies().isEmpty()) << "not at once";
    QDeadlineTimer deadline(5000);
    // qWait runs the event loop, which the timer needs in order to fire. The loop ends at the
    // first copy, so the 5 s are spent only when none comes.
    while (copies().isEmpty() && !deadline.hasExpired())
        QTest::qWait(50);
    ASSERT_EQ(copies().size(), 1) << "no copy 5 s after a change";
    // The ordinary label reader takes the copy, so a copy is itself a label file.
    const TLabelFile copy = readLabelFile(copies()[0]);
    ASSERT_EQ(copy.items.size(), 1u);
    EXPECT_EQ(copy.items[0].text, "Soon");
}

TEST_F(RecoveryTest, ACopyThatCannotBeWrittenTurnsRecoveryOffInTheCaptionOnce)
{
    // A plain file under the folder's name makes creating the folder fail whatever the user's
    // rights; taking away write permission would not stop root.
    writeFile(path("blocked"), "a file where the folder should be");
    form->StartRecovery(path("blocked"));
    insert("Work");
    form->WriteRecoveryCopy();
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new*] (recovery off)");
    EXPECT_EQ(contents(path("blocked")), "a file where the folder should be");
    // A second failure must leave the caption as it is, without adding the suffix again.
    insert("More work");
    form->WriteRecoveryCopy();
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new*] (recovery off)");
    EXPECT_TRUE(dialogs->calls.filter("notice").isEmpty()) << "the work is never interrupted";

    // The next change tries again.
    QFile::remove(path("blocked"));
    insert("Yet more");
    form->WriteRecoveryCopy();
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new*]");
    EXPECT_EQ(recoveryCopies(path("blocked")).size(), 1);
}

TEST_F(RecoveryTest, YesRestoresTheCopyAsTheModifiedLabelThatSaveWritesToItsFile)
{
    const QString file = label("cover.lbl", "[textline]\ncount=0\n");
    const QString copy = leaveCopy(file, {"Track one", "Track two"});
    dialogs->answerQuestion(MsgButton::Yes);
    run([&] { form->OfferRecoveryCopy(); });

    ASSERT_EQ(dialogs->calls.size(), 1);
    EXPECT_TRUE(dialogs->calls[0].startsWith("question: Restore label / Restore the changes to \"cover.lbl\" from "));
    EXPECT_EQ(dialogs->lastDefaultButton, MsgButton::Yes);
    ASSERT_EQ(itemCount(), 2);
    EXPECT_EQ(form->TextCheckListBox->text(1), "Track two");
    EXPECT_EQ(state(form).Design.items[1].box, QRect(20, 50, 90, 15));
    EXPECT_EQ(form->windowTitle(), "Sleevo - " + file + "*");
    // Same path as the planted file: the window takes this copy over rather than writing another
    // beside it, so the count stays 1 below.
    EXPECT_EQ(copies(), QStringList{copy}) << "the window's copy now";

    // Undo never makes the restored label unmodified: it is in no file.
    insert("Three");
    run([&] { form->UndoDesign(nullptr); });
    EXPECT_TRUE(state(form).Modified);
    EXPECT_EQ(copies().size(), 1);

    run([&] { form->SaveSpeedButtonClick(form->SaveSpeedButton); });
    // The file named inside the copy has become the label's file, so Save writes there without
    // asking.
    EXPECT_TRUE(dialogs->calls.filter("save").isEmpty()) << "no save dialog";
    EXPECT_TRUE(contents(file).contains("text=Track two"));
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(RecoveryTest, NoDeletesTheCopyAndLeavesAnEmptyLabel)
{
    const QString copy = leaveCopy({}, {"Draft"});
    dialogs->answerQuestion(MsgButton::No);
    run([&] { form->OfferRecoveryCopy(); });
    EXPECT_TRUE(dialogs->calls[0].contains("\"Untitled\""));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(itemCount(), 0);
    EXPECT_EQ(form->windowTitle(), "Sleevo - [new]");
}

TEST_F(RecoveryTest, AnUnreadableCopyIsMovedAsideWithANoticeAndTheNextIsOffered)
{
    const QString good = leaveCopy({}, {"Good"});
    QFile f(good);
    f.open(QIODevice::ReadWrite);
    // Backdated by a minute so that the cut copy is clearly the newer one and comes up first; two
    // files written back to back could share a time. setFileTime needs the file open.
    f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime);
    f.close();
    const QString cut = leaveCopy({}, {"Cut"});
    const QByteArray whole = contents(cut);
    writeFile(cut, whole.left(whole.size() / 2));

    dialogs->answerQuestion(MsgButton::Yes);
    run([&] { form->OfferRecoveryCopy(); });
    // One OfferRecoveryCopy makes both calls: the notice for the cut copy, then the question for
    // the good one.
    ASSERT_EQ(dialogs->calls.size(), 2);
    EXPECT_TRUE(dialogs->calls[0].startsWith("notice: The recovery copy \"" + cut + "\" cannot be restored"));
    EXPECT_TRUE(QFile::exists(cut + ".unreadable"));
    ASSERT_EQ(itemCount(), 1);
    EXPECT_EQ(form->TextCheckListBox->text(0), "Good");
}

TEST_F(RecoveryTest, ACopyAnotherWindowHoldsIsNotOffered)
{
    const QString copy = leaveCopy({}, {"Theirs"});
    QLockFile theirs(recoveryLockPath(copy));
    // Zero turns off expiry by age, so the lock holds however long the test takes. It is let go
    // when theirs goes out of scope, after the checks.
    theirs.setStaleLockTime(0);
    ASSERT_TRUE(theirs.tryLock(0));
    run([&] { form->OfferRecoveryCopy(); });
    EXPECT_TRUE(dialogs->calls.isEmpty());
    EXPECT_TRUE(QFile::exists(copy));
}
