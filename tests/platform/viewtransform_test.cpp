// The view's transform and its zoom arithmetic, without a window.

#include "platform/viewtransform.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sleevo;

// Each edge is scaled and rounded by itself, and the size follows from the edges. At a third, a
// box from 1 to 3 has edges 0.33 and 1, drawn at 0 and 1, so it is 1 wide.
TEST(ViewTransform, BoxesScaleEdgeByEdgeAndMeetWhereTheyMeetInTheDesign)
{
    struct Case {
        double scale;
        QRect design, view;
    } cases[] = {
        {1, {10, 20, 5, 3}, {10, 20, 5, 3}},
        {4, {10, 20, 5, 3}, {40, 80, 20, 12}},
        {0.25, {10, 20, 6, 3}, {3, 5, 1, 1}}, // 2.5 → 3, 5 → 5, 4 → 4, 5.75 → 6
        {1.0 / 3, {1, 0, 2, 9}, {0, 0, 1, 3}},
        {8, {-3, -1, 1, 1}, {-24, -8, 8, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scale);
        const TViewTransform t{c.scale, {}};
        EXPECT_EQ(t.toView(c.design), c.view);
        // The next box to the right starts where this one ends.
        const QRect next(c.design.topRight() + QPoint(1, 0), QSize(7, 3));
        // QRect's right() is the last pixel inside the box, hence the 1 added here. Rounding a
        // scaled width instead of the shared edge could leave a gap or an overlap between
        // neighbours.
        EXPECT_EQ(t.toView(next).left(), t.toView(c.design).right() + 1);
    }
}

TEST(ViewTransform, ViewPixelsGoBackToTheDesignPixelTheyLieIn)
{
    const TViewTransform at400{4, {}};
    // Division rounds down, also below zero: at 400 %, 103 / 4 = 25.75 lies in pixel 25 and -101 /
    // 4 = -25.25 in pixel -26. Cutting off the fraction would give -25.
    for (int v = 100; v < 104; ++v)
        EXPECT_EQ(at400.toDesign(QPoint(v, -1 - v)), QPoint(25, -26)) << v;
    EXPECT_EQ(at400.toDesign(QPoint(140, 0)) - at400.toDesign(QPoint(100, 0)), QPoint(10, 0))
        << "40 screen pixels are 10 design pixels";
    const TViewTransform at100{1, {}};
    EXPECT_EQ(at100.toDesign(QPoint(-7, 13)), QPoint(-7, 13));
    // A zoom of 100 % or more loses no design pixel on the way there and back.
    for (double scale : {1.0, 1.25, 3.0, 8.0}) {
        const TViewTransform t{scale, {}};
        const QRect box(-13, 40, 57, 9);
        // At 125 % the left edge -13 scales to -16.25 and is drawn at -16; going back, -16 / 1.25
        // = -12.8 lies in pixel -13 again.
        EXPECT_EQ(t.toDesign(t.toView(box)), box) << scale;
    }
}

TEST(ViewZoom, StepsClampAndSnapToTheNeighbouringStep)
{
    struct Case {
        const char *name;
        double zoom;
        int steps;
        double to;
    } cases[] = {
        {"in from 100 %", 1, 1, 1.25},
        {"out from 100 %", 1, -1, 2.0 / 3},
        {"three in", 1, 3, 2},
        {"in at 800 % stays", 8, 1, 8},
        {"out at 25 % stays", 0.25, -1, 0.25},
        {"in from a fitted zoom", 0.9, 1, 1},
        {"out from a fitted zoom", 0.9, -1, 2.0 / 3},
        {"from a step a hair off", 2.0 / 3 + 1e-12, 1, 1},
        {"above the range", 20, -1, 6},
        {"below the range", 0.1, 1, 1.0 / 3},
        {"many out", 8, -40, 0.25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A zoom outside the range is brought to its end before stepping, so 20 counts as 8 and
        // one step out gives 6. A zoom between two steps goes to the nearest one in the direction
        // asked: 0.9 goes in to 1 and out to 2/3.
        EXPECT_DOUBLE_EQ(viewZoomStep(c.zoom, c.steps), c.to);
    }
    EXPECT_EQ(clampViewZoom(0.01), 0.25);
    EXPECT_EQ(clampViewZoom(100), 8);
    EXPECT_EQ(clampViewZoom(1.7), 1.7);
}

// The margin is taken from both sides of the room: 544 - 16 = 528 across and 494 - 16 = 478 down.
// The smaller of the two ratios to the label wins, then the range limits it: for a 20 pixel label
// 478 / 20 = 23.9 becomes 8.
TEST(ViewZoom, FitTakesTheTighterSideWithItsMarginWithinTheRange)
{
    struct Case {
        const char *name;
        QSize label, room;
        int margin;
        double zoom;
    } cases[] = {
        {"a disc in the window's workspace", {453, 453}, {544, 494}, 8, 478.0 / 453},
        {"a wide cover, across is tighter", {1032, 692}, {544, 494}, 8, 528.0 / 1032},
        {"a tall one, down is tighter", {300, 900}, {544, 494}, 8, 478.0 / 900},
        {"no smaller than 25 %", {5000, 5000}, {544, 494}, 8, 0.25},
        {"no larger than 800 %", {20, 20}, {544, 494}, 8, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const double zoom = fitViewZoom(c.label, c.room, c.margin);
        EXPECT_DOUBLE_EQ(zoom, c.zoom);
        // A zoom held at a limit need not fit: 5000 pixels at 25 % are still 1250, more than the
        // 528 available.
        if (zoom > 0.25 && zoom < 8) {
            const QSize shown = TViewTransform{zoom, {}}.toView(QRect(QPoint(0, 0), c.label)).size();
            EXPECT_LE(shown.width(), c.room.width() - 2 * c.margin);
            EXPECT_LE(shown.height(), c.room.height() - 2 * c.margin);
        }
    }
}

TEST(ViewZoom, AboutAPointTheDesignPointUnderItStays)
{
    struct Case {
        double pos, at, zoom, newZoom;
    } cases[] = {{10, 110, 1, 2}, {-300, 40, 4, 8}, {46, 272, 1, 0.25}, {0, 0, 1, 8}, {-1000, 500, 8, 1.0 / 3}};
    for (const Case &c : cases) {
        // The design coordinate under the point before the zoom; the new position must leave the
        // same one there. With 10, 110 and zoom 1 it is 100, which at zoom 2 lies 200 from the
        // view's start, so the start moves to 110 - 200 = -90.
        const double design = (c.at - c.pos) / c.zoom;
        const double pos = posAbout(c.pos, c.at, c.zoom, c.newZoom);
        EXPECT_NEAR((c.at - pos) / c.newZoom, design, 1e-9);
    }
    EXPECT_DOUBLE_EQ(posAbout(10, 110, 1, 2), -90);
}

TEST(WorkspaceScroll, AViewThatFitsIsCentredAndALongerOneScrollsWithinItsMargins)
{
    // A view that fits: centred in the whole workspace, as the surface always was.
    const TScrollAxis fits = scrollAxis(546, 1, 544, 453, 8, -500);
    EXPECT_FALSE(fits.scrolls);
    // Half of 546 - 453 is 46.5, taken as 46; the wanted position of -500 has no effect while the
    // view fits.
    EXPECT_EQ(fits.pos, 46);

    struct Case {
        const char *name;
        double wanted;
        int value;
    } cases[] = {
        {"at its start", 9, 0},
        {"past its start", 300, 0},
        {"in the middle", -1000, 1009},
        {"past its end", -9999, 3624 + 16 - 544},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The bar's value is the distance scrolled from the start position 1 + 8 = 9, so a wanted
        // position of -1000 gives 1009. It is kept from 0 to 3624 + 16 - 544 = 3096.
        const TScrollAxis a = scrollAxis(546, 1, 544, 3624, 8, c.wanted);
        EXPECT_TRUE(a.scrolls);
        EXPECT_EQ(a.maximum, 3624 + 16 - 544);
        EXPECT_EQ(a.page, 544);
        EXPECT_EQ(a.value, c.value);
        EXPECT_EQ(a.pos, scrollAxisPos(1, 8, a.value));
    }
    // Scrolled to either end, the view's edge shows with the margin beside it.
    const TScrollAxis end = scrollAxis(546, 1, 544, 3624, 8, -9999);
    EXPECT_EQ(end.pos + 3624 + 8, 1 + 544);
    EXPECT_EQ(scrollAxis(546, 1, 544, 3624, 8, 9999).pos, 1 + 8);
}

TEST(WorkspaceScroll, OneBarTakesRoomThatMayCallForTheOther)
{
    struct Case {
        const char *name;
        QSize view;
        bool horizontal, vertical;
    } cases[] = {
        {"fits", {544, 494}, false, false},
        {"wider only", {545, 400}, true, false},
        {"wider, and so too tall for what is left", {545, 490}, true, true},
        {"taller, and so too wide for what is left", {540, 495}, true, true},
        {"taller only", {500, 495}, false, true},
        {"both", {3624, 3624}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A bar takes 15 from the other direction. A view 545 wide needs the horizontal bar, which
        // leaves 494 - 15 = 479 down: 400 still fits, 490 does not and brings the second bar.
        const TScrollBars bars = scrollBarsFor(c.view, {544, 494}, 15);
        EXPECT_EQ(bars.horizontal, c.horizontal);
        EXPECT_EQ(bars.vertical, c.vertical);
    }
}
