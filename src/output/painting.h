#pragma once

// The drawing of the label's elements. The surface's widgets paint through these
// functions and so does the output rendering, so screen, export and print agree.

#include "document/curvedtext.h"
#include "document/itemturn.h"
#include "document/labelgeometry.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

class QFont;
class QPainter;

namespace sleevo {

class TGraphic;

// A shape element in its own box of box.width() × box.height() pixels: the figure
// rectangle starts at (p ÷ 2, p ÷ 2) and measures (W − p + 1) × (H − p + 1); a
// circle takes the smaller side for both and is centred along the longer one. The
// figure is filled white and outlined black with a pen p pixels wide, its right and
// bottom edges exclusive. A circle may be given its disc instead, the pixels within
// the pen's outer edge; it is then drawn crisp: the disc white, and a band of p
// whole pixels along its edge, inside it, black.
void paintShape(QPainter &painter, QSize box, ShapeKind kind, int penWidth,
                const QRegion &disc = QRegion());

// A text item's text: one line, tabs expanded, centred horizontally at the top of
// the box, no background; "&" underlines the next character and "&&" draws one "&".
// The painter's clip cuts it at the box's edges. A curved text follows the circle
// round centre (in the painter's coordinates, as box) through the box's middle,
// glyph by glyph, each still text for a vector target. A turned text is laid so in
// its straight frame and turned onto the box (turnPlacement), still text too.
void paintItemText(QPainter &painter, const QRect &box, const QString &text, const QFont &font,
                   const QColor &color, TTextCurve curve = TTextCurve::Straight, QPointF centre = {},
                   TItemTurn turn = TItemTurn::None);

// A text item as pixels: its box's size, transparent but for the text, drawn by
// paintItemText (centre from the box's corner); null for an empty box. The screen
// keeps one per item and output draws the same.
QImage itemImage(QSize box, const QString &text, const QFont &font, const QColor &color,
                 TTextCurve curve = TTextCurve::Straight, QPointF centre = {}, TItemTurn turn = TItemTurn::None);
// The part of it (box coordinates, within the box), drawn alone: the same pixels
// as that part of the whole, at the cost of the part; null for an empty part or
// when there is no memory for it.
QImage itemImage(QSize box, const QRect &part, const QString &text, const QFont &font, const QColor &color,
                 TTextCurve curve = TTextCurve::Straight, QPointF centre = {}, TItemTurn turn = TItemTurn::None);

// The same for an item seen at scale (a view's zoom) in a view box of viewSize
// pixels: the text laid out in the box's own pixels and drawn at the scale, as
// sharp as the view's pixels allow; part is in view pixels. At scale 1 with
// viewSize the box's size it is the image above.
QImage itemImage(QSize box, QSize viewSize, double scale, const QRect &part, const QString &text,
                 const QFont &font, const QColor &color, TTextCurve curve = TTextCurve::Straight,
                 QPointF centre = {}, TItemTurn turn = TItemTurn::None);

// The band of a circle's disc that its pen of penWidth pixels covers (see
// paintShape): what a shape too large to keep as pixels fills by region.
QRegion discBand(const QRegion &disc, int penWidth);

// The part of an element's box (a stretched picture's, an item's), in the box's
// own coordinates, that is made as pixels: the whole box while it is no larger
// than kWholeBoxSurfaces label surfaces, so that drags only copy pixels made
// once, else the part over the surface (box is on the surface), so that a huge
// box costs no more than the surface it shows through.
constexpr int kWholeBoxSurfaces = 9;
QRect pixelBoxPart(const QRect &box, QSize surface);

// The part of a box of boxSize that the screen keeps pixels for, when shown
// (from pixelBoxPart) is to show: all of shown, and when that is not the whole
// box, half a surface around it, so a drag mostly finds its pixels made.
QRect keptBoxPart(const QRect &shown, QSize boxSize, QSize surface);

// An element's pixels for a part of its box, and that part (box coordinates).
struct TBoxPixels {
    QImage pixels;
    QRect part;
};

// The picture scaled to a box of boxSize, for the part shown (box coordinates)
// and the margin keptBoxPart adds to it (empty when there is no memory for it).
TBoxPixels scalePicture(const QImage &source, QSize boxSize, const QRect &shown, QSize surface);

// Whether paintPicture draws the picture on pixels from pixels it scales: a
// stretched photo.
bool scaledOnPixels(const TGraphic &picture, const QRect &box, bool stretch);
// Those pixels: the part of the box over the surface, scaled by scalePicture
// (nothing when no part shows).
TBoxPixels stretchedPixels(const TGraphic &picture, const QRect &box, QSize surface);

// The background picture in its box on the label (surface W × H): at its natural
// size from the box's corner and cut at the box, or stretched to the box. For
// pixels a stretched photo is scaled by scalePicture, or drawn from scaled when
// given (its stretchedPixels, made once for labels that share them); with
// ownResolution (finer targets) it is drawn from its own pixels.
void paintPicture(QPainter &painter, const TGraphic &picture, const QRect &box, bool stretch, QSize surface,
                  bool ownResolution, const TBoxPixels *scaled = nullptr);

} // namespace sleevo
