#pragma once

// The arithmetic of the background picture's stretch modes and zoom. Quotients
// and products are computed in extended precision (80-bit long double), as the
// stored labels expect: double gives other sizes in rare cases.

#include <QImage>
#include <QSize>

namespace sleevo {

// "Max Width": the height that the picture's proportions give for the surface's
// width, truncated, plus 3.
int maxWidthHeight(int surfaceWidth, int naturalWidth, int naturalHeight);

// "Max Height": the width that the proportions give for the surface's height, truncated.
int maxHeightWidth(int surfaceHeight, int naturalWidth, int naturalHeight);

// A side zoomed from the reference position to position: side × (position ÷
// reference), rounded half to even.
int zoomedSide(int side, int position, int reference);

// The screen's copy of a large picture stretched small: the picture is halved
// this many times (0: drawn from its own pixels) and the result scaled to the
// box, so a 24-megapixel photo on a label scales a few hundred thousand pixels,
// not all of its own. Only pictures of kPreviewMinPixels or more take this way;
// each halving keeps at least the box's size both ways.
constexpr long long kPreviewMinPixels = 4'000'000;
int previewHalvings(QSize picture, QSize box);

// A quarter-size copy of a premultiplied 32-bit picture: each pixel the rounded
// mean of a 2 × 2 block (an odd last row or column is left out).
QImage halvedPicture(const QImage &picture);

// A picture smaller than half the surface both ways is centred horizontally.
inline bool isCentredPicture(int width, int height, int surfaceWidth, int surfaceHeight)
{
    return width < surfaceWidth / 2 && height < surfaceHeight / 2;
}

} // namespace sleevo
