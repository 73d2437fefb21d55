/*
 * Draws the label's shapes and text through a caller's painter, keeping no state between calls.
 * paintShape either strokes an outline with a pen or, for a circle given its disc, fills whole
 * pixels worked out by region arithmetic. circlePixels makes such a disc and insideOutline trims
 * one. Text is drawn and measured with the same layout flags, so tabs and "&" count alike in both.
 */
#include "surface/painting.h"

#include "platform/colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sleevo {

namespace {

// Region grown (by > 0) or shrunk (by < 0) by whole pixels through the four
// neighbours.
QRegion grown(QRegion region, int by)
{
    for (int i = 0; i < std::abs(by); ++i) {
        // The four copies come from the region as it stood when the step began. Shifting the
        // region while it changes would spread it further than one pixel a step.
        const QRegion moved[] = {region.translated(1, 0), region.translated(-1, 0),
                                 region.translated(0, 1), region.translated(0, -1)};
        for (const QRegion &m : moved)
            region = by > 0 ? region.united(m) : region.intersected(m);
    }
    return region;
}

void fillRegion(QPainter &painter, const QRegion &region, const QColor &color)
{
    for (const QRect &r : region)
        painter.fillRect(r, color);
}

} // namespace

void paintShape(QPainter &painter, QSize box, ShapeKind kind, int penWidth, const QRegion &disc)
{
    const int p = penWidth;
    int x = p / 2;
    int y = p / 2;
    int w = box.width() - p + 1;
    int h = box.height() - p + 1;
    if (kind == ShapeKind::Circle) {
        const int side = std::min(w, h);
        if (w > h)
            x += (w - h) / 2;
        else
            y += (h - w) / 2;
        w = h = side;
    }
    // A pen wider than the box leaves no figure: a side of 4 with a pen of 5 gives 4 - 5 + 1 = 0.
    if (w <= 0 || h <= 0)
        return;

    if (kind == ShapeKind::Circle && !disc.isEmpty()) {
        fillRegion(painter, disc, toQColor(clWhite));
        fillRegion(painter, disc.subtracted(grown(disc, -p)), toQColor(clBlack));
        return;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, kind == ShapeKind::Circle);
    QPen pen(toQColor(clBlack));
    pen.setWidth(p);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(toQColor(clWhite));
    // The outline runs along the figure's outermost pixels: from the left column to
    // the column before its exclusive right edge.
    const QRectF outline(x + 0.5, y + 0.5, w - 1, h - 1);
    if (kind == ShapeKind::Circle)
        painter.drawEllipse(outline);
    else
        painter.drawRect(outline);
    painter.restore();
}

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
        // The row's pixels whose centres, at x + 0.5, lie within half of cx. In a 4 × 4 box at the
        // origin the top row has half = √1.75 ≈ 1.32, so left = ceil(0.18) = 1 and right =
        // floor(2.82) = 2, and the corners drop out.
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

namespace {
constexpr int kItemLayoutFlags = Qt::TextSingleLine | Qt::TextExpandTabs | Qt::TextShowMnemonic;
constexpr int kItemTextFlags = Qt::AlignHCenter | Qt::AlignTop | kItemLayoutFlags;
}

void paintItemText(QPainter &painter, const QRect &box, const QString &text, const QFont &font,
                   const QColor &color)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, kItemTextFlags, text);
    painter.restore();
}

QSize measureItemText(const QString &text, const QFont &font)
{
    const QFontMetrics metrics(font);
    const QString measured = text.isEmpty() ? QStringLiteral(" ") : text;
    // The height is the font's own, so it stays the same whatever characters the text holds.
    return QSize(metrics.size(kItemLayoutFlags, measured).width(), metrics.height());
}

} // namespace sleevo
