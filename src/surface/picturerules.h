#pragma once

// The arithmetic of the background picture's stretch modes and zoom. Quotients
// and products are computed in extended precision (80-bit long double), as the
// stored labels expect: double gives other sizes in rare cases.

namespace sleevo {

// "Max Width": the height that the picture's proportions give for the surface's
// width, truncated, plus 3.
int maxWidthHeight(int surfaceWidth, int naturalWidth, int naturalHeight);

// "Max Height": the width that the proportions give for the surface's height, truncated.
int maxHeightWidth(int surfaceHeight, int naturalWidth, int naturalHeight);

// A side zoomed from the reference position to position: side × (position ÷
// reference), rounded half to even.
int zoomedSide(int side, int position, int reference);

// A picture smaller than half the surface both ways is centred horizontally.
inline bool isCentredPicture(int width, int height, int surfaceWidth, int surfaceHeight)
{
    return width < surfaceWidth / 2 && height < surfaceHeight / 2;
}

} // namespace sleevo
