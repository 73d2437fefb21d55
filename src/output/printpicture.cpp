/*
 * Draws a big picture on a print device in strips of rows, leaving out most of what the clip
 * hides. paintPictureShown places the picture in its box and hands over to drawImageShown, which
 * picks a block size from the painter's scale, finds the visible source rectangle and walks down
 * it. A strip is narrowed to the clip's columns, then wrapped in place or averaged by reducedPart,
 * and drawn at its share of the target. A TPictureStrips, when given, is asked first, so a
 * repeated strip is not made again.
 */
#include "output/printpicture.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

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

// r grown outwards to whole blocks, within the image.
QRect toWholeBlocks(const QRect &r, QSize block, QSize image)
{
    if (r.isEmpty())
        return QRect();
    // Blocks are counted from the image's corner, not from r: with blocks of 4 in an image 10
    // wide, columns 5 to 9 grow to 4 to 11 and are cut to 4 to 9.
    const int left = r.left() / block.width() * block.width(), top = r.top() / block.height() * block.height();
    const int right = (r.right() / block.width() + 1) * block.width() - 1;
    const int bottom = (r.bottom() / block.height() + 1) * block.height() - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom)) & QRect(QPoint(0, 0), image);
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
    // QRect corners are inclusive, so rounding up already adds the extra pixel here: 100 pixels
    // over a target from 0 to 200, shown from 50 to 101, give floor(25) - 1 = 24 and ceil(50.5) =
    // 51, where 50 is the last one touched.
    const QPoint to(int(std::ceil((under.right() - target.left()) / sx)),
                    int(std::ceil((under.bottom() - target.top()) / sy)));
    return QRect(from, to) & QRect(QPoint(0, 0), image);
}

QSize pixelBlock(QSize image, QSizeF devicePixels)
{
    const auto along = [](int pixels, qreal device) {
        return device > 0 ? std::max(1, int(pixels / device)) : 1;
    };
    return {along(image.width(), devicePixels.width()), along(image.height(), devicePixels.height())};
}

QImage reducedPart(const QImage &image, const QRect &part, QSize block)
{
    const int bw = block.width(), bh = block.height();
    const int w = (part.width() + bw - 1) / bw, h = (part.height() + bh - 1) / bh;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        throw std::bad_alloc();
    // Alpha, red, green and blue sums for a single row of blocks, so the source is read row by row
    // and this memory grows with the width alone.
    std::vector<quint32> sums(size_t(w) * 4);
    for (int oy = 0; oy < h; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = part.top() + oy * bh, y1 = std::min(y0 + bh, part.bottom() + 1);
        for (int y = y0; y < y1; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y)) + part.left();
            quint32 *sum = sums.data();
            for (int x = 0; x < part.width(); x += bw, sum += 4) {
                for (const QRgb *c = line + x, *end = line + std::min(x + bw, part.width()); c != end; ++c) {
                    sum[0] += qAlpha(*c);
                    sum[1] += qRed(*c);
                    sum[2] += qGreen(*c);
                    sum[3] += qBlue(*c);
                }
            }
        }
        QRgb *outLine = reinterpret_cast<QRgb *>(out.scanLine(oy));
        for (int ox = 0; ox < w; ++ox) {
            // Averages of premultiplied pixels, each rounded alike: no colour
            // exceeds its alpha.
            const quint32 n = quint32((std::min((ox + 1) * bw, part.width()) - ox * bw) * (y1 - y0));
            const quint32 *sum = &sums[size_t(ox) * 4];
            // n counts the pixels the block really has, so a cut block at the edge does not fade.
            // Adding n / 2 rounds to the nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3.
            const auto mean = [&](int i) { return int((sum[i] + n / 2) / n); };
            outLine[ox] = qRgba(mean(1), mean(2), mean(3), mean(0));
        }
    }
    return out;
}

QImage TPictureStrips::strip(const QImage &image, const QRect &part, QSize block,
                             const std::function<QImage()> &make)
{
    // The map's key holds just the part and the block, so strips of another picture, or of this
    // one before a change, must go first.
    if (image.cacheKey() != mImage) {
        mStrips.clear();
        mImage = image.cacheKey();
    }
    // A new key starts with a null image, which stands for not made yet; if make raises, it stays
    // null and the next call tries again.
    QImage &kept = mStrips[{part.x(), part.y(), part.width(), part.height(), block.width(), block.height()}];
    if (kept.isNull())
        kept = make();
    return kept;
}

void drawImageShown(QPainter &painter, const QImage &image, const QRectF &target, TPictureStrips *strips)
{
    if (image.isNull() || target.isEmpty())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied) {
        painter.drawImage(target, image);
        return;
    }
    // A picture finer than the device is drawn from blocks of its pixels, each
    // block no larger than a device pixel. Averaging costs about what deflating
    // the pixels it saves would, so blocks of fewer than four are not worth it
    // (print_bench at 600 ppi, where a 24-megapixel photo takes blocks of 2 x 1).
    const QTransform &m = painter.deviceTransform();
    // hypot gives the device length of a painter unit under a turn too: at 90 degrees m11 is 0 and
    // m12 carries the scale.
    QSize block = pixelBlock(image.size(), QSizeF(target.width() * std::hypot(m.m11(), m.m12()),
                                                  target.height() * std::hypot(m.m21(), m.m22())));
    if (block.width() * block.height() < 4)
        block = QSize(1, 1);
    const bool clipped = painter.hasClipping();
    const QPainterPath clip = clipped ? painter.clipPath() : QPainterPath();
    QRect rows = sourcePixelsUnder(image.size(), target, clipped ? clip.boundingRect() : target);
    if (rows.isEmpty())
        return;
    rows = toWholeBlocks(rows, block, image.size());
    const qreal sx = target.width() / image.width(), sy = target.height() / image.height();
    const auto targetOf = [&](const QRect &part) {
        return QRectF(target.left() + part.left() * sx, target.top() + part.top() * sy, part.width() * sx,
                      part.height() * sy);
    };
    // Counted in pixels after averaging: a picture 6000 wide in blocks of 2 x 2 gets 1048576 * 2 /
    // 6000 = 349 rows of blocks, 698 source rows. Whole blocks keep the next strip's top on a
    // block edge.
    const int stripRows =
        block.height() * int(std::max<qint64>(1, kStripPixels * block.width() / image.width()));
    // Ends once a strip reaches the bottom row, so none is made of the overlap alone: rows 0 to 8
    // with stripRows 4 and single pixels give 0 to 4 and 4 to 8.
    for (int top = rows.top(), last = -1; last < rows.bottom(); top += stripRows) {
        // A row more than the strip: the next strip is drawn over it, so the
        // device's smoothing of a strip's lower edge never shows the paper.
        last = std::min(top + stripRows + block.height() - 1, rows.bottom());
        QRect part(QPoint(rows.left(), top), QPoint(rows.right(), last));
        if (clipped) {
            QPainterPath band;
            band.addRect(targetOf(part));
            // Measures the clip within this band alone, so the top strip of a disc is narrow.
            // Growing to whole blocks again keeps its averages on the same grid as its
            // neighbours'.
            part &= toWholeBlocks(sourcePixelsUnder(image.size(), target, clip.intersected(band).boundingRect()),
                                  block, image.size());
            if (part.isEmpty())
                continue;
        }
        // A print device writes 32-bit pixels without alpha as they are, so an
        // opaque strip goes as the picture's own memory (or its blocks'); one
        // with transparency it needs with straight alpha.
        const auto make = [&] {
            const bool solid = opaque(image, part);
            QImage pixels;
            if (block == QSize(1, 1)) {
                // This constructor neither copies nor owns the pixels, so the picture must outlive
                // an opaque strip, also one kept in strips. The picture's own bytesPerLine steps
                // over the columns left out.
                pixels = QImage(image.constScanLine(part.top()) + part.left() * 4, part.width(), part.height(),
                                image.bytesPerLine(),
                                solid ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
            } else {
                pixels = reducedPart(image, part, block);
                if (solid)
                    pixels.reinterpretAsFormat(QImage::Format_RGB32);
            }
            return solid ? pixels : pixels.convertToFormat(QImage::Format_ARGB32);
        };
        painter.drawImage(targetOf(part), strips ? strips->strip(image, part, block, make) : make());
    }
}

void paintPictureShown(QPainter &painter, const QImage &image, const QRect &box, bool stretch,
                       TPictureStrips *strips)
{
    if (image.isNull() || box.width() <= 0 || box.height() <= 0)
        return;
    if (stretch) {
        drawImageShown(painter, image, box, strips);
        return;
    }
    painter.save();
    // drawImageShown takes the visible part from the painter's clip, so this also spares the work
    // on pixels outside the box.
    painter.setClipRect(box, Qt::IntersectClip);
    drawImageShown(painter, image, QRect(box.topLeft(), image.size()), strips);
    painter.restore();
}

} // namespace sleevo
