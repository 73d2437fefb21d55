/*
 * Works out picture sizes from ratios held in long double and brought back to int within its
 * range, and makes reduced copies of large pictures. The halvings counted for a box are the number
 * of times the copy is to be halved in turn.
 */
#include "document/picturerules.h"

#include <climits>
#include <cmath>

namespace sleevo {

namespace {

// A result outside the 32-bit range (a zero side, an absurd zoom) is held at its ends.
int toInt(long double v)
{
    // Zero divided by zero, or zero times infinity, ends here as NaN.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<long double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<long double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

} // namespace

int maxWidthHeight(int surfaceWidth, int naturalWidth, int naturalHeight)
{
    const long double r = static_cast<long double>(surfaceWidth) / naturalWidth;
    const int h = toInt(std::trunc(naturalHeight * r));
    // A picture of 400 × 200 on a surface 300 wide gives 150 + 3 = 153; near INT_MAX the addition
    // would overflow.
    return h > INT_MAX - 3 ? INT_MAX : h + 3;
}

int maxHeightWidth(int surfaceHeight, int naturalWidth, int naturalHeight)
{
    const long double r = static_cast<long double>(surfaceHeight) / naturalHeight;
    return toInt(std::trunc(naturalWidth * r));
}

int zoomedSide(int side, int position, int reference)
{
    const long double q = static_cast<long double>(position) / reference;
    return toInt(std::nearbyint(side * q));
}

} // namespace sleevo

namespace sleevo {

int previewHalvings(QSize picture, QSize box)
{
    if (qint64(picture.width()) * picture.height() < kPreviewMinPixels || box.isEmpty())
        return 0;
    int halvings = 0;
    // 4000 × 3000 for a box of 600 × 400 goes to 2000 × 1500 and 1000 × 750, then stops, as 500 is
    // below 600: two halvings.
    while (picture.width() / 2 >= box.width() && picture.height() / 2 >= box.height()) {
        picture /= 2;
        ++halvings;
    }
    return halvings;
}

QImage halvedPicture(const QImage &picture)
{
    QImage half(picture.width() / 2, picture.height() / 2, QImage::Format_ARGB32_Premultiplied);
    if (half.isNull())
        return half;
    // Two channels at a time, each in 16 bits: four 8-bit values and the rounding fit.
    constexpr quint32 kEven = 0x00ff00ff;
    for (int y = 0; y < half.height(); ++y) {
        const quint32 *a = reinterpret_cast<const quint32 *>(picture.constScanLine(2 * y));
        const quint32 *b = reinterpret_cast<const quint32 *>(picture.constScanLine(2 * y + 1));
        quint32 *out = reinterpret_cast<quint32 *>(half.scanLine(y));
        for (int x = 0; x < half.width(); ++x, a += 2, b += 2) {
            // The 2 added to each sum makes the shift by two round: 1, 1, 0 and 0 give 4 >> 2 = 1.
            const quint32 even = (a[0] & kEven) + (a[1] & kEven) + (b[0] & kEven) + (b[1] & kEven) + 0x00020002;
            const quint32 odd = ((a[0] >> 8) & kEven) + ((a[1] >> 8) & kEven) + ((b[0] >> 8) & kEven)
                + ((b[1] >> 8) & kEven) + 0x00020002;
            out[x] = ((even >> 2) & kEven) | (((odd >> 2) & kEven) << 8);
        }
    }
    return half;
}

} // namespace sleevo
