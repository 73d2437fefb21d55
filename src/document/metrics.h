#pragma once

#include <cstdint>
#include <cstdlib>

namespace sleevo {

// a × b ÷ c in 64 bits, rounded to the nearest integer (halves away from zero);
// the scaling rule of layouts and font heights.
inline int mulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const std::int64_t q = (std::llabs(p) + std::llabs(c) / 2) / std::llabs(c);
    return static_cast<int>(((p < 0) != (c < 0)) ? -q : q);
}

// Height in pixels of a font of the given whole points at ppi (the em height:
// 8 points at 96 pixels per inch is 11 pixels).
inline int fontPixelHeight(int points, int ppi)
{
    return mulDiv(points, ppi, 72);
}

// Text height of the window font at ppi: 13 pixels at 96. The window's layout
// tables are scaled by it when the screen is not at 96 pixels per inch.
inline int windowTextHeight(int ppi)
{
    return mulDiv(13, ppi, 96);
}

// A length of the window's layout tables (given at 96 pixels per inch) at ppi.
inline int scaledDesignPixels(int designPixels, int ppi)
{
    return mulDiv(designPixels, windowTextHeight(ppi), 13);
}

} // namespace sleevo
