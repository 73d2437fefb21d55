#include "document/labelgeometry.h"

#include "document/labeltypes.h"

#include <algorithm>
#include <cmath>

namespace sleevo {

QRegion circlePixels(const QRect &box)
{
    const qreal d = std::min(box.width(), box.height());
    const qreal r2 = d * d / 4;
    const qreal cx = box.x() + box.width() / 2.0, cy = box.y() + box.height() / 2.0;
    QRegion disc;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const qreal dy = y + 0.5 - cy;
        if (dy * dy > r2)
            continue;
        const qreal half = std::sqrt(r2 - dy * dy);
        const int left = int(std::ceil(cx - half - 0.5)), right = int(std::floor(cx + half - 0.5));
        if (left <= right)
            disc += QRect(left, y, right - left + 1, 1);
    }
    return disc;
}

QRegion insideOutline(const QRegion &disc)
{
    QRegion inside = disc;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
            inside &= disc.translated(dx, dy);
    }
    return inside;
}

QSize labelSize(int type, int ppi)
{
    const LabelTypeInfo &row = labelTypeInfo(type);
    return QSize(pixelsFromHundredthsMm(ppi, row.width), pixelsFromHundredthsMm(ppi, row.height));
}

QSizeF labelSizeMm(int type)
{
    const LabelTypeInfo &row = labelTypeInfo(type);
    return QSizeF(row.width / 100.0, row.height / 100.0);
}

std::vector<int> foldPixels(int type, int ppi)
{
    const Folds &folds = labelTypeInfo(type).folds;
    std::vector<int> x;
    for (int i = 0; i < folds.count; ++i)
        x.push_back(pixelsFromHundredthsMm(ppi, folds.at[i]));
    return x;
}

TLabelGeometry labelGeometry(int type, int ppi)
{
    return labelGeometry(type, ppi, 1);
}

TLabelGeometry labelGeometry(int type, int ppi, double scale)
{
    const LabelTypeInfo &row = labelTypeInfo(type);
    auto scaled = [scale](int pixels) { return int(std::floor(pixels * scale + 0.5)); };
    // A pixel of the design's outline details: at least one of the view's.
    const int px = std::max(1, scaled(1));
    TLabelGeometry g;
    const QSize design = labelSize(type, ppi);
    g.size = QSize(scaled(design.width()), scaled(design.height()));
    const int w = g.size.width(), h = g.size.height();
    if (isCaseType(type)) {
        g.region = QRegion(0, 0, w, h, QRegion::Rectangle);
        g.outline = {QRect(0, 0, w, h), ShapeKind::Rectangle, px, QRegion()};
        return g;
    }

    // A disc's circle is taken within the region, so the region never cuts the
    // outline.
    g.region = QRegion(0, 0, w, h, QRegion::Ellipse);
    g.outline = {QRect(0, 0, w - px, h - px), ShapeKind::Circle, px,
                 QRegion(0, 0, w - px, h - px, QRegion::Ellipse).intersected(g.region)};

    // The hole's outline lies one pixel up and left of the hole, its pen inside
    // its box; the hole is the circle inside the pen's outer pixel, so the ring
    // shows whole around it.
    const int designHole = pixelsFromHundredthsMm(ppi, row.holeSize);
    const int designLeft = (design.width() - designHole) / 2, designTop = (design.height() - designHole) / 2;
    g.hasHole = true;
    g.holeBox = QRect(QPoint(scaled(designLeft), scaled(designTop)),
                      QPoint(scaled(designLeft + designHole) - 1, scaled(designTop + designHole) - 1));
    const QSize holeSize = g.holeBox.size();
    const QRegion ring = circlePixels(QRect(QPoint(0, 0), holeSize));
    g.hole = ring;
    for (int i = 0; i < px; ++i)
        g.hole = insideOutline(g.hole);
    g.hole.translate(-px, -px);
    g.holeOutline = {QRect(g.holeBox.topLeft() - QPoint(px, px), holeSize), ShapeKind::Circle, 2 * px, ring};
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
        // Through the middle of the hole outline's pen, whose outer pixel rings
        // the hole's pixels: the curve keeps a pixel of ring all round.
        QPainterPath hole;
        const QRect pixels = g.hole.translated(g.holeBox.topLeft()).boundingRect();
        hole.addEllipse(QRectF(pixels).adjusted(0.5, 0.5, -0.5, -0.5));
        shape -= hole;
    }
    return shape;
}

} // namespace sleevo
