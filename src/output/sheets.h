#pragma once

// Where printed labels go on the paper: the label sheet stocks, the placement
// kept per printer, and the print of a label at its placement.

#include "document/placement.h"

#include <QByteArray>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <vector>

class QPaintDevice;
class QPainter;

namespace sleevo {

struct TLabelView;

// The stocks a sheet may be printed on (document/stocks.h): the library's, read
// on first use, and the built-in ones.
const std::vector<Stock> &sheetStocks();
// The stock a name finds (stock names, equivalents, a unique part code); none
// when there is no such stock or the name is an ambiguous code.
const Stock *sheetStock(const QString &name);
// The stocks that take a label of type, as the print dialog lists them.
QList<SheetChoice> sheetChoices(int type);

// Raises AppError, saying why, when a label of type cannot go on stock's
// positions.
void requireSheetFits(const Stock &stock, int type);

// A placement as config.ini keeps it: "corner,pixels", "centre,sharp",
// "sheet,sharp,1 2,NAME" (the name last, so it may hold commas).
QString formatPlacement(const PrintPlacement &placement);
// formatPlacement's text read back; anything unreadable, an unknown stock or no
// valid position is today's placement.
PrintPlacement parsePlacement(const QString &text);

// The page of a print job as the painter sees it, in printer pixels: the
// resolution on each axis, and where the paper's top-left corner lies from the
// painter's origin (the printable area's corner on a printer).
struct PageFrame {
    int dpiX = 0, dpiY = 0;
    QSizeF paperMm;      // the whole paper
    QPointF paperOrigin; // the paper's corner in painter pixels: zero or negative
};
// For a printer whose job has begun: its paper and printable area; for any other
// device its whole extent is the paper and the printable area.
PageFrame pageFrame(QPaintDevice &device);

// How a label of type lies on paper of paperMm: a cover that does not fit the
// paper as it stands but fits it turned is turned a quarter; one that fits
// neither way raises AppError naming both sizes. Discs and case inserts always
// stand upright, and so does anything on paper of no known size.
bool turnedOnPaper(int type, QSizeF paperMm);

// One label on the page: the top-left corner of the rectangle it covers, in
// painter pixels, and whether it is turned a quarter clockwise.
struct PlacedLabel {
    QPoint corner;
    bool turned = false;
};

// Where each label goes for a label of type placed as placement asks, before any
// calibration offset. Raises AppError when the label does not fit the sheet or
// the paper.
std::vector<PlacedLabel> labelCorners(const PrintPlacement &placement, int type, const PageFrame &page);

// Moves painter's origin to a placed label's own top-left corner, turning it with
// the label; returns the label's W × H printer pixels along its own axes.
QSize enterPlacedLabel(QPainter &painter, const PlacedLabel &placed, int type, const PageFrame &page);

// Raises AppError, as labelCorners does, before a print job is begun on paper of
// paperMm (none: the paper is not checked).
void requirePlacementFits(const PrintPlacement &placement, int type, QSizeF paperMm = {});

// The label drawn at each of corners on target, in the placement's quality, at
// the physical size for the page's resolution.
void paintPlacedLabels(const TLabelView &label, QPainter &target, const PageFrame &page,
                       const std::vector<PlacedLabel> &corners, PrintQuality quality);

// Short lines outside a placed label to cut and crease a plain sheet by: along
// its edges at each corner, and above and below each fold.
void paintCutMarks(QPainter &painter, const PlacedLabel &placed, int type, const PageFrame &page);

// The whole sheet page as a one-page PDF: the label drawn in vectors (as the PDF
// export) at each of positions (from 1). Raises AppError when the label does not
// fit the stock.
QByteArray renderSheetPdf(const TLabelView &label, const Stock &stock, const QList<int> &positions);

} // namespace sleevo
