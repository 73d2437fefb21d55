#include "document/labelgeometry.h"

#include "document/labeltypes.h"

namespace sleevo {

TLabelGeometry labelGeometry(int type, int ppi)
{
    const LabelTypeInfo &row = labelTypeInfo(type);
    const int w = pixelsFromHundredthsMm(ppi, row.size), h = w;
    TLabelGeometry g;
    g.size = QSize(w, h);
    if (isCaseType(type)) {
        g.region = QRegion(0, 0, w, h, QRegion::Rectangle);
        g.outline = {QRect(0, 0, w, h), ShapeKind::Rectangle, 1, QRegion()};
        return g;
    }

    // A disc's circle is taken within the region, so the region never cuts the
    // outline.
    g.region = QRegion(0, 0, w, h, QRegion::Ellipse);
    g.outline = {QRect(0, 0, w - 1, h - 1), ShapeKind::Circle, 1,
                 QRegion(0, 0, w - 1, h - 1, QRegion::Ellipse).intersected(g.region)};

    const int holeW = pixelsFromHundredthsMm(ppi, row.holeSize), holeH = holeW;
    g.hasHole = true;
    g.holeBox = QRect((w - holeW) / 2, (h - holeH) / 2, holeW, holeH);
    g.hole = QRegion(0, 0, holeW, holeH, QRegion::Ellipse);
    // Its circle is the hole itself, so the pen's outer pixel rings the hole.
    const QRect ringBox(g.holeBox.x() - 1, g.holeBox.y() - 1, holeW, holeH);
    g.holeOutline = {ringBox, ShapeKind::Circle, 2, g.hole.translated(g.holeBox.topLeft() - ringBox.topLeft())};
    return g;
}

QPainterPath labelShapePath(const TLabelGeometry &g)
{
    const QRect all(QPoint(0, 0), g.size);
    QPainterPath shape;
    if (g.outline.kind == ShapeKind::Rectangle)
        shape.addRect(all);
    else
        shape.addEllipse(all);
    if (g.hasHole) {
        QPainterPath hole;
        hole.addEllipse(g.holeBox);
        shape -= hole;
    }
    return shape;
}

} // namespace sleevo
