// Items turned by quarter turns in the window: the item list's menu, undo, the
// mover and alignment on their boxes, Modify, and label files.

#include "document/itemedits.h"
#include "document/itemturn.h"
#include "mover/mover.h"
#include "platform/dispatch.h"
#include "support/documentfixture.h"
#include "support/mouse.h"

#include <QMenu>

using namespace sleevo;
using namespace sleevo::test;

namespace {

class TurnTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        form->show();
        mouse.attach(*cursor);
    }
    // Only the entries in which checked, then the menu's turn.
    void turn(std::initializer_list<int> which, TItemTurn by)
    {
        for (int k = 0; k < form->TextCheckListBox->count(); ++k)
            form->TextCheckListBox->setChecked(k, std::find(which.begin(), which.end(), k) != which.end());
        dispatchEvent([&] { form->TurnClick(form->TextCheckListBox, by); });
    }
    QList<QAction *> turnChoices(QMenu &menu)
    {
        form->AddTurnChoices(menu);
        QList<QAction *> named;
        for (QAction *a : menu.actions())
            if (!a->isSeparator())
                named << a;
        return named;
    }
    QPoint onSurface(QPoint p) { return state(form).Panel3->mapToGlobal(p); }

    Mouse mouse;
};

} // namespace

TEST_F(TurnTest, TheMenuTurnsTheCheckedTextsAndLinesAsOneStep)
{
    {
        QMenu menu;
        const QList<QAction *> empty = turnChoices(menu);
        ASSERT_EQ(empty.size(), 2);
        EXPECT_EQ(empty[0]->text(), "Turn left");
        EXPECT_EQ(empty[1]->text(), "Turn right");
        EXPECT_FALSE(empty[0]->isEnabled()) << "nothing to turn";
    }
    TItemLabel *title = insertText("Spine title");
    TItemLabel *line = insertLine();
    TItemLabel *other = insertText("Other");
    dispatchEvent([] {}); // the inserts as their own steps
    const TDesign before = form->CaptureDesign();
    const QRect titleBox = title->geometry(), lineBox = line->geometry();

    for (int k = 0; k < 3; ++k)
        form->TextCheckListBox->setChecked(k, k < 2);
    QMenu menu;
    turnChoices(menu)[0]->trigger();
    const TDesign turned = form->CaptureDesign();
    EXPECT_EQ(turned.items[0].turn, TItemTurn::Left);
    EXPECT_EQ(turned.items[1].turn, TItemTurn::Left);
    EXPECT_EQ(turned.items[2].turn, TItemTurn::None);
    EXPECT_EQ(title->turn(), TItemTurn::Left) << "the surface shows it";
    EXPECT_EQ(title->geometry(), turnedBox(titleBox, TItemTurn::None, TItemTurn::Left));
    EXPECT_EQ(line->geometry(), turnedBox(lineBox, TItemTurn::None, TItemTurn::Left));
    EXPECT_EQ(other->turn(), TItemTurn::None);
    EXPECT_TRUE(state(form).Modified);

    form->UndoDesign(nullptr);
    EXPECT_EQ(form->CaptureDesign(), before) << "one step for both";
    EXPECT_EQ(title->geometry(), titleBox);
    form->RedoDesign(nullptr);
    EXPECT_EQ(form->CaptureDesign(), turned);

    // Nothing checked: the current entry, as Font takes it; twice to the right
    // from the left is right.
    for (int k = 0; k < 3; ++k)
        form->TextCheckListBox->setChecked(k, false);
    form->TextCheckListBox->setItemIndex(0);
    dispatchEvent([&] { form->TurnClick(form->TextCheckListBox, TItemTurn::Right); });
    dispatchEvent([&] { form->TurnClick(form->TextCheckListBox, TItemTurn::Right); });
    EXPECT_EQ(title->turn(), TItemTurn::Right);
    EXPECT_EQ(title->geometry(), turnedBox(titleBox, TItemTurn::None, TItemTurn::Right));

    // A freed slot is straight again for the next item.
    dialogs->answerQuestion(MsgButton::Yes);
    form->DeleteSpeedButtonClick(form->DeleteSpeedButton);
    EXPECT_EQ(insertText("Next"), title);
    EXPECT_EQ(title->turn(), TItemTurn::None);
}

// A curved text turned becomes straight and turned; a curve chosen for a turned
// text lays it along the rim, no longer turned.
TEST_F(TurnTest, ATurnAndACurveReplaceEachOther)
{
    TItemLabel *item = insertText("Rim or spine");
    item->move(170, 20);
    state(form).takeShown();
    dispatchEvent([&] { form->CurveClick(form->TextCheckListBox, TTextCurve::AlongTop); });
    turn({0}, TItemTurn::Right);
    EXPECT_EQ(item->curve(), TTextCurve::Straight);
    EXPECT_EQ(item->turn(), TItemTurn::Right);
    EXPECT_GT(item->height(), item->width());

    dispatchEvent([&] { form->CurveClick(form->TextCheckListBox, TTextCurve::AlongBottom); });
    EXPECT_EQ(item->curve(), TTextCurve::AlongBottom);
    EXPECT_EQ(item->turn(), TItemTurn::None);
    EXPECT_EQ(form->CaptureDesign().items[0].turn, TItemTurn::None);
}

// The mover drags and resizes a turned item as a straight one: its box follows
// the cursor, the text stays turned in it; Modify measures the turned box again.
TEST_F(TurnTest, DraggedResizedAlignedAndModifiedByItsBox)
{
    TItemLabel *item = insertText("Sideways");
    item->move(100, 150);
    state(form).takeShown();
    turn({0}, TItemTurn::Left);
    const QRect box = item->geometry();

    mouse.press(item, {box.width() / 2, box.height() / 2});
    mouse.moveBy({30, -20});
    mouse.release();
    EXPECT_EQ(item->geometry(), box.translated(30, -20));
    EXPECT_EQ(form->CaptureDesign().items[0].box, box.translated(30, -20));

    const QRect from = item->geometry();
    mouse.press(state(form).Mover->node(4), {2, 2});
    mouse.moveTo(onSurface(from.bottomRight() + QPoint(11, 31)));
    mouse.release();
    EXPECT_EQ(item->geometry().topLeft(), from.topLeft());
    EXPECT_EQ(item->geometry().size(), from.size() + QSize(10, 30));
    EXPECT_EQ(item->turn(), TItemTurn::Left);
    EXPECT_EQ(form->CaptureDesign().items[0].box, item->geometry());

    // Alignment moves the boxes as they stand on the label.
    TItemLabel *other = insertText("Other");
    other->move(250, 60);
    state(form).takeShown();
    form->TextCheckListBox->setChecked(0, true);
    form->TextCheckListBox->setChecked(1, true);
    form->VerticalRadioGroup->setItemIndex(3); // Bottom: the turned item is the reference
    EXPECT_EQ(other->geometry().bottom(), item->geometry().bottom());
    EXPECT_EQ(item->geometry().size(), from.size() + QSize(10, 30));

    // Modify measures again from the corner, the turned text's length going up.
    const QPoint corner = item->geometry().topLeft();
    for (int k = 0; k < 2; ++k)
        form->TextCheckListBox->setChecked(k, false);
    form->TextCheckListBox->setItemIndex(0);
    dialogs->answerQuery("Sideways and longer");
    form->ModifySpeedButtonClick(form->ModifySpeedButton);
    EXPECT_EQ(item->geometry(), QRect(corner, itemTextSize("Sideways and longer", item->itemFont(), 96).transposed()));
}

TEST_F(TurnTest, SavedAndReopenedTurnedAsItWas)
{
    TItemLabel *up = insertText("Upward");
    up->move(20, 150);
    TItemLabel *down = insertText("Downward");
    down->setAutoSize(false);
    down->setGeometry(380, 100, 90, 30);
    state(form).takeShown();
    turn({0}, TItemTurn::Left);
    turn({1}, TItemTurn::Right);
    insertText("Straight");
    const TDesign saved = form->CaptureDesign();
    saveAs(path("turned.lbl"));
    const QByteArray bytes = contents(path("turned.lbl"));
    EXPECT_EQ(bytes.count("angle="), 2);
    EXPECT_TRUE(bytes.contains("fontstrikeout=0\nangle=90\n[textline1]"));
    EXPECT_TRUE(bytes.contains("fontstrikeout=0\nangle=270\n[textline2]"));

    form->NewSpeedButtonClick(form->NewSpeedButton);
    open(path("turned.lbl"));
    EXPECT_EQ(form->CaptureDesign().items, saved.items);
    EXPECT_EQ(up->turn(), TItemTurn::Left);
    EXPECT_EQ(down->turn(), TItemTurn::Right);
    EXPECT_FALSE(state(form).Modified);
}
