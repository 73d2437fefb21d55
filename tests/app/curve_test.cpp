// Texts along the rim in the window: the item list's menu, the mover, alignment,
// Modify and Font, undo, and label files.

#include "document/curvedtext.h"
#include "document/itemrules.h"
#include "document/labelfile.h"
#include "mover/mover.h"
#include "platform/dispatch.h"
#include "support/documentfixture.h"
#include "support/mouse.h"

#include <QApplication>
#include <QMenu>

using namespace sleevo;
using namespace sleevo::test;

namespace {

// Half of the surface's 453 pixels each way. autoBox measures its arcs around this point, so it
// has to match the surface the form starts with.
const QPointF kCentre(226.5, 226.5); // a 120 mm disc at 96 pixels per inch

// Shows the form and attaches a scripted mouse to it, and adds helpers that lay an entry along the
// rim and work out the box it should then have.
class CurveTest : public DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        form->show();
        mouse.attach(*cursor);
    }
    // Only entry i checked, then the menu's choice.
    void curve(int i, TTextCurve way)
    {
        // Unchecks the others as well, so a test that needs several checked entries has to check
        // them again afterwards.
        for (int k = 0; k < form->TextCheckListBox->count(); ++k)
            form->TextCheckListBox->setChecked(k, k == i);
        dispatchEvent([&] { form->CurveClick(form->TextCheckListBox, way); });
    }
    // The box an auto-size item should have with its middle at the given point, measured anew from
    // its text, font and curve rather than read from the form.
    QRect autoBox(const TItemLabel *item, QPointF middle)
    {
        // A small box that serves only to carry the middle. An odd width puts the middle on a half
        // pixel, so the item's parity is copied: for 226.5 and an odd width it starts at 221, is
        // 11 wide, and 221 + 5.5 is 226.5 again.
        const QRect around(int(middle.x()) - 5, int(middle.y()) - 5, 10 + (item->width() & 1),
                           10 + (item->height() & 1));
        return measuredItemBox(item->text(), item->itemFont(), 96, item->curve(), kCentre, around);
    }
    // Surface coordinates turned into the screen coordinates that the mouse moves to.
    QPoint onSurface(QPoint p) { return state(form).Panel3->mapToGlobal(p); }

    Mouse mouse;
};

} // namespace

// Title and line are checked, the third entry is not. Only the title may bend: a line has no text
// to lay, and the unchecked text must be left alone.
TEST_F(CurveTest, TheMenuLaysTheCheckedTextsAsOneStepAndLeavesLines)
{
    TItemLabel *title = insertText("Greatest Hits");
    title->move(170, 12);
    // The item was moved directly and not through a command, so this comes before the form works
    // on it, as after the other direct moves in these tests.
    state(form).takeShown();
    TItemLabel *line = insertLine();
    TItemLabel *other = insertText("Other");
    for (int k = 0; k < 3; ++k)
        form->TextCheckListBox->setChecked(k, k < 2);
    dispatchEvent([] {}); // the moves above as their own step
    // The state that a single undo has to bring back in full.
    const TDesign before = form->CaptureDesign();
    const QPointF middle = boxMiddle(title->geometry());

    dispatchEvent([&] { form->CurveClick(form->TextCheckListBox, TTextCurve::AlongTop); });
    EXPECT_EQ(title->curve(), TTextCurve::AlongTop);
    EXPECT_EQ(line->curve(), TTextCurve::Straight);
    EXPECT_EQ(other->curve(), TTextCurve::Straight);
    EXPECT_TRUE(state(form).Modified);
    // The text stays centred where it stood, its box now holding the arc.
    EXPECT_EQ(boxMiddle(title->geometry()), middle);
    EXPECT_EQ(title->geometry(), autoBox(title, middle));
    EXPECT_NE(title->geometry(), before.items[0].box);
    const TDesign curved = form->CaptureDesign();
    EXPECT_NE(curved, before) << "equality sees the curve";

    form->UndoDesign(nullptr);
    EXPECT_EQ(form->CaptureDesign(), before);
    EXPECT_EQ(title->curve(), TTextCurve::Straight);
    form->RedoDesign(nullptr);
    EXPECT_EQ(form->CaptureDesign(), curved);
    EXPECT_EQ(title->curve(), TTextCurve::AlongTop);

    // Nothing checked and no current entry: nothing happens.
    for (int k = 0; k < 3; ++k)
        form->TextCheckListBox->setChecked(k, false);
    form->TextCheckListBox->setItemIndex(-1);
    // Reset by hand, so that the check below shows whether the command without a target marked the
    // document again.
    state(form).Modified = false;
    dispatchEvent([&] { form->CurveClick(form->TextCheckListBox, TTextCurve::AlongBottom); });
    EXPECT_EQ(title->curve(), TTextCurve::AlongTop);
    EXPECT_FALSE(state(form).Modified);
}

TEST_F(CurveTest, TheMenuShowsTheCurrentWayAndActsThroughItsChoices)
{
    insertText("First");
    insertText("Second");
    curve(1, TTextCurve::AlongTop);
    // Builds a fresh menu on each call and returns it together with its actions, because actions
    // created by a menu are destroyed with it.
    const auto choices = [&] {
        auto menu = std::make_unique<QMenu>();
        form->AddCurveChoices(*menu);
        QList<QAction *> named;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                named << a;
        return std::pair{std::move(menu), named};
    };
    auto [menu, actions] = choices();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Straight");
    EXPECT_EQ(actions[1]->text(), "Along the top");
    EXPECT_EQ(actions[2]->text(), "Along the bottom");
    EXPECT_TRUE(actions[1]->isChecked()) << "the current entry's way";
    EXPECT_FALSE(actions[0]->isChecked());

    // Both checked: one choice lays both.
    form->TextCheckListBox->setChecked(0, true);
    actions[2]->trigger();
    EXPECT_EQ(entryItem(0)->curve(), TTextCurve::AlongBottom);
    EXPECT_EQ(entryItem(1)->curve(), TTextCurve::AlongBottom);
    // One undo takes back both entries, each to its own earlier way and not to a common one.
    form->UndoDesign(nullptr);
    EXPECT_EQ(entryItem(0)->curve(), TTextCurve::Straight);
    EXPECT_EQ(entryItem(1)->curve(), TTextCurve::AlongTop);
}

// Editing the text or font changes the size of the arc, so the box is measured again, but around
// the same middle and with the same curve.
TEST_F(CurveTest, ModifyFontAndDeleteKeepOrClearTheCurve)
{
    TItemLabel *item = insertText("Side A");
    item->move(180, 400);
    state(form).takeShown();
    curve(0, TTextCurve::AlongBottom);
    const QPointF middle = boxMiddle(item->geometry());

    // The answer to the text query that Modify opens.
    dialogs->answerQuery("Side A and B");
    form->ModifySpeedButtonClick(form->ModifySpeedButton);
    EXPECT_EQ(item->curve(), TTextCurve::AlongBottom);
    EXPECT_EQ(boxMiddle(item->geometry()), middle);
    EXPECT_EQ(item->geometry(), autoBox(item, middle));

    TFont bigger = item->itemFont();
    bigger.size = 16;
    dialogs->answerFont(bigger);
    form->FontSpeedButtonClick(form->FontSpeedButton);
    EXPECT_EQ(item->curve(), TTextCurve::AlongBottom);
    EXPECT_EQ(boxMiddle(item->geometry()), middle);
    EXPECT_EQ(item->geometry(), autoBox(item, middle));

    // A freed slot is straight again for the next item.
    dialogs->answerQuestion(MsgButton::Yes);
    form->DeleteSpeedButtonClick(form->DeleteSpeedButton);
    // The same object comes back for the new text, so whatever the deleted item had set must have
    // been cleared, the curve included.
    EXPECT_EQ(insertText("Next"), item);
    EXPECT_EQ(item->curve(), TTextCurve::Straight);
}

// Compares the curved item with the rules for dragging, then with a straight twin for resizing.
TEST_F(CurveTest, TheMoverRunsTheTextRoundTheCircleAndResizesAsOnAStraightItem)
{
    TItemLabel *item = insertText("Round and round");
    item->move(160, 20);
    state(form).takeShown();
    curve(0, TTextCurve::AlongTop);
    const QPointF middle = boxMiddle(item->geometry());

    // A drag moves the text's middle by the cursor's travel; the box follows the arc.
    mouse.press(item, {item->width() / 2, item->height() / 2});
    // Two moves with a new arc measured in between. The travel must still add up to (40 + 25, 0 +
    // 30) = (65, 30), with nothing lost to the changing box.
    mouse.moveBy({40, 0});
    mouse.moveBy({25, 30});
    mouse.release();
    const QPointF moved = middle + QPointF(65, 30);
    EXPECT_EQ(boxMiddle(item->geometry()), moved);
    EXPECT_EQ(item->geometry(), autoBox(item, moved));

    // A node resizes it as it resizes a straight auto-size item: to the box asked for.
    TItemLabel *straight = insertText("Round and round");
    // Gives the twin the same starting box, so that the same drag can be compared by its result.
    straight->setGeometry(item->geometry());
    state(form).takeShown();
    QRect resized[2];
    TItemLabel *items[] = {item, straight};
    for (int k = 0; k < 2; ++k) {
        // A click without travel first, which brings the mover to this item before its node is
        // taken.
        mouse.press(items[k], {2, 2});
        mouse.release();
        const QRect from = items[k]->geometry();
        mouse.press(state(form).Mover->node(4), {2, 2});
        // The target is worked out from the box as it stood before the node was pressed: 20 to the
        // right of and 15 below its bottom right corner.
        mouse.moveTo(onSurface(from.bottomRight() + QPoint(20, 15)));
        mouse.release();
        resized[k] = items[k]->geometry();
    }
    EXPECT_EQ(resized[0], resized[1]);
    // Resizing by hand must not switch off auto-size or straighten the text.
    EXPECT_TRUE(item->autoSize());
    EXPECT_EQ(item->curve(), TTextCurve::AlongTop);
}

// The first checked entry stays where it is and serves as the reference; the curved one moves to
// it and is then measured again for its new place on the circle.
TEST_F(CurveTest, AlignedWithStraightItemsByItsMiddle)
{
    TItemLabel *straight = insertText("Reference");
    straight->move(100, 200);
    TItemLabel *item = insertText("On the rim");
    item->move(300, 30);
    state(form).takeShown();
    curve(1, TTextCurve::AlongTop);
    // The helper above left only the second entry checked, and aligning needs both.
    form->TextCheckListBox->setChecked(0, true);
    form->TextCheckListBox->setChecked(1, true);

    form->HorizontalRadioGroup->setItemIndex(2); // Center
    // Boxes of odd and even width have middles half a pixel apart, so an exact match cannot be
    // asked for.
    EXPECT_NEAR(boxMiddle(item->geometry()).x(), boxMiddle(straight->geometry()).x(), 0.5);
    EXPECT_EQ(item->geometry(), autoBox(item, boxMiddle(item->geometry())));
    form->VerticalRadioGroup->setItemIndex(1); // Top
    const QRect box = item->geometry();
    // Moved to the reference's top, then measured again around its new middle:
    // the text at the top of the circle stands within its box's height of it.
    EXPECT_LE(std::abs(box.top() - straight->y()), box.height());
    EXPECT_EQ(box, autoBox(item, boxMiddle(box)));
}

// Saves one text on each arc and one straight, so that writing and reading are checked for every
// way a text can be laid.
TEST_F(CurveTest, SavedAndReopenedLaidAsItWas)
{
    TItemLabel *top = insertText("Live at the rim");
    top->move(150, 15);
    state(form).takeShown();
    curve(0, TTextCurve::AlongTop);
    TItemLabel *bottom = insertText("2024");
    // Auto-size is off here, so the box of 120 by 50 is the item's own and has to survive the file
    // as it is, unlike the measured box of the first text.
    bottom->setAutoSize(false);
    bottom->setGeometry(180, 380, 120, 50);
    state(form).takeShown();
    curve(1, TTextCurve::AlongBottom);
    insertText("Straight");
    const TDesign saved = form->CaptureDesign();
    saveAs(path("rim.lbl"));
    const QByteArray bytes = contents(path("rim.lbl"));
    // Three texts but two keys: a straight text writes none.
    EXPECT_EQ(bytes.count("curve="), 2);
    // Fixes the place of the key in the file, last in its section, and the value 1 for the top.
    EXPECT_TRUE(bytes.contains("fontstrikeout=0\ncurve=1\n[textline1]"));

    // No answer is queued, because the document was just saved and New has nothing to ask.
    form->NewSpeedButtonClick(form->NewSpeedButton);
    open(path("rim.lbl"));
    EXPECT_EQ(form->CaptureDesign().items, saved.items);
    EXPECT_FALSE(state(form).Modified);
}
