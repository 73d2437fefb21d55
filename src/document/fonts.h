#pragma once

#include "document/colors.h"

#include <QFont>
#include <QString>

namespace sleevo {

enum TFontStyle : int { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font as the program keeps it: the face name as chosen (also where the system
// draws it with a substitute), whole points, a style set, a colour and a character set.
struct TFont {
    QString name = QStringLiteral("Tahoma");
    int size = 8;
    int style = 0; // TFontStyle bits
    TColor color = clWindowText;
    int charset = 1; // the system's default character set

    bool has(TFontStyle s) const { return (style & s) != 0; }
    void set(TFontStyle s, bool on) { style = on ? (style | s) : (style & ~s); }
    bool operator==(const TFont &o) const
    {
        return name == o.name && size == o.size && style == o.style && color == o.color
            && charset == o.charset;
    }
    bool operator!=(const TFont &o) const { return !(*this == o); }
};

// The window's font: "Tahoma", 8 points, no style, in the window-text colour.
inline TFont windowFont()
{
    return TFont{};
}

// The font to draw with at ppi: its pixel height is the em height of Windows fonts
// (8 points at 96 pixels per inch is 11 pixels), the same on screen and in output.
QFont toQFont(const TFont &font, int ppi);

// Where Tahoma is not installed, a face of its widths stands in for it (Liberation
// Sans is within a pixel or two), rather than the wider one the system would pick:
// captions sized for Tahoma stay whole, and labels keep their designed lines.
void installFontSubstitutes();

} // namespace sleevo
