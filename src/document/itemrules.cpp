/*
 * Holds the arithmetic of item boxes: measuring a text, placing a new item and lining items up.
 * Nothing here changes a design; callers pass plain values and store what comes back. Both forms
 * of measuredItemBox end in one measure, so a TFont and the QFont made from it give the same box.
 */
#include "document/itemrules.h"

#include "document/curvedtext.h"
#include "document/fonts.h"
#include "document/itemturn.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace sleevo {

QSize measureItemText(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    const QString measured = text.isEmpty() ? QStringLiteral(" ") : text;
    // The height is the font's line height, whatever the characters, so texts in one font get
    // equally high boxes.
    return QSize(metrics.size(kItemLayoutFlags, measured).width(), metrics.height());
}

QSize itemTextSize(const QString &text, const TFont &font, int ppi)
{
    return measureItemText(text, toQFont(font, ppi));
}

QRect measuredItemBox(const QString &text, const QFont &font, TTextCurve curve, QPointF centre,
                      const QRect &box, TItemTurn turn)
{
    // Only a straight text uses turn; its top left corner stays, so it grows to the right and
    // down.
    if (curve == TTextCurve::Straight)
        return QRect(box.topLeft(), turnedSize(measureItemText(text, font), turn));
    return arcTextBox(text, font, curve, centre, box);
}

QRect measuredItemBox(const QString &text, const TFont &font, int ppi, TTextCurve curve, QPointF centre,
                      const QRect &box, TItemTurn turn)
{
    return measuredItemBox(text, toQFont(font, ppi), curve, centre, box, turn);
}

const QString &LineText()
{
    static const QString text(126, u'_');
    return text;
}

QString trimText(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    // Stops at first, so a text of blanks alone gives an empty string.
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

int newItemTop(int lowestBottom, int surfaceHeight, const HoleOutline &hole)
{
    const int bottom = std::max(lowestBottom, 0);
    int y;
    if (bottom == 0 || bottom + 2 >= surfaceHeight)
        y = 10;
    else
        y = bottom + 2;
    // Starting exactly on the hole's top edge is allowed. With the lowest bottom at 50 and a hole
    // from 40 to 100, y goes from 52 to 102; the label's height is not checked again after that.
    if (hole.shown && hole.top < y && y < hole.top + hole.height)
        y = hole.top + hole.height + 2;
    return y;
}

std::vector<int> alignedPositions(AlignChoice choice, const std::vector<Span> &checked)
{
    std::vector<int> result;
    result.reserve(checked.size());
    if (checked.empty())
        return result;

    const Span &first = checked.front();
    int reference = 0;
    switch (choice) {
    case acNear: reference = first.pos; break;
    // Halves are truncated: spans {10, 20} and {50, 31} give the reference 20, and the second
    // moves to 20 - 15 = 5.
    case acCenter: reference = first.pos + first.size / 2; break;
    case acFar: reference = first.pos + first.size; break;
    default: break;
    }

    int lo = first.pos;
    int hi = first.pos;
    for (size_t i = 0; i < checked.size(); ++i) {
        const Span &s = checked[i];
        lo = std::min(lo, s.pos);
        hi = std::max(hi, s.pos);
        int pos = s.pos;
        if (i > 0) {
            switch (choice) {
            case acNear: pos = reference; break;
            case acCenter: pos = reference - s.size / 2; break;
            case acFar: pos = reference - s.size; break;
            default: break;
            }
        }
        result.push_back(pos);
    }

    const size_t n = checked.size();
    // At least two items are needed here, as the step divides by n - 1.
    if (choice == acEqually && n >= 2 && lo >= 0 && lo < hi) {
        // The step in extended precision, the quotient first, then its product with
        // k rounded half to even.
        const long double step = static_cast<long double>(hi - lo) / static_cast<long double>(n - 1);
        // Places follow list order, not the old positions: 10, 50, 21 become 10, 30, 50. A half
        // goes to the even number, so 0, 5, 3 become 0, 2, 5.
        for (size_t k = 0; k < n; ++k)
            result[k] = lo + static_cast<int>(std::nearbyint(step * static_cast<long double>(k)));
    }
    return result;
}

} // namespace sleevo
