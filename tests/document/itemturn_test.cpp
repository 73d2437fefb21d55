// Items turned by quarter turns: the frame laid onto the box at each turn, the
// box turned about its centre, and the item edits that measure and turn it.

#include "document/curvedtext.h"
#include "document/fonts.h"
#include "document/itemedits.h"
#include "document/itemturn.h"

#include <gtest/gtest.h>

namespace sleevo::test {

namespace {

TDesignItem autoSizeItem(const QString &text, QPoint at)
{
    TDesignItem item;
    item.text = text;
    item.font.name = QStringLiteral("DejaVu Sans");
    item.font.size = 12;
    item.box = QRect(at, itemTextSize(text, item.font, 96));
    return item;
}

} // namespace

TEST(ItemTurn, ThePlacementLaysTheStraightFrameOntoTheBoxAtEachTurn)
{
    struct Case {
        const char *name;
        TItemTurn turn;
        QRect box;
        QPoint start;      // where the line begins: the frame's top-left corner
        QPointF reading;   // the way the line runs
        QPointF upward;    // the way the letters' tops face
    } const cases[] = {
        {"straight", TItemTurn::None, QRect(10, 20, 100, 30), QPoint(10, 20), {1, 0}, {0, -1}},
        {"left: bottom to top", TItemTurn::Left, QRect(10, 20, 30, 100), QPoint(10, 120), {0, -1}, {-1, 0}},
        {"upside down", TItemTurn::Half, QRect(-5, 7, 100, 31), QPoint(95, 38), {-1, 0}, {0, 1}},
        {"right: top to bottom", TItemTurn::Right, QRect(10, 20, 31, 100), QPoint(41, 20), {0, 1}, {1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QTransform t = turnPlacement(c.box, c.turn);
        const QSize frame = turnedSize(c.box.size(), c.turn);
        EXPECT_EQ(t.mapRect(QRectF(QPointF(0, 0), QSizeF(frame))), QRectF(c.box)) << "whole pixels onto the box";
        EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(c.start));
        EXPECT_EQ(t.map(QPointF(1, 0)) - t.map(QPointF(0, 0)), c.reading);
        EXPECT_EQ(t.map(QPointF(0, -1)) - t.map(QPointF(0, 0)), c.upward);
    }
}

TEST(ItemTurn, ABoxTurnsAboutItsCentreAndBackToItself)
{
    const QRect boxes[] = {QRect(100, 50, 40, 14), QRect(100, 50, 13, 40), QRect(-20, 5, 21, 21),
                           QRect(0, 0, 1, 100)};
    const TItemTurn turns[] = {TItemTurn::None, TItemTurn::Left, TItemTurn::Half, TItemTurn::Right};
    for (const QRect &box : boxes) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())
                         .toStdString());
        const QRect left = turnedBox(box, TItemTurn::None, TItemTurn::Left);
        EXPECT_EQ(left.size(), box.size().transposed());
        const QPointF moved = boxMiddle(left) - boxMiddle(box);
        EXPECT_LE(std::abs(moved.x()), 0.5);
        EXPECT_LE(std::abs(moved.y()), 0.5);
        EXPECT_EQ(turnedBox(box, TItemTurn::None, TItemTurn::Half), box);
        // Quarter turns in a row, either way, come back to the box it was.
        for (TItemTurn by : {TItemTurn::Left, TItemTurn::Right}) {
            QRect b = box;
            TItemTurn turn = TItemTurn::None;
            for (int k = 0; k < 4; ++k) {
                const TItemTurn next = turnedBy(turn, by);
                b = turnedBox(b, turn, next);
                turn = next;
                EXPECT_EQ(b, turnedBox(box, TItemTurn::None, turn)) << k;
            }
            EXPECT_EQ(turn, TItemTurn::None);
            EXPECT_EQ(b, box);
        }
        for (TItemTurn from : turns)
            for (TItemTurn to : turns)
                EXPECT_EQ(turnedBox(turnedBox(box, from, to), to, from), box);
    }
}

// Auto-size measures the box the turned text covers, from the box's corner as a
// straight item is measured; a box the user gave is kept.
TEST(ItemTurn, AutoSizeMeasuresTheCoveredBox)
{
    const TItemFrame frame = itemFrame(0, 96);
    const QSize longer = itemTextSize("Side A and side B", autoSizeItem("", {}).font, 96);
    struct Case {
        const char *name;
        TItemTurn turn;
        QSize measured; // after Modify
    } const cases[] = {
        {"straight", TItemTurn::None, longer},
        {"left", TItemTurn::Left, longer.transposed()},
        {"upside down", TItemTurn::Half, longer},
        {"right", TItemTurn::Right, longer.transposed()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TDesignItem item = autoSizeItem("Side A", QPoint(200, 100));
        const QRect straight = item.box;
        setItemTurn(item, c.turn, frame);
        EXPECT_EQ(item.turn, c.turn);
        EXPECT_EQ(item.box, turnedBox(straight, TItemTurn::None, c.turn));
        const QPoint corner = item.box.topLeft();
        setItemText(item, "Side A and side B", frame);
        EXPECT_EQ(item.box, QRect(corner, c.measured));
        EXPECT_EQ(item.box, measuredItemBox(item.text, item.font, 96, TTextCurve::Straight, frame.centre,
                                            QRect(corner, QSize(1, 1)), c.turn));

        // Off auto-size, a font keeps the box.
        setItemAutoSize(item, false, frame);
        const QRect kept = item.box;
        TFont bigger = item.font;
        bigger.size = 20;
        setItemFont(item, bigger, frame);
        EXPECT_EQ(item.box, kept);
    }
}

// A text along the rim is never turned: a curve replaces the turn, and a turn
// lays a curved text straight first.
TEST(ItemTurn, ACurveReplacesTheTurnAndATurnTheCurve)
{
    const TItemFrame frame = itemFrame(0, 96);
    TDesignItem item = autoSizeItem("Spine", QPoint(180, 20));
    const QRect straight = item.box;
    setItemTurn(item, TItemTurn::Left, frame);
    const QRect turned = item.box;
    setItemTurn(item, TItemTurn::Half, frame);
    EXPECT_EQ(item.box, straight) << "turned on, not measured anew";

    setItemTurn(item, TItemTurn::Left, frame);
    setItemCurve(item, TTextCurve::AlongTop, frame);
    EXPECT_EQ(item.turn, TItemTurn::None);
    EXPECT_EQ(item.curve, TTextCurve::AlongTop);
    EXPECT_EQ(item.box, arcTextBox(item.text, toQFont(item.font, 96), TTextCurve::AlongTop, frame.centre, straight))
        << "laid round the straight box's middle";
    EXPECT_NE(turned, straight);

    const QRect arc = item.box;
    setItemTurn(item, TItemTurn::Right, frame);
    EXPECT_EQ(item.curve, TTextCurve::Straight);
    EXPECT_EQ(item.turn, TItemTurn::Right);
    const QRect laidStraight(arc.topLeft(), straight.size());
    EXPECT_EQ(item.box, turnedBox(laidStraight, TItemTurn::None, TItemTurn::Right));

    // "Straight" on a turned text leaves the turn: it is the rim's choice.
    setItemCurve(item, TTextCurve::Straight, frame);
    EXPECT_EQ(item.turn, TItemTurn::Right);

    // A line keeps its box's sides, turned.
    TDesignItem line;
    line.text = LineText();
    line.autoSize = false;
    line.box = QRect(176, 300, 100, 26);
    setItemTurn(line, TItemTurn::Right, frame);
    EXPECT_EQ(line.box, QRect(213, 263, 26, 100));
}

} // namespace sleevo::test
