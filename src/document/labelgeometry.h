#pragma once

// The label's shape at a screen's pixels per inch: the one rule for each label
// type that the surface, its outlines and output all follow.

#include <QPainterPath>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QSizeF>
#include <vector>

namespace sleevo {

enum class ShapeKind { Rectangle, Circle };

// An outline element: its box on the label, its figure and pen, and for a circle
// the pixels of its disc within the box (see paintShape).
struct TOutline {
    QRect box;
    ShapeKind kind = ShapeKind::Rectangle;
    int penWidth = 1;
    QRegion disc;
};

struct TLabelGeometry {
    QSize size;           // the label's W × H pixels
    QRegion region;       // its pixels: the inscribed disc or the whole square
    TOutline outline;     // the label's outline
    bool hasHole = false; // the disc types
    QRect holeBox;        // the hole on the label
    QRegion hole;         // the hole's pixels, in its own box (inside the ring)
    TOutline holeOutline; // drawn under everything, one pixel up and left of the hole
};

// The label's W × H pixels alone, without its regions.
QSize labelSize(int type, int ppi);
// The label's printed width and height in millimetres.
QSizeF labelSizeMm(int type);
// The x of each of the label's folds on the surface, left to right; none for
// the discs and case inserts.
std::vector<int> foldPixels(int type, int ppi);
TLabelGeometry labelGeometry(int type, int ppi);
// The same label seen at scale (a view's zoom): its boxes scaled with each edge
// rounded to the nearest pixel, pens and the outline's pixel offsets scaled (at
// least one pixel), and each region made by the rules above at the new size, so
// it is drawn crisp at any scale. At scale 1 it is labelGeometry.
TLabelGeometry labelGeometry(int type, int ppi, double scale);

// The pixels whose centres lie in the circle inscribed in box (the smaller side,
// centred along the longer one): a disc that is the same seen from each side.
QRegion circlePixels(const QRect &box);

// The disc less its outermost pixels, those that touch the outside at a side or a
// corner: laid over the disc's outline, it leaves the outline's outer pixel
// showing all round, with no gap at a corner for a line to slip through.
QRegion insideOutline(const QRegion &disc);

// The label's shape as curves with the hole cut out: what vector output clips to
// where pixels clip to the region.
QPainterPath labelShapePath(const TLabelGeometry &g);

} // namespace sleevo
