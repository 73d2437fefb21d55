/*
 * Converts between design pixels and zoomed view pixels, and works out zoom steps, fitted zooms
 * and scroll positions. The zoom functions keep their results within kMinViewZoom and
 * kMaxViewZoom, apart from the 1 given for an empty label. The scroll functions treat each axis
 * alone, except that one scroll bar takes room from the other.
 */
#include "platform/viewtransform.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace sleevo {

namespace {

// Must stay in ascending order for the binary searches in viewZoomStep.
constexpr double kSteps[] = {0.25, 1.0 / 3, 0.5, 2.0 / 3, 1, 1.25, 1.5, 2, 3, 4, 6, 8};
// Zooms this close count as equal, so a step from a fitted zoom never stalls.
constexpr double kSameZoom = 1e-9;

} // namespace

int TViewTransform::toView(int designPixels) const
{
    // Halves round up for negative values too, so spacing stays even across zero.
    return int(std::floor(designPixels * scale + 0.5));
}

QPoint TViewTransform::toView(QPoint design) const
{
    return QPoint(toView(design.x()), toView(design.y()));
}

QRect TViewTransform::toView(const QRect &design) const
{
    const QPoint topLeft = toView(design.topLeft());
    // Rounds the far edges, not the size, so neighbours still touch: at 1.5, a width of 3 from 0
    // ends where x = 3 begins, at 5. QRect's corner is inclusive, hence the 1.
    return QRect(topLeft, QPoint(toView(design.x() + design.width()), toView(design.y() + design.height()))
                              - QPoint(1, 1));
}

QPointF TViewTransform::toDesignF(QPointF view) const
{
    return view / scale;
}

QPoint TViewTransform::toDesign(QPoint view) const
{
    // Uses the pixel's centre: at scale 2, pixel 3 gives 1.75, so 1.
    const QPointF d = toDesignF(QPointF(view) + QPointF(0.5, 0.5));
    return QPoint(int(std::floor(d.x())), int(std::floor(d.y())));
}

QRect TViewTransform::toDesign(const QRect &view) const
{
    const auto edge = [this](int v) { return int(std::floor(v / scale + 0.5)); };
    return QRect(QPoint(edge(view.left()), edge(view.top())),
                 QPoint(edge(view.left() + view.width()), edge(view.top() + view.height())) - QPoint(1, 1));
}

double clampViewZoom(double zoom)
{
    return std::clamp(zoom, kMinViewZoom, kMaxViewZoom);
}

// From 1.1, one step up gives 1.25 and one down gives 1.
double viewZoomStep(double zoom, int steps)
{
    zoom = clampViewZoom(zoom);
    for (; steps > 0; --steps) {
        const auto *next = std::upper_bound(std::begin(kSteps), std::end(kSteps), zoom + kSameZoom);
        zoom = next == std::end(kSteps) ? kMaxViewZoom : *next;
    }
    for (; steps < 0; ++steps) {
        const auto *next = std::lower_bound(std::begin(kSteps), std::end(kSteps), zoom - kSameZoom);
        zoom = next == std::begin(kSteps) ? kMinViewZoom : *(next - 1);
    }
    return zoom;
}

double fitViewZoom(QSize labelSize, QSize room, int margin)
{
    if (labelSize.isEmpty())
        return 1;
    const double across = double(room.width() - 2 * margin) / labelSize.width();
    const double down = double(room.height() - 2 * margin) / labelSize.height();
    // A room smaller than its margins gives a negative zoom, raised here to the minimum.
    return clampViewZoom(std::min(across, down));
}

TScrollAxis scrollAxis(int full, int roomStart, int room, int length, int margin, double wantedPos)
{
    TScrollAxis a;
    if (length <= room) {
        a.pos = (full - length) / 2;
        return a;
    }
    a.scrolls = true;
    a.page = room;
    // Length 300, room 200 and margin 10 give 120, which leaves the margin visible at either end.
    a.maximum = length + 2 * margin - room;
    a.value = std::clamp(int(std::lround(roomStart + margin - wantedPos)), 0, a.maximum);
    a.pos = scrollAxisPos(roomStart, margin, a.value);
    return a;
}

int scrollAxisPos(int roomStart, int margin, int value)
{
    return roomStart + margin - value;
}

TScrollBars scrollBarsFor(QSize view, QSize room, int extent)
{
    TScrollBars bars;
    bars.horizontal = view.width() > room.width();
    bars.vertical = view.height() > room.height() - (bars.horizontal ? extent : 0);
    // Asked again because a vertical bar narrows the room.
    bars.horizontal = view.width() > room.width() - (bars.vertical ? extent : 0);
    return bars;
}

// Keeps the point under at fixed: at 100, pos 40, zoom 1 to 2 gives -20.
double posAbout(double pos, double at, double zoom, double newZoom)
{
    return at - (at - pos) / zoom * newZoom;
}

} // namespace sleevo
