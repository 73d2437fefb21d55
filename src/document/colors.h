#pragma once

#include <QColor>
#include <cstdint>

class QPalette;

namespace sleevo {

// A colour as the program stores it: 0x00BBGGRR for an explicit colour, or
// 0xFF000000 plus a system colour index, resolved to the palette when drawn.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x00000000;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);   // -16777208
constexpr TColor clAppWorkSpace = static_cast<TColor>(0xFF00000C);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);

constexpr bool isSystemColor(TColor c)
{
    return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u;
}

// The colour to draw with; system colours come from the application's palette.
QColor toQColor(TColor color);
QColor toQColor(TColor color, const QPalette &palette);

// An explicit colour code for a drawn colour (alpha dropped).
TColor fromQColor(const QColor &color);

} // namespace sleevo
