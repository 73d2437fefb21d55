#include "document/labeltypes.h"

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
    EXPECT_FALSE(isMiniType(7)); // any other value: the 120 mm disc
    EXPECT_FALSE(isCaseType(ltStandard));
    EXPECT_TRUE(isCaseType(ltJewelCase));
    EXPECT_FALSE(isCaseType(ltMiniDisk));
    EXPECT_TRUE(isCaseType(ltMiniCase));
    EXPECT_FALSE(isCaseType(-1));
}
