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

// Where each label's top-left corner goes, in painter pixels, for a label of
// type placed as placement asks, before any calibration offset. Raises AppError
// when the label does not fit the sheet.
std::vector<QPoint> labelCorners(const PrintPlacement &placement, int type, const PageFrame &page);

// Raises AppError, as labelCorners does, before a print job is begun.
void requirePlacementFits(const PrintPlacement &placement, int type);

// The label drawn at each of corners on target, in the placement's quality, at
// the physical size for the page's resolution.
void paintPlacedLabels(const TLabelView &label, QPainter &target, const PageFrame &page,
                       const std::vector<QPoint> &corners, PrintQuality quality);

// The whole sheet page as a one-page PDF: the label drawn in vectors (as the PDF
// export) at each of positions (from 1). Raises AppError when the label does not
// fit the stock.
QByteArray renderSheetPdf(const TLabelView &label, const Stock &stock, const QList<int> &positions);

} // namespace sleevo
