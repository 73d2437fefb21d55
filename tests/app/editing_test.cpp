/*
 * Edits a label the way a user does, with keys, clicks and the clipboard, and checks the resulting
 * design, the undo steps and the modified mark. SetUp gives each test the same four entries, which
 * the tests address by number: 0 "Aaa", 1 "Bbb", 2 a rule and 3 a text along the top. What a key
 * acts on depends on state set beforehand: the element the mover frames comes first, and the
 * checked entries count when nothing is framed. Keys go to the widget with the focus, while direct
 * calls to the window's handlers go through dispatchEvent.
 */
#include "document/clipboard.h"
#include "document/itemedits.h"
#include "mover/mover.h"
#include "support/documentfixture.h"
#include "support/mouse.h"
#include "surface/picture.h"

#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <functional>

using namespace sleevo;
using namespace sleevo::test;

class EditingTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        mouse.attach(*cursor);
        form->show();
        form->activateWindow();
        // Keys are sent to the focus widget, which exists only in an active window. If the window
        // does not become active, the failed assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        insert("Aaa");
        insert("Bbb");
        // The insert handler gets the line button as its sender here, and entry 2 becomes a rule,
        // whose text in the list is LineText().
        run([&] { form->InsertSpeedButtonClick(form->LineSpeedButton); });
        insert("Over the top");
        // The curve goes to the checked entry, so the new text is checked alone first; otherwise
        // other entries could be bent as well.
        checkOnly(3);
        run([&] { form->CurveClick(form->TextCheckListBox, TTextCurve::AlongTop); });
        // The clipboard belongs to the whole process and outlives a test, so what an earlier test
        // copied would still be there to paste.
        QGuiApplication::clipboard()->clear();
    }

    // One user command, dispatched as the window dispatches events.
    void run(const std::function<void()> &command) { dispatchEvent(command); }
    // The answer has to be waiting before the click, because the handler asks for the text while
    // it runs.
    void insert(const QString &text)
    {
        dialogs->answerQuery(text);
        run([&] { form->InsertSpeedButtonClick(form->InsertSpeedButton); });
    }
    void undo() { run([&] { form->UndoDesign(nullptr); }); }
    void redo() { run([&] { form->RedoDesign(nullptr); }); }
    // Changes the checks alone; the list's current entry stays where it was, and tests that need
    // it set it themselves.
    void checkOnly(int entry)
    {
        for (int i = 0; i < itemCount(); ++i)
            form->TextCheckListBox->setChecked(i, i == entry);
    }
    // A press and release on an element: the mover frames it.
    void frame(QWidget *element)
    {
        mouse.press(element, {2, 2});
        mouse.release();
    }
    // A key as the user presses it, at the widget with the focus.
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // With no focus widget the key goes to the window itself.
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : form.get(), Qt::Key(k), modifiers);
    }
    // Refers to the window's live design, which changes with the next command. A test that
    // compares before and after must keep a copy, as in const TDesign before = design().
    const TDesign &design() { return state(form).Design; }
    const QRect &box(int entry) { return design().items[size_t(entry)].box; }
    QStringList texts()
    {
        QStringList t;
        for (int i = 0; i < itemCount(); ++i)
            t << form->TextCheckListBox->text(i);
        return t;
    }
    void loadPicture()
    {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        dialogs->answerFile(writeFile(path("back.png"), encodeWithQt(picture, "PNG")));
        run([&] { form->SelectSpeedButtonClick(form->SelectSpeedButton); });
    }
    void checkShown()
    {
        EXPECT_EQ(state(form).shown(), design()) << "the surface shows the window's design";
    }

    Mouse mouse;
};

TEST_F(EditingTest, ArrowKeysNudgeTheFramedElementByDesignPixelsAndARunIsOneStep)
{
    // The label starts without a background, and the last case needs a picture to frame.
    loadPicture();
    const TItemFrame itemFrame = sleevo::itemFrame(0, 96);
    struct Case {
        const char *name;
        int entry; // -1: the picture
    } const cases[] = {{"a text", 0}, {"a rule", 2}, {"a text along the rim", 3}, {"the picture", -1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *element = c.entry < 0 ? static_cast<QWidget *>(state(form).Image) : entryItem(c.entry);
        frame(element);
        const TDesign before = design();
        // Cleared and counted anew for each element, so the mark and the one added step can come
        // from these presses alone.
        state(form).Modified = false;
        const size_t steps = form->history().undoable();

        // A plain arrow moves one pixel and Shift makes it ten. The five presses add up to 8 left
        // (1 + 1 - 10) and 9 up (1 - 10).
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        key(Qt::Key_Down);
        key(Qt::Key_Left, Qt::ShiftModifier);
        // Some platforms add the keypad flag to arrow keys; with it the press must still count as
        // Shift and Up.
        key(Qt::Key_Up, Qt::ShiftModifier | Qt::KeypadModifier);

        TDesign expected = before;
        // Replays the presses one by one through moveItem instead of adding up the distance, so
        // whatever moveItem does to an item at each move is in the expected design too. The
        // picture has no such rule and its box is simply shifted.
        for (const QPoint step : {QPoint(1, 0), QPoint(1, 0), QPoint(0, 1), QPoint(-10, 0), QPoint(0, -10)}) {
            if (c.entry < 0)
                expected.background.box.translate(step);
            else
                moveItem(expected.items[size_t(c.entry)], expected.items[size_t(c.entry)].box.topLeft() + step,
                         itemFrame);
        }
        EXPECT_EQ(design(), expected);
        checkShown();
        EXPECT_TRUE(state(form).Modified);
        EXPECT_EQ(state(form).Mover->framed(), element) << "the nodes stay on it";
        // The first node sits two pixels left of and above the element's corner, so it must have
        // followed the nudges: for an element at (50,30) it stands at (48,28).
        EXPECT_EQ(state(form).Mover->node(0)->geometry().topLeft(), element->geometry().topLeft() - QPoint(2, 2));

        EXPECT_EQ(form->history().undoable(), steps + 1) << "five presses, one step";
        undo();
        EXPECT_EQ(design(), before);
        redo();
        EXPECT_EQ(design(), expected);
    }

    // A press on the element between two runs makes them two steps.
    frame(entryItem(0));
    const TDesign before = design();
    key(Qt::Key_Right);
    // The click moves nothing, yet it ends the run, so the next press opens a step of its own.
    frame(entryItem(0));
    key(Qt::Key_Right);
    undo();
    // The first undo takes back the second press alone and leaves the box one pixel right of its
    // start.
    EXPECT_EQ(box(0), before.items[0].box.translated(1, 0));
    undo();
    EXPECT_EQ(design(), before);
}

TEST_F(EditingTest, WithNothingFramedTheArrowsAreTheControlsOwn)
{
    form->TextCheckListBox->setFocus();
    form->TextCheckListBox->setItemIndex(0);
    const TDesign before = design();
    state(form).Modified = false;
    key(Qt::Key_Down);
    // Down moves from entry 0 to 1, as in a plain list, and neither the design nor its modified
    // mark is touched.
    EXPECT_EQ(form->TextCheckListBox->itemIndex(), 1) << "the list's current entry moves";
    EXPECT_EQ(design(), before);
    EXPECT_FALSE(state(form).Modified);

    // While an item is framed the list's arrows nudge instead.
    frame(entryItem(1));
    key(Qt::Key_Down);
    // The current entry was already 1; had the list taken the key as well, it would now be 2.
    EXPECT_EQ(form->TextCheckListBox->itemIndex(), 1);
    EXPECT_EQ(box(1), before.items[1].box.translated(0, 1));

    // Ctrl with an arrow is never a nudge.
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(box(1), before.items[1].box.translated(0, 1));
}

TEST_F(EditingTest, DeleteDeletesTheFramedItemOrTheCheckedOnesInTheList)
{
    // The framed item alone, after the question; No keeps it.
    frame(entryItem(1));
    // Entry 0 is checked on purpose: with entry 1 framed, the check must not draw "Aaa" into the
    // deletion.
    form->TextCheckListBox->setChecked(0, true);
    dialogs->answerQuestion(MsgButton::No);
    key(Qt::Key_Delete);
    EXPECT_EQ(itemCount(), 4);
    EXPECT_EQ(dialogs->calls.last(), "question: Do you sure to delete the selected Text items?");
    frame(entryItem(1));
    dialogs->answerQuestion(MsgButton::Yes);
    key(Qt::Key_Delete);
    EXPECT_EQ(texts(), QStringList({"Aaa", LineText(), "Over the top"}));
    EXPECT_FALSE(state(form).Mover->framed());
    checkShown();

    // Nothing framed: the checked entries, when the list has the focus.
    checkOnly(0);
    // With "Bbb" gone the numbers have moved up, so entry 2 is now "Over the top" and the rule
    // between the two stays unchecked.
    form->TextCheckListBox->setChecked(2, true);
    const int calls = int(dialogs->calls.size());
    // With the focus on a radio button, Delete must not even ask: the number of dialog calls stays
    // the same.
    form->TypeRadioGroup->findChild<QWidget *>()->setFocus();
    key(Qt::Key_Delete);
    EXPECT_EQ(int(dialogs->calls.size()), calls) << "elsewhere Delete is not the command";
    form->TextCheckListBox->setFocus();
    dialogs->answerQuestion(MsgButton::Yes);
    key(Qt::Key_Delete);
    EXPECT_EQ(texts(), QStringList({LineText()}));
    undo();
    EXPECT_EQ(texts(), QStringList({"Aaa", LineText(), "Over the top"}));
}

TEST_F(EditingTest, CopiedItemsPasteTenPixelsOffHereAndInAnotherWindow)
{
    checkOnly(0);
    form->TextCheckListBox->setChecked(2, true);
    key(Qt::Key_C, Qt::ControlModifier);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(kItemsMimeType));
    // Besides the program's own format the clipboard carries plain text, one line for each item in
    // list order, for programs that know nothing of labels.
    EXPECT_EQ(data->text(), "Aaa\n" + LineText());

    const TDesign before = design();
    state(form).Modified = false;
    key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(itemCount(), 6);
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        // Copies are appended in the order of their originals: entry 4 comes from 0, and entry 5
        // from 2.
        const TDesignItem &original = before.items[size_t(k == 0 ? 0 : 2)];
        TDesignItem copy = design().items[size_t(4 + k)];
        EXPECT_EQ(copy.slot, 4 + k);
        EXPECT_EQ(copy.box, original.box.translated(10, 10));
        // Box and slot are meant to differ and have been checked above. Putting the original's
        // values back lets one comparison cover everything else, such as text, font, colour and
        // curve.
        copy.box = original.box;
        copy.slot = original.slot;
        EXPECT_EQ(copy, original);
    }
    // The copies take over the checks from their originals, so the next command works on what was
    // just pasted.
    EXPECT_EQ(form->TextCheckListBox->checkedEntries(), std::vector<int>({4, 5}));
    EXPECT_EQ(form->TextCheckListBox->itemIndex(), 4);
    EXPECT_TRUE(state(form).Modified);
    checkShown();
    undo();
    EXPECT_EQ(design(), before) << "one step";

    // Another window: the copies where the originals were copied, 10 off.
    auto other = std::make_unique<TSleevoForm>(std::make_unique<ScriptedDialogs>(), std::make_unique<FakeDesktop>(),
                                               std::make_unique<FakeCursor>());
    // The handler is called directly because keys would reach the first window, which has the
    // focus. The clipboard still holds the items, since undo took them off the label and not off
    // the clipboard.
    dispatchEvent([&] { other->PasteClick(other.get()); });
    const TDesign &pasted = state(*other).Design;
    ASSERT_EQ(pasted.items.size(), 2u);
    // The offset counts from the original's place when it was copied, so this second paste is
    // again 10 off and not 20.
    EXPECT_EQ(pasted.items[0].box, before.items[0].box.translated(10, 10));
    EXPECT_EQ(pasted.items[1].box, before.items[2].box.translated(10, 10));
    EXPECT_EQ(pasted.items[1].text, LineText());
    EXPECT_EQ(other->TextCheckListBox->checkedEntries(), std::vector<int>({0, 1}));
    EXPECT_TRUE(other->isModified());
}

TEST_F(EditingTest, CutTakesTheFramedItemAway)
{
    frame(entryItem(1));
    // Taken after framing, because two undos must lead back to this design.
    const TDesign before = design();
    state(form).Modified = false;
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(texts(), QStringList({"Aaa", LineText(), "Over the top"}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Bbb");
    EXPECT_TRUE(state(form).Modified);
    EXPECT_FALSE(state(form).Mover->framed());
    checkShown();

    key(Qt::Key_V, Qt::ControlModifier);
    // The offset counts from where the item stood before the cut, even though nothing is left
    // there.
    EXPECT_EQ(design().items.back().box, before.items[1].box.translated(10, 10));
    EXPECT_EQ(state(form).Mover->framed(), entryItem(3)) << "a single copy is framed";
    // The paste and the cut are separate steps, so it takes two undos to bring "Bbb" back to its
    // place.
    undo();
    undo();
    EXPECT_EQ(design(), before);
}

TEST_F(EditingTest, TextFromOtherProgramsBecomesItemsAsInsertPutsThem)
{
    TFont font = windowFont();
    font.size = 11;
    // Pasted lines get the font and colour that the two dialogs hold, just like inserted text, so
    // both are set to values that can be recognised.
    state(form).FontDialog.Font = font;
    state(form).ColorDialog.Color = 255;
    // Spaces and the tab around a line, the empty line and the control character all have to go,
    // which leaves "One" and "Two".
    QGuiApplication::clipboard()->setText(QStringLiteral("  One \r\n\r\n\tTwo\x01\n"));
    TDesign expected = design();
    for (const QString text : {"One", "Two"})
        expected.items.push_back(insertedItem(expected, int(expected.items.size()), text, false, font, 255, 96));
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(design(), expected);
    EXPECT_EQ(texts().mid(4), QStringList({"One", "Two"}));
    EXPECT_EQ(form->TextCheckListBox->checkedEntries(), std::vector<int>({4, 5}));

    // The program's own data, damaged: the text that came with it.
    auto *damaged = new QMimeData;
    // A count that is not a number makes the item data unreadable, so the paste falls back to the
    // plain text beside it.
    damaged->setData(kItemsMimeType, "[textline]\ncount=x\n");
    damaged->setText("Three");
    // The clipboard takes ownership of the object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(damaged);
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(texts().last(), "Three");

    // As many lines as free slots, and the notice.
    while (itemCount() < kItemSlotCount - 2)
        insert("filler");
    // Two slots are free. The blank line does not count, so five lines compete for them and the
    // first two win.
    QGuiApplication::clipboard()->setText("a\nb\n\nc\nd\ne");
    state(form).Modified = false;
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(itemCount(), kItemSlotCount);
    EXPECT_EQ(texts().mid(kItemSlotCount - 2), QStringList({"a", "b"}));
    EXPECT_EQ(dialogs->calls.last(), "notice: Only 2 of 5 lines fit on the label.");
    EXPECT_TRUE(state(form).Modified);

    // A full label takes none and stays as it was.
    state(form).Modified = false;
    // A paste that places nothing must add no undo step, or the next undo would seem to do
    // nothing.
    const size_t steps = form->history().undoable();
    key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dialogs->calls.last(), "notice: Only 0 of 5 lines fit on the label.");
    EXPECT_FALSE(state(form).Modified);
    EXPECT_EQ(form->history().undoable(), steps);
}

TEST_F(EditingTest, DuplicateCopiesTheFramedItemOrTheCheckedOnes)
{
    frame(entryItem(0));
    const TDesign before = design();
    key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(itemCount(), 5);
    // The copy is entry 4, behind the four from SetUp, and stands 10 right of and 10 below its
    // original.
    EXPECT_EQ(box(4), box(0).translated(10, 10));
    EXPECT_EQ(state(form).Mover->framed(), entryItem(4)) << "the copy is framed, ready to nudge";
    key(Qt::Key_Right);
    // The nudge moves the framed copy and not the original: 10 + 1 across, still 10 down.
    EXPECT_EQ(box(4), box(0).translated(11, 10));
    EXPECT_EQ(form->TextCheckListBox->checkedEntries(), std::vector<int>({4}));
    // The nudge is a step apart from the duplicate, so two undos are needed.
    undo();
    undo();
    EXPECT_EQ(design(), before);

    // The checked items, nothing framed; a label without room for all.
    run([&] { form->FormClick(form.get()); });
    checkOnly(1);
    form->TextCheckListBox->setChecked(3, true);
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(texts().mid(4), QStringList({"Bbb", "Over the top"}));
    // Two copies were made, and the mover frames one element at a time, so none is framed.
    EXPECT_FALSE(state(form).Mover->framed());
    while (itemCount() < kItemSlotCount - 1)
        insert("filler");
    // One slot is left for two checked entries, so the first in list order, "Aaa", gets it.
    checkOnly(0);
    form->TextCheckListBox->setChecked(1, true);
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(dialogs->calls.last(), "notice: Only 1 of 2 lines fit on the label.");
    EXPECT_EQ(texts().last(), "Aaa");
}

TEST_F(EditingTest, DoubleClickModifiesThatItem)
{
    // Entry 0 is both checked and current, so the test shows that the double click goes by the
    // item under the pointer and moves the check to it.
    checkOnly(0);
    form->TextCheckListBox->setItemIndex(0);
    dialogs->answerQuery("Renamed");
    QTest::mouseDClick(entryItem(1), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(dialogs->lastQueryInitialText, "Bbb");
    EXPECT_EQ(texts(), QStringList({"Aaa", "Renamed", LineText(), "Over the top"}));
    EXPECT_EQ(form->TextCheckListBox->checkedEntries(), std::vector<int>({1}));
    EXPECT_FALSE(state(form).Mover->dragging()) << "the double click starts no drag";

    // A rule's Modify is its font.
    TFont font = windowFont();
    font.size = 20;
    // A rule has no text to ask for, so the answer is prepared for the font dialog and not for the
    // query.
    dialogs->answerFont(font);
    QTest::mouseDClick(entryItem(2), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(design().items[2].font.size, 20);
}

TEST_F(EditingTest, ShortcutsShowInTheStripsTooltipsAndTheListsMenu)
{
    EXPECT_EQ(form->NewSpeedButton->toolTip(), "New (Ctrl+N)");
    EXPECT_EQ(form->SaveasSpeedButton->toolTip(), "Save as (Ctrl+Shift+S)");
    EXPECT_EQ(form->CloseSpeedButton->toolTip(), "Exit (Ctrl+Q)");
    // The dialog is cancelled, so nothing is written, but the call is still recorded and shows
    // that the key got as far as the save dialog.
    dialogs->cancelDialog();
    key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(dialogs->calls.last().startsWith("save: ")) << "the key presses the button";

    QMenu menu;
    form->AddEditChoices(menu);
    QStringList entries;
    // Puts each entry into one string of text and shortcut. " hidden" is added when the menu would
    // not display the shortcut, so that fails the comparison too.
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator())
            entries << action->text() + " " + action->shortcut().toString(QKeySequence::NativeText)
                    + (action->isShortcutVisibleInContextMenu() ? "" : " hidden");
    }
    EXPECT_EQ(entries, QStringList({"Cu&t Ctrl+X", "&Copy Ctrl+C", "&Paste Ctrl+V", "D&uplicate Ctrl+D",
                                    "&Delete Del"}));
    // Index 2 is Paste. SetUp emptied the clipboard and nothing has been copied since.
    EXPECT_FALSE(menu.actions()[2]->isEnabled()) << "nothing to paste";
}
