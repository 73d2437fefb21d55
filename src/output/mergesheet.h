#pragma once

// A merge's rows on label sheets: the rows fill the chosen positions in order,
// a new sheet when they are full.

#include <QByteArray>
#include <QList>
#include <functional>

namespace sleevo {

struct Stock;
struct TLabelView;

// The rows' labels (labelOf gives row i's, asked once each, in order) on stock
// at positions (from 1, in the order filled), in vectors as renderSheetPdf draws
// one label: as many pages as the rows take, in one PDF. A background shared
// by the rows is held once. Raises AppError when the label does not fit the
// stock.
QByteArray renderMergedSheetPdf(const Stock &stock, const QList<int> &positions, int rows,
                                const std::function<TLabelView(int row)> &labelOf);

} // namespace sleevo
