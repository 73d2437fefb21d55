#pragma once

// Text laid along a circle around the label's centre: where each glyph goes and
// the box that holds the ink. Coordinates are any one frame the caller chooses
// (the label's, or an item's own), the same for the centre, the middle and the
// results.

#include <QGlyphRun>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <vector>

class QFont;

namespace sleevo {

// How an item's text is laid: the numbers are the label file's "curve" values.
enum class TTextCurve : int {
    Straight = 0,
    AlongTop = 1,    // left to right over the top, letters standing outward
    AlongBottom = 2, // left to right under the bottom, letters standing inward
};

// A file's or a menu's number as a curve; anything unknown is straight.
TTextCurve textCurveOf(int value);

// The centre of a label of size pixels: the disc's centre, or the middle of a case.
QPointF labelCentre(QSize size);
// The middle of a box: where a curved text is centred, halfway along it and at half
// its height.
QPointF boxMiddle(const QRect &box);

// One glyph on the arc.
struct TArcGlyph {
    QGlyphRun run;     // the glyph alone, its origin at (0, 0) on the baseline
    QTransform place;  // the glyph's own coordinates to the caller's frame
    QRectF cell;       // its advance × the line's height, in its own coordinates
    QPointF centre;    // the cell's centre in the caller's frame
    // Underline, strike-out and overline as bars across the cell, in its own
    // coordinates: drawn with the glyph, since a lone glyph's run would place
    // them by its own measure, not the line's.
    std::vector<QRectF> lines;
};

struct TArcText {
    std::vector<TArcGlyph> glyphs; // in reading order, left to right
    QRectF ink;                    // what the glyphs and their decorations cover
};

// The most letters a curved text lays: more than a label's longest circle, a
// 120 mm disc's 377 mm rim, holds at under 0.1 mm a letter.
constexpr size_t kMaxArcGlyphs = 4096;

// The text as an item draws it ("&" marks dropped as in a straight item), laid by
// the glyphs' advances, kerning kept, along the circle through middle around
// centre: the text's middle at middle, the cells' centres at that radius. Glyphs
// that would reach round onto the first are left off. Nothing for Straight.
TArcText layoutArcText(const QString &text, const QFont &font, TTextCurve curve, QPointF centre,
                       QPointF middle);

// An auto-size curved item's box: the smallest box centred on box's middle that
// holds the ink. Each side keeps its parity, so the middle stays exactly where it
// was and measuring again gives the same box.
QRect arcTextBox(const QString &text, const QFont &font, TTextCurve curve, QPointF centre, const QRect &box);

} // namespace sleevo
