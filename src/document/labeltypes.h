#pragma once

#include <cstdint>
#include <iterator>

namespace sleevo {

// The label type is the Type group's selected index and the label file's "type".
enum LabelType : int { ltStandard = 0, ltJewelCase = 1, ltMiniDisk = 2, ltMiniCase = 3 };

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

// One row per label type, in the Type group's order: the group's entries, the
// surface and hole sizes and the printed size all come from here.
struct LabelTypeInfo {
    const char16_t *caption;
    std::int32_t size;     // side of the label, hundredths of a millimetre
    std::int32_t holeSize; // 0 for the square case inserts
};
inline constexpr LabelTypeInfo kLabelTypes[] = {
    {u"Standard", kStandardSize, kStandardHoleSize},
    {u"Jewel Case", kStandardSize, 0},
    {u"Mini Disk", kMiniSize, kMiniHoleSize},
    {u"Mini Case", kMiniSize, 0},
};
inline constexpr int kLabelTypeCount = int(std::size(kLabelTypes));

// A value outside the table (a label file may hold any) is the 120 mm disc.
constexpr const LabelTypeInfo &labelTypeInfo(int type)
{
    return type >= 0 && type < kLabelTypeCount ? kLabelTypes[type] : kLabelTypes[ltStandard];
}

// Types 1 and 3 are square case inserts; every other value is a disc.
constexpr bool isCaseType(int type)
{
    return labelTypeInfo(type).holeSize == 0;
}

// Types 2 and 3 use the 80 mm sizes; every other value the 120 mm ones.
constexpr bool isMiniType(int type)
{
    return labelTypeInfo(type).size == kMiniSize;
}

} // namespace sleevo
