#include "surface/picturerules.h"

#include <climits>
#include <cmath>

namespace sleevo {

namespace {

// A result outside the 32-bit range (a zero side, an absurd zoom) is held at its ends.
int toInt(long double v)
{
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
