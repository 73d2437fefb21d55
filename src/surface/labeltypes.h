#pragma once

#include <cstdint>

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

// Types 1 and 3 are square case inserts; every other value is a disc.
constexpr bool isCaseType(int type)
{
    return type == ltJewelCase || type == ltMiniCase;
}

// Types 2 and 3 use the 80 mm sizes; every other value the 120 mm ones.
constexpr bool isMiniType(int type)
{
    return type == ltMiniDisk || type == ltMiniCase;
}

} // namespace sleevo
