#pragma once

#include "document/curvedtext.h"
#include "document/labelgeometry.h"
#include "output/painting.h"
#include "picture/graphic.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <functional>
#include <optional>
#include <vector>

namespace sleevo {

struct TDesign;
class TPictureStrips;

// What output draws of a design at a screen's pixels per inch: the label's shape,
// the picture when shown and the items in stacking order, each with the font and
// colour it is drawn in. Made from the design alone, never from the window.
struct TLabelView {
    struct Picture {
        TGraphic picture;
        QRect box;
        bool stretch = false;
        // Its stretchedPixels when made beforehand (labels of a batch share them).
        std::optional<TBoxPixels> scaled = std::nullopt;
    };
    struct Item {
        QString text;
        QRect box;
        QFont font;
        QColor color;
        TTextCurve curve = TTextCurve::Straight;
        TItemTurn turn = TItemTurn::None;
    };

    int type = 0; // the label type: shape and physical size
    TLabelGeometry geometry;
    std::optional<Picture> picture;
    std::vector<Item> items; // lowest slot first
};

TLabelView labelView(const TDesign &design, int ppi);

// The label as the surface shows it, at its own W × H pixels: white outside a disc
// and in its hole, clipped to the label's shape, without the mover's nodes, painted
// by the same functions that paint the surface on screen.
QImage renderLabelImage(const TLabelView &label);

// The label as a one-page PDF whose page is the label's physical size, drawn as
// the rendering above but in vectors: texts as text in their fonts, outlines as
// curves, the background picture losslessly at its own resolution, all clipped to
// the disc with the hole cut out.
QByteArray renderLabelPdf(const TLabelView &label);

// A one-page PDF of page at resolution dots per inch, drawn by paint from the
// page's corner. Raises AppError when it cannot be made.
QByteArray renderPdfPage(const QPageSize &page, int resolution, const std::function<void(QPainter &)> &paint);
// The same with pages pages, each drawn by paint with its number from 0.
QByteArray renderPdfPages(const QPageSize &page, int resolution, int pages,
                          const std::function<void(QPainter &, int)> &paint);

// Draws the label into (0, 0)-(DW, DH) of target: a plain copy at W × H, otherwise
// every label pixel becomes a block of target pixels (no smoothing), the factors
// DW / W and DH / H independent.
void RenderLabel(const TLabelView &label, QPainter &target, int DW, int DH);

// Draws the label into (0, 0)-(DW, DH) of target as the PDF export draws it:
// texts as text, outlines as curves, the picture from its own pixels (only the
// part that shows; one far finer than the target averaged in blocks no larger
// than a target pixel), so a printer draws each at its own resolution. The
// picture's strips are kept in strips, when given, for the label's next drawing.
void RenderLabelSharp(const TLabelView &label, QPainter &target, int DW, int DH,
                      TPictureStrips *strips = nullptr);

} // namespace sleevo
