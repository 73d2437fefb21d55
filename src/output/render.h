#pragma once

#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <vector>

namespace sleevo {

class TImage;
class TItemLabel;
class TShape;

// What output reads of the label surface, as it stands: built by the window in
// one place, never changed by output.
struct TLabelView {
    int type = 0;                          // the label type: shape and physical size
    QSize size;                            // the surface's W × H pixels
    QRegion region;                        // the surface's pixels (its shape)
    std::vector<const TShape *> outlines;  // the shown outlines, bottom first
    const TImage *picture = nullptr;       // the background picture when shown
    std::vector<const TItemLabel *> items; // the shown items in slot order
    QRect holeBox;                         // the hole panel; empty for a case insert
    QRegion hole;                          // the hole's pixels within it
};

// The label as the surface shows it, at its own W × H pixels: white outside a disc
// and in its hole, clipped to the label's shape, without the mover's nodes, painted
// by the same functions that paint the surface on screen.
QImage renderLabelImage(const TLabelView &label);

// The label as a one-page PDF whose page is the label's physical size, drawn as
// the rendering above but in vectors: texts as text in their fonts, outlines as
// curves, the background picture losslessly at its own resolution, all clipped to
// the disc with the hole cut out.
QByteArray renderLabelPdf(const TLabelView &label);

// Draws the label into (0, 0)-(DW, DH) of target: a plain copy at W × H, otherwise
// every label pixel becomes a block of target pixels (no smoothing), the factors
// DW / W and DH / H independent.
void RenderLabel(const TLabelView &label, QPainter &target, int DW, int DH);

// Draws the label into (0, 0)-(DW, DH) of target as the PDF export draws it:
// texts as text, outlines as curves, the picture from its own pixels, so a
// printer draws each at its own resolution.
void RenderLabelSharp(const TLabelView &label, QPainter &target, int DW, int DH);

// A one-page print job: begun on printer with the page's origin at the corner of
// the printable area (paper and orientation as chosen), images kept lossless,
// and ended on every path once begun. Raises AppError when it cannot start.
class TPrintPage {
public:
    explicit TPrintPage(QPaintDevice *printer);
    ~TPrintPage() { mPainter.end(); }
    TPrintPage(const TPrintPage &) = delete;
    TPrintPage &operator=(const TPrintPage &) = delete;
    QPainter &painter() { return mPainter; }

private:
    QPainter mPainter;
};

} // namespace sleevo
