#include "output/printpicture.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace sleevo {

namespace {

bool opaque(const QImage &image, const QRect &part)
{
    for (int y = part.top(); y <= part.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y)) + part.left();
        if (!std::all_of(line, line + part.width(), [](QRgb c) { return qAlpha(c) == 255; }))
            return false;
    }
    return true;
}

} // namespace

QRect sourcePixelsUnder(QSize image, const QRectF &target, const QRectF &shown)
{
    const QRectF under = target & shown;
    if (under.isEmpty())
        return QRect();
    const qreal sx = target.width() / image.width(), sy = target.height() / image.height();
    const QPoint from(int(std::floor((under.left() - target.left()) / sx)) - 1,
                      int(std::floor((under.top() - target.top()) / sy)) - 1);
    const QPoint to(int(std::ceil((under.right() - target.left()) / sx)),
                    int(std::ceil((under.bottom() - target.top()) / sy)));
    return QRect(from, to) & QRect(QPoint(0, 0), image);
}

void drawImageShown(QPainter &painter, const QImage &image, const QRectF &target)
{
    if (image.isNull() || target.isEmpty())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        painter.drawImage(target, image);
        return;
    }
    const bool clipped = painter.hasClipping();
    const QPainterPath clip = clipped ? painter.clipPath() : QPainterPath();
    const QRect rows = sourcePixelsUnder(image.size(), target, clipped ? clip.boundingRect() : target);
    if (rows.isEmpty())
        return;
    const qreal sx = target.width() / image.width(), sy = target.height() / image.height();
    const auto targetOf = [&](const QRect &part) {
        return QRectF(target.left() + part.left() * sx, target.top() + part.top() * sy, part.width() * sx,
                      part.height() * sy);
    };
    const int stripRows = int(std::max<qint64>(1, kStripPixels / image.width()));
    for (int top = rows.top(), last = -1; last < rows.bottom(); top += stripRows) {
        // One row more than the strip: the next strip is drawn over it, so the
        // device's smoothing of a strip's lower edge never shows the paper.
        last = std::min(top + stripRows, rows.bottom());
        QRect part(QPoint(rows.left(), top), QPoint(rows.right(), last));
        if (clipped) {
            QPainterPath band;
            band.addRect(targetOf(part));
            part &= sourcePixelsUnder(image.size(), target, clip.intersected(band).boundingRect());
            if (part.isEmpty())
                continue;
        }
        // A print device writes 32-bit pixels without alpha as they are, so an
        // opaque strip goes as the picture's own memory; one with transparency it
        // needs with straight alpha.
        const uchar *bits = image.constScanLine(part.top()) + part.left() * 4;
        if (opaque(image, part)) {
            painter.drawImage(targetOf(part), QImage(bits, part.width(), part.height(), image.bytesPerLine(),
                                                     QImage::Format_RGB32));
        } else {
            painter.drawImage(targetOf(part), QImage(bits, part.width(), part.height(), image.bytesPerLine(),
                                                     QImage::Format_ARGB32_Premultiplied)
                                                  .convertToFormat(QImage::Format_ARGB32));
        }
    }
}

void paintPictureShown(QPainter &painter, const QImage &image, const QRect &box, bool stretch)
{
    if (image.isNull() || box.width() <= 0 || box.height() <= 0)
        return;
    if (stretch) {
        drawImageShown(painter, image, box);
        return;
    }
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    drawImageShown(painter, image, QRect(box.topLeft(), image.size()));
    painter.restore();
}

} // namespace sleevo
