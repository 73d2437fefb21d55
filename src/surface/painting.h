#pragma once

// The drawing of the label's elements. The surface's widgets paint through these
// functions and so does the output rendering, so screen, export and print agree.

#include <QColor>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

class QFont;
class QPainter;

namespace sleevo {

enum class ShapeKind { Rectangle, Circle };

// A shape element in its own box of box.width() × box.height() pixels: the figure
// rectangle starts at (p ÷ 2, p ÷ 2) and measures (W − p + 1) × (H − p + 1); a
// circle takes the smaller side for both and is centred along the longer one. The
// figure is filled white and outlined black with a pen p pixels wide, its right and
// bottom edges exclusive. A circle may be given its disc instead, the pixels within
// the pen's outer edge; it is then drawn crisp: the disc white, and a band of p
// whole pixels along its edge, inside it, black.
void paintShape(QPainter &painter, QSize box, ShapeKind kind, int penWidth,
                const QRegion &disc = QRegion());

// The pixels whose centres lie in the circle inscribed in box (the smaller side, centred
// along the longer one): a disc that is the same seen from each side.
QRegion circlePixels(const QRect &box);

// The disc less its outermost pixels, those that touch the outside at a side or a
// corner: laid over the disc's outline, it leaves the outline's outer pixel
// showing all round, with no gap at a corner for a line to slip through.
QRegion insideOutline(const QRegion &disc);

// A text item's text: one line, tabs expanded, centred horizontally at the top of
// the box, no background; "&" underlines the next character and "&&" draws one "&".
// The painter's clip cuts it at the box's edges.
void paintItemText(QPainter &painter, const QRect &box, const QString &text, const QFont &font,
                   const QColor &color);

// The box an auto-sized item takes: the text drawn on one line in font, by the same
// rules as paintItemText; an empty text measures as one space.
QSize measureItemText(const QString &text, const QFont &font);

} // namespace sleevo
