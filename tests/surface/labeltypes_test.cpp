/*
 * Checks how a label type and a resolution become pixels, and what a type answers about itself:
 * whether it is mini, whether it is a case and where it folds. The expected sizes are written out
 * for several resolutions instead of being computed, so a change from truncating to rounding shows
 * up. Values outside the known types are passed in as well and must act as the 120 mm disc.
 */
#include "document/labeltypes.h"

#include "document/labelgeometry.h"

#include "support/printers.h"

#include <gtest/gtest.h>

using namespace sleevo;

TEST(LabelTypes, PixelSizesTruncateAtEveryResolution)
{
    struct Case {
        int ppi, standard, standardHole, mini, miniHole;
    } cases[] = {
        {96, 453, 56, 302, 83},
        {120, 566, 70, 377, 103}, // 566.9: truncated, not rounded
        {144, 680, 85, 453, 124},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ppi);
        // 120 mm at 96 ppi is 453.54 pixels and must give 453; rounding would give 454.
        EXPECT_EQ(pixelsFromHundredthsMm(c.ppi, kStandardSize), c.standard);
        EXPECT_EQ(pixelsFromHundredthsMm(c.ppi, kStandardHoleSize), c.standardHole);
        EXPECT_EQ(pixelsFromHundredthsMm(c.ppi, kMiniSize), c.mini);
        EXPECT_EQ(pixelsFromHundredthsMm(c.ppi, kMiniHoleSize), c.miniHole);
    }
}

TEST(LabelTypes, SizeClassAndShapeOfEveryValue)
{
    EXPECT_FALSE(isMiniType(ltStandard));
    EXPECT_FALSE(isMiniType(ltJewelCase));
    EXPECT_TRUE(isMiniType(ltMiniDisk));
    EXPECT_TRUE(isMiniType(ltMiniCase));
    EXPECT_FALSE(isMiniType(8)); // any other value: the 120 mm disc
    EXPECT_FALSE(isCaseType(ltStandard));
    EXPECT_TRUE(isCaseType(ltJewelCase));
    EXPECT_FALSE(isCaseType(ltMiniDisk));
    EXPECT_TRUE(isCaseType(ltMiniCase));
    EXPECT_FALSE(isCaseType(-1));
    EXPECT_FALSE(isCaseType(8));
    for (int cover : {ltBackCard, ltBooklet, ltDvdCase, ltSlimDvdCase}) {
        SCOPED_TRACE(cover);
        EXPECT_TRUE(isCaseType(cover)); // a rectangle without a hole
        EXPECT_FALSE(isMiniType(cover));
        EXPECT_FALSE(labelGeometry(cover, 96).hasHole);
    }
}

// The covers' pixel sizes follow the one rule on each axis, and their folds the
// same rule from the left edge.
TEST(LabelTypes, CoversAtEveryResolution)
{
    struct Case {
        int type, ppi, w, h;
        std::vector<int> folds;
    } cases[] = {
        {ltBackCard, 96, 570, 445, {24, 546}},
        {ltBackCard, 120, 713, 557, {30, 682}},
        {ltBackCard, 144, 856, 668, {36, 819}},
        {ltBackCard, 192, 1141, 891, {49, 1092}},
        {ltBooklet, 96, 907, 453, {453}},
        {ltBooklet, 120, 1133, 566, {566}},
        {ltBooklet, 144, 1360, 680, {680}},
        {ltBooklet, 192, 1814, 907, {907}},
        {ltDvdCase, 96, 1031, 691, {489, 542}},
        {ltDvdCase, 120, 1289, 864, {611, 677}},
        {ltDvdCase, 144, 1547, 1037, {734, 813}},
        {ltDvdCase, 192, 2063, 1383, {978, 1084}},
        {ltSlimDvdCase, 96, 1005, 691, {489, 515}},
        {ltSlimDvdCase, 120, 1256, 864, {611, 644}},
        {ltSlimDvdCase, 144, 1508, 1037, {734, 773}},
        {ltSlimDvdCase, 192, 2010, 1383, {978, 1031}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.ppi);
        const TLabelGeometry g = labelGeometry(c.type, c.ppi);
        EXPECT_EQ(g.size, QSize(c.w, c.h));
        EXPECT_EQ(g.region, QRegion(0, 0, c.w, c.h));
        EXPECT_EQ(g.outline.box, QRect(0, 0, c.w, c.h));
        EXPECT_EQ(g.outline.kind, ShapeKind::Rectangle);
        // Each fold is truncated from the left edge, not from its neighbour, so the outer strips
        // can differ by a pixel: the back card at 120 ppi has 30 pixels before the first fold and
        // 713 - 682 = 31 after the second.
        EXPECT_EQ(foldPixels(c.type, c.ppi), c.folds);
    }
    // The discs and inserts fold nowhere; a value outside the table is the disc.
    for (int type : {int(ltStandard), int(ltJewelCase), int(ltMiniDisk), int(ltMiniCase), 8, -1})
        EXPECT_TRUE(foldPixels(type, 96).empty());
    // These sizes are in millimetres and do not depend on the resolution: 273 mm at 96 ppi is
    // 1031.8 pixels, truncated to the 1031 in the table above.
    EXPECT_EQ(labelSizeMm(ltDvdCase), QSizeF(273, 183));
    EXPECT_EQ(labelSizeMm(ltSlimDvdCase), QSizeF(266, 183));
    EXPECT_EQ(labelSizeMm(8), QSizeF(120, 120));
}
