/*
 * Checks dragging and resizing of text items, first through the plain geometry rules of the nodes
 * and then through simulated mouse events on the real form. The fixture places one item at a known
 * spot and clears the tick, the current row and the Modified flag, so that what a test finds there
 * afterwards was caused by the mouse. A press makes the item the mover's target and frames it with
 * nodes; later moves act on the item or on a pressed node until the release. Positions are mostly
 * in Panel3's coordinates, while the mouse helper's moveTo takes global ones.
 */
#include "mover/mover.h"
#include "mover/noderules.h"
#include "support/formfixture.h"
#include "support/mouse.h"

#include <QApplication>
#include <QMouseEvent>

using namespace sleevo;
using namespace sleevo::test;


TEST(NodeRules, CornersOfA101WideElement)
{
    // Nodes run clockwise from the top left and sit 2 pixels before the point they mark: the right
    // ones at 101 - 2 = 99, the middle ones at 101 / 2 - 2 = 48, with the half pixel dropped.
    const QRect box(0, 0, 101, 40);
    const int xs[kNodeCount] = {-2, 48, 99, 99, 99, 48, -2, -2};
    const int ys[kNodeCount] = {-2, -2, -2, 18, 38, 38, 38, 18};
    for (int i = 0; i < kNodeCount; ++i)
        EXPECT_EQ(nodeCorner(i, box), QPoint(xs[i], ys[i])) << "node " << i;
}

TEST(NodeRules, FirstBrokenLimitHoldsTheCursor)
{
    // An edge may come no nearer than 10 pixels to the one opposite: the right edge stops at 110,
    // the left at 150, the bottom at 60 and the top at 80. Only one limit is applied per call, x
    // before y, so a corner past both needs a second call with the held point. No value means that
    // the point breaks no limit.
    const QRect box(100, 50, 60, 40); // right edge 160, bottom 90
    struct Case {
        const char *name;
        int node;
        QPoint p;
        std::optional<QPoint> held;
    } cases[] = {
        {"right edge past the left", 3, {105, 70}, QPoint(110, 70)},
        {"right edge at the limit", 3, {110, 70}, std::nullopt},
        {"left edge past the right", 7, {155, 70}, QPoint(150, 70)},
        {"bottom past the top", 5, {120, 52}, QPoint(120, 60)},
        {"top past the bottom", 1, {120, 85}, QPoint(120, 80)},
        {"top-left: x first", 0, {170, 100}, QPoint(150, 100)},
        {"top-left: then y", 0, {150, 100}, QPoint(150, 80)},
        {"within", 4, {200, 200}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nodeLimit(nodeEdges(c.node), c.p, box), c.held);
    }
    // The edges that the node does not hold stay put: from the top left 10 by 10 remains against
    // the corner at 160, 90, and from the bottom right the size is 300 - 100 by 95 - 50.
    EXPECT_EQ(nodeDragBox(nodeEdges(0), QPoint(150, 80), box), QRect(150, 80, 10, 10));
    EXPECT_EQ(nodeDragBox(nodeEdges(4), QPoint(300, 95), box), QRect(100, 50, 200, 45));
}

class MoverTest : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        form->show();
        item = insertText("Drag me");
        item->setGeometry(100, 60, 80, 30);
        form->TextCheckListBox->setChecked(0, false);
        form->TextCheckListBox->setItemIndex(-1);
        // Reset last, after the setup's own changes to the form.
        state(form).Modified = false;
        mouse.attach(*cursor);
    }
    QPoint onSurface(QPoint p) { return state(form).Panel3->mapToGlobal(p); }
    QRect nodeBox(int i) { return state(form).Mover->node(i)->geometry(); }

    TItemLabel *item = nullptr;
    Mouse mouse;
};

TEST_F(MoverTest, PressAndReleaseWithoutMovingFramesTheItemAndMakesItCurrent)
{
    mouse.press(item, {10, 10});
    EXPECT_EQ(cursor->captured, item);
    EXPECT_EQ(state(form).Mover->target(), item);
    for (int i = 0; i < kNodeCount; ++i) {
        EXPECT_FALSE(state(form).Mover->node(i)->isHidden());
        // The nodes are children of Panel3, as the item's geometry is measured there, so both use
        // the same coordinates.
        EXPECT_EQ(nodeBox(i), QRect(nodeCorner(i, item->geometry()), QSize(5, 5)));
        EXPECT_EQ(state(form).Mover->node(i)->parentWidget(), state(form).Panel3);
    }
    mouse.release();

    EXPECT_EQ(item->geometry(), QRect(100, 60, 80, 30));
    EXPECT_EQ(form->TextCheckListBox->itemIndex(), 0);
    EXPECT_TRUE(form->TextCheckListBox->checked(0));
    EXPECT_FALSE(state(form).Modified);
    EXPECT_EQ(cursor->captured, nullptr);
    EXPECT_FALSE(cursor->override.has_value());
}

TEST_F(MoverTest, DragMovesByTheCursorTravelWithNoLimitAtTheEdges)
{
    mouse.press(item, {10, 10});
    mouse.moveBy({-300, 500});
    EXPECT_EQ(item->pos(), QPoint(-200, 560));
    EXPECT_TRUE(state(form).Modified);
    EXPECT_EQ(cursor->override, Qt::SizeAllCursor);
    EXPECT_EQ(nodeBox(0).topLeft(), QPoint(-202, 558)) << "the nodes follow";

    state(form).Modified = false;
    // A move event with no travel still arrives, so this tells a real change from the mere arrival
    // of an event.
    mouse.moveBy({0, 0});
    EXPECT_FALSE(state(form).Modified) << "a move to the same place changes nothing";
    mouse.moveBy({7, -3});
    EXPECT_EQ(item->pos(), QPoint(-193, 557));
    EXPECT_TRUE(state(form).Modified);

    mouse.release();
    EXPECT_FALSE(cursor->override.has_value());
    EXPECT_TRUE(form->TextCheckListBox->checked(0)) << "the item moved with the cursor: a click";
}

TEST_F(MoverTest, ShiftResizesFromTheBottomRightAboveTwentyPixels)
{
    mouse.press(item, {10, 10});
    // Width and height are judged separately: 15 is refused and the width stays 80, while 40 is
    // taken.
    mouse.moveTo(item->mapToGlobal(QPoint(15, 40)), Qt::ShiftModifier);
    EXPECT_EQ(item->size(), QSize(80, 40)) << "15 wide is too narrow";
    EXPECT_TRUE(state(form).Modified);
    EXPECT_EQ(cursor->override, Qt::SizeFDiagCursor);

    mouse.moveTo(item->mapToGlobal(QPoint(21, 25)), Qt::ShiftModifier);
    EXPECT_EQ(item->size(), QSize(21, 25));
    EXPECT_EQ(item->pos(), QPoint(100, 60));

    // The box now covers 0 to 20 by 0 to 24 and the cursor is at 21, 25, just outside it.
    mouse.release(Qt::ShiftModifier);
    EXPECT_FALSE(form->TextCheckListBox->checked(0)) << "the release lies outside the box: no click";
}

TEST_F(MoverTest, ShiftPressedAndReleasedMidDragJumpsByTheWholeTravel)
{
    mouse.press(item, {10, 10});
    mouse.moveBy({5, 5});
    EXPECT_EQ(item->pos(), QPoint(105, 65));
    // The cursor is now at 40, 20 in the item: 40 becomes the width, but 20 is not above twenty,
    // so the height stays 30.
    mouse.moveBy({30, 10}, Qt::ShiftModifier);
    EXPECT_EQ(item->pos(), QPoint(105, 65));
    EXPECT_EQ(item->size(), QSize(40, 30)) << "the corner follows x; 20 high is too low";
    // Without Shift the item again keeps its grip of 10, 10 under the cursor, so the travel made
    // while resizing is caught up at once: 30 + 1 across and 10 + 1 down.
    mouse.moveBy({1, 1});
    EXPECT_EQ(item->pos(), QPoint(105 + 31, 65 + 11));
    mouse.release();
}

TEST_F(MoverTest, RightButtonDragsButNeverClicks)
{
    mouse.press(item, {10, 10}, Qt::RightButton);
    mouse.moveBy({4, 0});
    mouse.release();
    EXPECT_EQ(item->x(), 104);
    EXPECT_FALSE(form->TextCheckListBox->checked(0));
    EXPECT_EQ(form->TextCheckListBox->itemIndex(), -1);
}

TEST_F(MoverTest, RightEdgeNodeStopsTenPixelsFromTheLeft)
{
    mouse.press(item, {10, 10});
    mouse.release();
    TPanel *node3 = state(form).Mover->node(3);
    EXPECT_EQ(node3->cursor().shape(), Qt::SizeHorCursor);

    // The left edge is at 100, so 105 is too near and the cursor is put back to 110, which leaves
    // a width of 10.
    mouse.press(node3, {2, 2});
    mouse.moveTo(onSurface({105, 75}));
    EXPECT_EQ(state(form).Panel3->mapFromGlobal(cursor->position), QPoint(110, 75)) << "warped back";
    EXPECT_EQ(item->geometry(), QRect(100, 60, 10, 30));
    EXPECT_EQ(cursor->override, Qt::SizeFDiagCursor);
    EXPECT_TRUE(state(form).Modified);
    mouse.release();
    EXPECT_FALSE(cursor->override.has_value());
    EXPECT_EQ(node3->cursor().shape(), Qt::SizeHorCursor);
}

TEST_F(MoverTest, TopLeftNodePastBothLimitsEndsTenByTenAtTheOldCorner)
{
    mouse.press(item, {10, 10});
    mouse.release();
    mouse.press(state(form).Mover->node(0), {2, 2});
    mouse.moveEvents = 0;
    // The item's right edge is at 180 and its bottom at 90, so the limits are 170 and 80. A held
    // step corrects the cursor and leaves the item as it was, hence the second move at the
    // corrected position.
    mouse.moveTo(onSurface({300, 300}));
    EXPECT_EQ(item->geometry(), QRect(100, 60, 80, 30)) << "held at the x limit first";
    mouse.moveTo(cursor->position);
    EXPECT_EQ(item->geometry(), QRect(170, 80, 10, 10));
    EXPECT_EQ(item->geometry().bottomRight(), QPoint(179, 89));
    mouse.release();
}

TEST_F(MoverTest, HidingTheNodesKeepsTheTarget)
{
    mouse.press(item, {10, 10});
    mouse.release();
    // Set away from 0 so that the click's reset of the group can be seen.
    form->HorizontalRadioGroup->setItemIndex(2);
    form->FormClick(form->Panel1);
    for (int i = 0; i < kNodeCount; ++i)
        EXPECT_TRUE(state(form).Mover->node(i)->isHidden());
    EXPECT_EQ(state(form).Mover->target(), item);
    EXPECT_EQ(form->HorizontalRadioGroup->itemIndex(), 0);

    // A node drag needs only the target: the hidden nodes still obey it.
    TItemLabel *other = insertText("Other");
    mouse.press(other, {2, 2});
    mouse.release();
    EXPECT_EQ(state(form).Mover->target(), other);
}

TEST_F(MoverTest, ItemsAreRegisteredAfterThePictureAndTheirOwnHandlersReplaced)
{
    EXPECT_TRUE(state(form).Mover->active());
    // Free slots have the mouse handlers too, whereas the click handler is found only on a slot in
    // use.
    for (TItemLabel *slot : state(form).ItemSlots) {
        EXPECT_TRUE(slot->OnMouseDown);
        EXPECT_TRUE(slot->OnMouseUp);
    }
    EXPECT_FALSE(state(form).ItemSlots[5]->OnClick) << "a free slot has no click handler";
    EXPECT_TRUE(item->OnClick);
}
