#include "document/fonts.h"

#include "document/metrics.h"

namespace sleevo {

QFont toQFont(const TFont &font, int ppi)
{
    QFont f(font.name);
    // A negative size (from a hand-edited file) draws as its positive counterpart.
    f.setPixelSize(qMax(1, qAbs(fontPixelHeight(font.size, ppi))));
    f.setBold(font.has(fsBold));
    f.setItalic(font.has(fsItalic));
    f.setUnderline(font.has(fsUnderline));
    f.setStrikeOut(font.has(fsStrikeOut));
    return f;
}

void installFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo")});
}

} // namespace sleevo
