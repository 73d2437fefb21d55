#include "output/mergesheet.h"

#include "document/labeltypes.h"
#include "document/mergetable.h"
#include "output/printpicture.h"
#include "output/render.h"
#include "output/sheets.h"

#include <QPageSize>
#include <QPainter>
#include <optional>

namespace sleevo {

QByteArray renderMergedSheetPdf(const Stock &stock, const QList<int> &positions, int rows,
                                const std::function<TLabelView(int row)> &labelOf)
{
    const int perSheet = int(positions.size());
    if (rows <= 0 || perSheet == 0)
        return {};
    constexpr int resolution = 1200; // as renderSheetPdf: no position rounded visibly
    const PageFrame page{resolution, resolution, stock.paper, {}};
    PrintPlacement placement;
    placement.where = PrintWhere::Sheet;
    placement.sheet = stock.name();
    placement.positions = positions;

    // The first label sets the type every row shares, and where the positions lie.
    std::optional<TLabelView> first = labelOf(0);
    const std::vector<PlacedLabel> corners = labelCorners(placement, first->type, page);
    // One set of strips for every row, so the PDF holds a shared picture once.
    TPictureStrips strips;
    return renderPdfPages(QPageSize(stock.paper, QPageSize::Millimeter), resolution,
                          mergeSheetCount(rows, perSheet), [&](QPainter &p, int sheet) {
                              for (int k = 0; k < perSheet && sheet * perSheet + k < rows; ++k) {
                                  const int row = sheet * perSheet + k;
                                  const TLabelView label = row == 0 ? std::move(*first) : labelOf(row);
                                  p.save();
                                  const QSize size = enterPlacedLabel(p, corners[size_t(k)], label.type, page);
                                  RenderLabelSharp(label, p, size.width(), size.height(), &strips);
                                  p.restore();
                              }
                          });
}

} // namespace sleevo
