// SVG pictures through Qt's renderer, recorded as a drawing at the picture's
// own size: the label then draws it as a vector at any size, as a metafile.
// It is given only documents that sanitizeSvg has let through.

#include "picture/modules/moduleimage.h"

#include <QByteArray>
#include <QPainter>
#include <QPicture>
#include <QSvgRenderer>

#include <cmath>

namespace {

// More than this is recorded only by a picture built to be slow to draw.
constexpr int kMaxDrawingBytes = 64 << 20;

} // namespace

SLEEVO_MODULE_ENTRY int sleevoRecordSvg(const char *data, size_t size, QPicture *out, int maxSide,
                                        long long maxPixels, int *width, int *height)
{
    QSvgRenderer renderer(QByteArray::fromRawData(data, qsizetype(size)));
    if (!renderer.isValid())
        return SleevoDamaged;
    // Its width and height, else its view box; a picture of less than a pixel gets one.
    const QSizeF natural = renderer.viewBoxF().isValid() && renderer.defaultSize().isEmpty()
                               ? renderer.viewBoxF().size()
                               : QSizeF(renderer.defaultSize());
    if (!(natural.width() > 0 && natural.width() <= maxSide && natural.height() > 0 && natural.height() <= maxSide))
        return SleevoDamaged;
    const long long w = std::max(1LL, std::llround(natural.width()));
    const long long h = std::max(1LL, std::llround(natural.height()));
    if (!sleevo::modules::sizeAllowed(SleevoPictureLimits{maxSide, maxPixels}, w, h))
        return SleevoDamaged;

    QPainter painter(out);
    renderer.render(&painter, QRectF(0, 0, double(w), double(h)));
    painter.end();
    if (out->size() > kMaxDrawingBytes)
        return SleevoDamaged;
    *width = int(w);
    *height = int(h);
    return SleevoDecoded;
}
