#pragma once

#include "document/itemturn.h"

#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <qnamespace.h>
#include <vector>

class QFont;

namespace sleevo {

struct TFont;
enum class TTextCurve : int;

// A line item's text: a run of 126 underscores, drawn as a horizontal rule.
const QString &LineText();

// How an item's text is laid out: one line, tabs expanded, "&" underlining the
// next character and "&&" one "&".
constexpr int kItemLayoutFlags = Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextShowMnemonic;

// The box an auto-sized item takes: the text drawn on one line in font, by the same
// rules as paintItemText; an empty text measures as one space.
QSize measureItemText(const QString &text, const QFont &font);
// The same for an item's font at the screen's pixels per inch: the one measure of
// auto-size that the window, the exporter and every feature use.
QSize itemTextSize(const QString &text, const TFont &font, int ppi);

// An auto-size item's box in its font: a straight one measured from box's corner
// (a turned one's sides swapped by turn), a curved one around box's middle on the
// circle round centre (see arcTextBox).
QRect measuredItemBox(const QString &text, const QFont &font, TTextCurve curve, QPointF centre,
                      const QRect &box, TItemTurn turn = TItemTurn::None);
QRect measuredItemBox(const QString &text, const TFont &font, int ppi, TTextCurve curve, QPointF centre,
                      const QRect &box, TItemTurn turn = TItemTurn::None);

// The text without its leading and trailing characters of code 32 or below.
QString trimText(const QString &text);

// The top edge of a new item: two pixels below the lowest item, back to 10 at the
// top of the label when there is none or no room is left, and past the hole's
// outline when it would start inside it.
struct HoleOutline {
    bool shown = false;
    int top = 0;
    int height = 0;
};
int newItemTop(int lowestBottom, int surfaceHeight, const HoleOutline &hole);

// One box edge along an axis: the left edge and width, or the top edge and height.
struct Span {
    int pos;
    int size;
};

enum AlignChoice : int { acNone = 0, acNear = 1, acCenter = 2, acFar = 3, acEqually = 4 };

// New positions for the checked items, in list order. The first is the reference
// for "Left/Top", "Center" and "Right/Bottom"; "Equally" spreads them from the
// smallest to the largest position when there are two or more, the smallest is not
// negative and the two differ. Otherwise positions stay as they are.
std::vector<int> alignedPositions(AlignChoice choice, const std::vector<Span> &checked);

} // namespace sleevo
