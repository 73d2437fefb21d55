#pragma once

// Where and how a print lays the label on the paper, as a printer keeps it.

#include "document/stocks.h"

#include <QList>
#include <QString>

namespace sleevo {

// Where a print puts the label: at the printable area's corner, on the centre
// of the paper (a disc tray), or at chosen positions of a label sheet.
enum class PrintWhere { Corner, PaperCentre, Sheet };
// How it is drawn: the screen's pixels enlarged, or at the printer's resolution
// with texts as text and shapes as curves.
enum class PrintQuality { ScreenPixels, Sharp };

struct PrintPlacement {
    PrintWhere where = PrintWhere::Corner;
    PrintQuality quality = PrintQuality::ScreenPixels;
    QString sheet;        // a name of the stock, for a sheet
    QList<int> positions; // the sheet's positions printed, from 1, ascending
    bool marks = false;   // cut and fold marks outside the label
    bool operator==(const PrintPlacement &o) const
    {
        return where == o.where && quality == o.quality && sheet == o.sheet && positions == o.positions
            && marks == o.marks;
    }
};

// A sheet stock as the "Placement" tab offers it for the label printed: the
// stock, and what is worth a warning before printing on it.
struct SheetChoice {
    Stock stock;
    QStringList warnings;
    QString name() const { return stock.name(); }
};

} // namespace sleevo
