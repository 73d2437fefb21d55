#include "output/sheets.h"

#include "output/printpicture.h"
#include "output/render.h"
#include "picture/apperror.h"
#include "document/labeltypes.h"

#include <QPainter>
#include <QPagedPaintDevice>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace sleevo {

namespace {

const QString kCorner = QStringLiteral("corner");
const QString kCentre = QStringLiteral("centre");
const QString kSheet = QStringLiteral("sheet");
const QString kPixels = QStringLiteral("pixels");
const QString kSharp = QStringLiteral("sharp");

QString typeCaption(int type)
{
    return QString::fromUtf16(labelTypeInfo(type).caption);
}

} // namespace

const std::vector<Stock> &sheetStocks()
{
    return stockLibrary().stocks;
}

const Stock *sheetStock(const QString &name)
{
    return findStock(sheetStocks(), name).stock;
}

QList<SheetChoice> sheetChoices(int type)
{
    QList<SheetChoice> choices;
    for (const Stock &stock : sheetStocks()) {
        const StockFit fit = stockFit(stock, type);
        if (fit.fits)
            choices.append({stock, fit.warnings});
    }
    return choices;
}

void requireSheetFits(const Stock &stock, int type)
{
    if (stockFit(stock, type).fits)
        return;
    QString takes;
    for (int t = 0; t < kLabelTypeCount && takes.isEmpty(); ++t) {
        if (stockFit(stock, t).fits)
            takes = typeCaption(t);
    }
    if (takes.isEmpty())
        throw AppError(QStringLiteral("A \"%1\" label does not fit the sheet \"%2\": its labels are %3")
                           .arg(typeCaption(type), stock.name(), stockLabelText(stock)));
    throw AppError(QStringLiteral("A \"%1\" label does not fit the sheet \"%2\": its positions take \"%3\" labels")
                       .arg(typeCaption(type), stock.name(), takes));
}

QString formatPlacement(const PrintPlacement &placement)
{
    const QString quality = placement.quality == PrintQuality::Sharp ? kSharp : kPixels;
    switch (placement.where) {
    case PrintWhere::Corner: return kCorner + u',' + quality;
    case PrintWhere::PaperCentre: return kCentre + u',' + quality;
    case PrintWhere::Sheet: break;
    }
    QStringList positions;
    for (int p : placement.positions)
        positions << QString::number(p);
    return kSheet + u',' + quality + u',' + positions.join(u' ') + u',' + placement.sheet;
}

PrintPlacement parsePlacement(const QString &text)
{
    const QStringList parts = text.split(u',');
    PrintPlacement placement;
    if (parts.size() < 2 || (parts[1] != kPixels && parts[1] != kSharp))
        return {};
    placement.quality = parts[1] == kSharp ? PrintQuality::Sharp : PrintQuality::ScreenPixels;
    if (parts[0] == kCorner && parts.size() == 2)
        return placement;
    if (parts[0] == kCentre && parts.size() == 2) {
        placement.where = PrintWhere::PaperCentre;
        return placement;
    }
    if (parts[0] != kSheet || parts.size() < 4)
        return {};
    placement.where = PrintWhere::Sheet;
    placement.sheet = parts.mid(3).join(u',');
    const Stock *stock = sheetStock(placement.sheet);
    if (!stock)
        return {};
    for (const QString &number : parts[2].split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int p = number.toInt(&ok);
        if (ok && p >= 1 && p <= int(stock->centres.size()) && !placement.positions.contains(p))
            placement.positions << p;
    }
    std::sort(placement.positions.begin(), placement.positions.end());
    return placement.positions.isEmpty() ? PrintPlacement{} : placement;
}

PageFrame pageFrame(QPaintDevice &device)
{
    PageFrame page;
    page.dpiX = device.logicalDpiX();
    page.dpiY = device.logicalDpiY();
    if (auto *paged = dynamic_cast<QPagedPaintDevice *>(&device)) {
        const QPageLayout layout = paged->pageLayout();
        page.paperMm = layout.fullRect(QPageLayout::Millimeter).size();
        // The painter's origin is the printable area's corner, unless the whole
        // paper was asked for (whose paint area is the paper).
        const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
        page.paperOrigin = QPointF(-paint.left() * page.dpiX / 25.4, -paint.top() * page.dpiY / 25.4);
        return page;
    }
    page.paperMm = QSizeF(device.width() * 25.4 / page.dpiX, device.height() * 25.4 / page.dpiY);
    return page;
}

namespace {

// The label's top-left corner, in painter pixels, for its centre on a point of
// the paper, to the nearest printer pixel.
QPoint cornerCentredOn(QPointF mm, int type, const PageFrame &page)
{
    const int size = labelTypeInfo(type).size;
    const int w = pixelsFromHundredthsMm(page.dpiX, size), h = pixelsFromHundredthsMm(page.dpiY, size);
    const qreal x = mm.x() * page.dpiX / 25.4 + page.paperOrigin.x();
    const qreal y = mm.y() * page.dpiY / 25.4 + page.paperOrigin.y();
    return QPoint(int(std::lround(x - w / 2.0)), int(std::lround(y - h / 2.0)));
}

std::vector<QPoint> sheetCorners(const Stock &stock, const QList<int> &positions, int type, const PageFrame &page)
{
    requireSheetFits(stock, type);
    std::vector<QPoint> corners;
    for (int p : positions) {
        if (p < 1 || p > int(stock.centres.size()))
            throw AppError(QStringLiteral("The sheet \"%1\" has no position %2").arg(stock.name()).arg(p));
        corners.push_back(cornerCentredOn(stock.centres[size_t(p - 1)], type, page));
    }
    if (corners.empty())
        throw AppError(QStringLiteral("No position of the sheet \"%1\" is chosen").arg(stock.name()));
    return corners;
}

} // namespace

std::vector<QPoint> labelCorners(const PrintPlacement &placement, int type, const PageFrame &page)
{
    switch (placement.where) {
    case PrintWhere::Corner: return {QPoint(0, 0)};
    case PrintWhere::PaperCentre:
        return {cornerCentredOn(QPointF(page.paperMm.width() / 2, page.paperMm.height() / 2), type, page)};
    case PrintWhere::Sheet: break;
    }
    const Stock *stock = sheetStock(placement.sheet);
    if (!stock)
        throw AppError(QStringLiteral("There is no label sheet \"%1\"").arg(placement.sheet));
    return sheetCorners(*stock, placement.positions, type, page);
}

void requirePlacementFits(const PrintPlacement &placement, int type)
{
    labelCorners(placement, type, PageFrame{1, 1, {}, {}});
}

void paintPlacedLabels(const TLabelView &label, QPainter &target, const PageFrame &page,
                       const std::vector<QPoint> &corners, PrintQuality quality)
{
    const int size = labelTypeInfo(label.type).size;
    const int w = pixelsFromHundredthsMm(page.dpiX, size), h = pixelsFromHundredthsMm(page.dpiY, size);
    // The picture's strips drawn again at every further position, so that a PDF
    // holds them once.
    TPictureStrips strips;
    for (const QPoint corner : corners) {
        target.save();
        target.translate(corner);
        if (quality == PrintQuality::Sharp)
            RenderLabelSharp(label, target, w, h, corners.size() > 1 ? &strips : nullptr);
        else
            RenderLabel(label, target, w, h);
        target.restore();
    }
}

QByteArray renderSheetPdf(const TLabelView &label, const Stock &stock, const QList<int> &positions)
{
    // Device pixels fine enough that no position is rounded visibly.
    constexpr int resolution = 1200;
    const PageFrame page{resolution, resolution, stock.paper, {}};
    const std::vector<QPoint> corners = sheetCorners(stock, positions, label.type, page);

    return renderPdfPage(QPageSize(stock.paper, QPageSize::Millimeter), resolution,
                         [&](QPainter &p) { paintPlacedLabels(label, p, page, corners, PrintQuality::Sharp); });
}

} // namespace sleevo
