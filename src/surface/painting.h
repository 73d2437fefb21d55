#pragma once

// The drawing of the label's elements. The surface's widgets paint through these
// functions and so does the output rendering, so screen, export and print agree.

#include <QSize>

class QPainter;

namespace sleevo {

enum class ShapeKind { Rectangle, Circle };

// A shape element in its own box of box.width() × box.height() pixels: the figure
// rectangle starts at (p ÷ 2, p ÷ 2) and measures (W − p + 1) × (H − p + 1); a
// circle takes the smaller side for both and is centred along the longer one. The
// figure is filled white and outlined black with a pen p pixels wide, its right and
// bottom edges exclusive.
void paintShape(QPainter &painter, QSize box, ShapeKind kind, int penWidth);

} // namespace sleevo
