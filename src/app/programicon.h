#pragma once

#include <QIcon>
#include <QRectF>

class QPainter;

namespace sleevo {

// The disc of the product's logo, filling box. The installed icon (sleevo.svg) is
// the same drawing at 64 units.
void drawDiscMark(QPainter &painter, const QRectF &box);

// The window's icon: the disc mark at the sizes a desktop asks for.
QIcon programIcon();

} // namespace sleevo
