#include "output/painting.h"

#include "document/colors.h"
#include "document/itemrules.h"
#include "picture/graphic.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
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
    if (w <= 0 || h <= 0)
        return;

    if (kind == ShapeKind::Circle && !disc.isEmpty()) {
        fillRegion(painter, disc, toQColor(clWhite));
        fillRegion(painter, discBand(disc, p), toQColor(clBlack));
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

QRegion discBand(const QRegion &disc, int penWidth)
{
    return disc.subtracted(grown(disc, -penWidth));
}

namespace {
constexpr int kItemTextFlags = Qt::AlignHCenter | Qt::AlignTop | kItemLayoutFlags;
}

void paintItemText(QPainter &painter, const QRect &box, const QString &text, const QFont &font,
                   const QColor &color, TTextCurve curve, QPointF centre, TItemTurn turn)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    if (curve == TTextCurve::Straight && turn == TItemTurn::None) {
        painter.drawText(box, kItemTextFlags, text);
    } else if (curve == TTextCurve::Straight) {
        painter.setTransform(turnPlacement(box, turn), true);
        painter.drawText(QRect(QPoint(0, 0), turnedSize(box.size(), turn)), kItemTextFlags, text);
    } else {
        // The bars of underlines and strike-outs lie across the arc, not square.
        // On pixels each is filled as a path: a turned rectangle of its own is
        // first cut to the picture's edges, which moves its soft edges wherever
        // the picture ends, and a part of an item would not hold the whole's
        // pixels.
        painter.setRenderHint(QPainter::Antialiasing);
        const bool pixels = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
        const QTransform base = painter.transform();
        for (const TArcGlyph &g : layoutArcText(text, font, curve, centre, boxMiddle(box)).glyphs) {
            painter.setTransform(g.place * base);
            painter.drawGlyphRun(QPointF(0, 0), g.run);
            for (const QRectF &bar : g.lines) {
                if (pixels) {
                    QPainterPath path;
                    path.addRect(bar);
                    painter.fillPath(path, color);
                } else {
                    painter.fillRect(bar, color);
                }
            }
        }
    }
    painter.restore();
}

QImage itemImage(QSize box, const QString &text, const QFont &font, const QColor &color, TTextCurve curve,
                 QPointF centre, TItemTurn turn)
{
    return itemImage(box, QRect(QPoint(0, 0), box), text, font, color, curve, centre, turn);
}

QImage itemImage(QSize box, const QRect &part, const QString &text, const QFont &font, const QColor &color,
                 TTextCurve curve, QPointF centre, TItemTurn turn)
{
    return itemImage(box, box, 1, part, text, font, color, curve, centre, turn);
}

QImage itemImage(QSize box, QSize viewSize, double scale, const QRect &part, const QString &text,
                 const QFont &font, const QColor &color, TTextCurve curve, QPointF centre, TItemTurn turn)
{
    const QRect drawn = part & QRect(QPoint(0, 0), viewSize);
    if (drawn.isEmpty())
        return QImage();
    QImage image(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Moved by whole pixels, the text falls on the pixels it has in the whole.
    if (!drawn.topLeft().isNull())
        painter.translate(-drawn.topLeft());
    if (scale != 1)
        painter.scale(scale, scale);
    const QRect rect(QPoint(0, 0), box);
    painter.setClipRect(rect, Qt::IntersectClip);
    paintItemText(painter, rect, text, font, color, curve, centre, turn);
    return image;
}

QRect pixelBoxPart(const QRect &box, QSize surface)
{
    const QRect own(QPoint(0, 0), box.size());
    if (qint64(box.width()) * box.height() <= kWholeBoxSurfaces * qint64(surface.width()) * surface.height())
        return own;
    return QRect(-box.topLeft(), surface) & own;
}

QRect keptBoxPart(const QRect &shown, QSize boxSize, QSize surface)
{
    const QRect own(QPoint(0, 0), boxSize);
    if (shown == own)
        return own;
    // Half a surface around what shows, so a drag mostly finds its pixels made
    // while a zoom step of a picture scales little more than what shows
    // (hugebox_bench).
    const QSize margin = surface / 2;
    return shown.adjusted(-margin.width(), -margin.height(), margin.width(), margin.height()) & own;
}

TBoxPixels scalePicture(const QImage &source, QSize boxSize, const QRect &shown, QSize surface)
{
    const QRect own(QPoint(0, 0), boxSize);
    if (shown == own)
        return {source.scaled(boxSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), shown};

    TBoxPixels out;
    out.part = keptBoxPart(shown, boxSize, surface);
    out.pixels = QImage(out.part.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.pixels.isNull())
        return {};
    out.pixels.fill(Qt::transparent);

    // Only the source pixels under the part (and one beyond each edge, for the
    // filter), drawn where they fall in it: coordinates stay small however large
    // the box.
    const qreal sx = qreal(source.width()) / boxSize.width(), sy = qreal(source.height()) / boxSize.height();
    const QRect from = QRect(QPoint(int(std::floor(out.part.left() * sx)) - 1,
                                    int(std::floor(out.part.top() * sy)) - 1),
                             QPoint(int(std::ceil((out.part.right() + 1) * sx)),
                                    int(std::ceil((out.part.bottom() + 1) * sy))))
        & source.rect();
    const QRectF to(from.x() / sx - out.part.x(), from.y() / sy - out.part.y(), from.width() / sx,
                    from.height() / sy);
    QPainter p(&out.pixels);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(to, source, from);
    return out;
}

bool scaledOnPixels(const TGraphic &picture, const QRect &box, bool stretch)
{
    return stretch && !picture.isEmpty() && !picture.isDrawing() && box.width() > 0 && box.height() > 0;
}

TBoxPixels stretchedPixels(const TGraphic &picture, const QRect &box, QSize surface)
{
    const QRect part = pixelBoxPart(box, surface);
    if (part.isEmpty())
        return {};
    return scalePicture(picture.image(), box.size(), part, surface);
}

void paintPicture(QPainter &painter, const TGraphic &picture, const QRect &box, bool stretch, QSize surface,
                  bool ownResolution, const TBoxPixels *scaled)
{
    if (picture.isEmpty() || box.width() <= 0 || box.height() <= 0)
        return;
    if (!stretch) {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        picture.draw(painter, QRect(box.topLeft(), picture.size()));
        painter.restore();
        return;
    }
    if (picture.isDrawing() || ownResolution) {
        picture.draw(painter, box);
        return;
    }
    const TBoxPixels own = scaled ? TBoxPixels() : stretchedPixels(picture, box, surface);
    const TBoxPixels &pixels = scaled ? *scaled : own;
    if (!pixels.pixels.isNull())
        painter.drawImage(box.topLeft() + pixels.part.topLeft(), pixels.pixels);
}

} // namespace sleevo
