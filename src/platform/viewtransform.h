#pragma once

// The one map from the design's pixels to the screen's: the view's zoom (the
// screen's pixels per inch are the design's own, so 100 % is the label's
// physical size). The label surface owns one; the mover and the surface's
// elements go through it, and nothing else multiplies by a zoom.

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace sleevo {

constexpr double kMinViewZoom = 0.25;
constexpr double kMaxViewZoom = 8.0;

struct TViewTransform {
    double scale = 1;
    // The part of the view (in view pixels) the workspace shows: what the
    // surface's elements keep pixels for.
    QRect shown;

    int toView(int designPixels) const;
    QPoint toView(QPoint design) const;
    // Each edge rounded on its own, so boxes that meet in the design meet on the
    // screen.
    QRect toView(const QRect &design) const;
    QPointF toDesignF(QPointF view) const;
    // The design pixel the view pixel lies in.
    QPoint toDesign(QPoint view) const;
    // A view box's edges back in design pixels, each to the nearest.
    QRect toDesign(const QRect &view) const;
};

// An element a view shows through its transform: its box is in design pixels,
// its widget's geometry is the box in the view.
class TViewElement {
public:
    virtual ~TViewElement() = default;
    virtual QRect box() const = 0;
    // The element may keep its own size (a picture that sizes itself).
    virtual void setBox(const QRect &box) = 0;
    virtual const TViewTransform &view() const = 0;
};

// The zoom kept within 25 % to 800 %.
double clampViewZoom(double zoom);
// The next zoom of the steps (25, 33⅓, 50, 66⅔, 100, 125, 150, 200, 300, 400,
// 600, 800 %) above (steps > 0) or below the zoom, steps times; a zoom between
// two steps goes to the neighbour in that direction.
double viewZoomStep(double zoom, int steps);
// The largest zoom at which a label of labelSize design pixels fits into room
// view pixels with margin all round, within 25 % to 800 %.
double fitViewZoom(QSize labelSize, QSize room, int margin);

// One axis of the workspace. A view that fits the room is centred in the whole
// workspace (length full); a longer one scrolls with margin before and after it,
// the scroll bar's value counting from the start of the scrolled length.
struct TScrollAxis {
    bool scrolls = false;
    int maximum = 0; // the scroll bar's range is 0 to maximum
    int page = 0;
    int value = 0;
    int pos = 0; // the view's start in the workspace
};
// room: the inside of the workspace along the axis (from roomStart), less the
// other axis' scroll bar when it shows. wantedPos: where the view's start should
// come, kept as near as the scroll range allows.
TScrollAxis scrollAxis(int full, int roomStart, int room, int length, int margin, double wantedPos);
// The scroll bar's value placing the view at its start.
int scrollAxisPos(int roomStart, int margin, int value);

// Which scroll bars show for a view in a room (the workspace's inside without
// bars), each bar taking extent from the room across it.
struct TScrollBars {
    bool horizontal = false;
    bool vertical = false;
};
TScrollBars scrollBarsFor(QSize view, QSize room, int extent);

// Where the view's start goes so that the design point under at (workspace
// coordinates) stays under it when the zoom goes from zoom to newZoom, along one
// axis: the view started at pos.
double posAbout(double pos, double at, double zoom, double newZoom);

} // namespace sleevo
