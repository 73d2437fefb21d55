#pragma once

#include <cstdint>
#include <iterator>

namespace sleevo {

// The label type is the Type group's selected index and the label file's "type".
enum LabelType : int {
    ltStandard = 0,
    ltJewelCase = 1,
    ltMiniDisk = 2,
    ltMiniCase = 3,
    ltBackCard = 4,
    ltBooklet = 5,
    ltDvdCase = 6,
    ltSlimDvdCase = 7,
};

// Sizes in hundredths of a millimetre.
constexpr std::int32_t kStandardSize = 12000;
constexpr std::int32_t kStandardHoleSize = 1500;
constexpr std::int32_t kMiniSize = 8000;
constexpr std::int32_t kMiniHoleSize = 2200;

// pixels = (ppi × size) ÷ 2540 in 32-bit arithmetic, the product first, truncating.
constexpr std::int32_t pixelsFromHundredthsMm(std::int32_t ppi, std::int32_t hundredths)
{
    return (ppi * hundredths) / 2540;
}

// Where a cover folds, hundredths of a millimetre from its left edge as printed.
inline constexpr int kMaxFolds = 2;
struct Folds {
    std::int32_t at[kMaxFolds] = {};
    int count = 0;
};

// A band of a cover across its height: from its left to its right edge,
// hundredths of a millimetre from the cover's left edge.
struct Band {
    std::int32_t left = 0, right = 0;
    bool empty() const { return right <= left; }
};

// A spine: its band, and how its text turns to read along it (degrees turned
// left: 90 reads from bottom to top, 270 from top to bottom).
struct Spine {
    Band band;
    int angle = 0;
};
inline constexpr int kMaxSpines = 2;

// One row per label type, in the order of the file's "type" values: the Type
// group's entries, the surface and hole sizes, the folds and the printed size
// all come from here.
struct LabelTypeInfo {
    const char16_t *caption;
    std::int32_t width;    // as printed, hundredths of a millimetre
    std::int32_t height;
    std::int32_t holeSize; // 0 for the rectangles: case inserts and covers
    Folds folds;
    Band tracks;                // where a track list goes; empty: the whole label
    Spine spines[kMaxSpines];   // where a track list's album goes turned
};
inline constexpr LabelTypeInfo kLabelTypes[] = {
    {u"Standard", kStandardSize, kStandardSize, kStandardHoleSize, {}, {}, {}},
    {u"Jewel Case", kStandardSize, kStandardSize, 0, {}, {}, {}},
    {u"Mini Disk", kMiniSize, kMiniSize, kMiniHoleSize, {}, {}, {}},
    {u"Mini Case", kMiniSize, kMiniSize, 0, {}, {}, {}},
    // The covers, landscape as printed, at the sizes case makers' templates agree
    // on: the back card's spines 6.5 mm wide, the booklet's two 120 mm pages (the
    // right one the front), a DVD case's back, spine and front.
    // A track list takes the back card's centre panel with the album on both
    // spines (reading up the left, down the right, as on a shelf), the booklet's
    // left page, a DVD case's back with the album down its spine.
    {u"Back Card", 15100, 11800, 0, {{650, 14450}, 2}, {650, 14450}, {{{0, 650}, 90}, {{14450, 15100}, 270}}},
    {u"Booklet", 24000, 12000, 0, {{12000}, 1}, {0, 12000}, {}},
    {u"DVD Case", 27300, 18300, 0, {{12950, 14350}, 2}, {0, 12950}, {{{12950, 14350}, 270}}},
    {u"Slim DVD Case", 26600, 18300, 0, {{12950, 13650}, 2}, {0, 12950}, {{{12950, 13650}, 270}}},
};
inline constexpr int kLabelTypeCount = int(std::size(kLabelTypes));
// The Type group's radio buttons take the first four types; the covers are
// chosen apart from them.
inline constexpr int kRadioTypeCount = 4;

// A value outside the table (a label file may hold any) is the 120 mm disc.
constexpr const LabelTypeInfo &labelTypeInfo(int type)
{
    return type >= 0 && type < kLabelTypeCount ? kLabelTypes[type] : kLabelTypes[ltStandard];
}

// The rectangles (case inserts and covers) have no hole; every other value is a disc.
constexpr bool isCaseType(int type)
{
    return labelTypeInfo(type).holeSize == 0;
}

// Types 2 and 3 use the 80 mm sizes; every other value the 120 mm ones.
constexpr bool isMiniType(int type)
{
    return labelTypeInfo(type).width == kMiniSize;
}

} // namespace sleevo
