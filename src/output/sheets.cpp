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

// One row per stock; a new stock is one more row.
const std::vector<SheetStock> kSheetStocks = {
    // Avery L7676 as the maker lays it out: two 117 mm disc labels on A4. The
    // same layout as the public template data for Zweckform 6015 (radius
    // 165.827 pt, 131.811 pt from the left, 60.746 pt from the top, 388.346 pt
    // apart), within half a millimetre.
    {u"A4 2 disc labels 117 mm (L7676)", {210, 297}, {117, 117}, ltStandard, {{105, 80.5}, {105, 217.5}}},
    // Avery 5931 and the same Neato layout: two 117.5 mm disc labels on Letter,
    // centres 4.25 in across, 3.0 in and 8.0 in down.
    {u"Letter 2 disc labels 117.5 mm (5931)", {215.9, 279.4}, {117.5, 117.5}, ltStandard,
     {{107.95, 76.2}, {107.95, 203.2}}},
    // Six 78 mm mini-disc labels on A4, two across and three down at 90 mm
    // pitch, centred on the paper. No source: no maker's template data for an
    // A4 sheet of mini-disc labels was found in public template collections or
    // on product pages, so these centres are assumed, not taken from a sheet;
    // check one against the calibration page.
    {u"A4 6 mini disc labels 78 mm", {210, 297}, {78, 78}, ltMiniDisk,
     {{60, 58.5}, {150, 58.5}, {60, 148.5}, {150, 148.5}, {60, 238.5}, {150, 238.5}}},
    // Two 121 x 120 mm jewel-case front inserts on A4, one above the other and
    // meeting at the middle of the paper. No source either: the only A4 insert
    // template found holds one 155 x 125 mm booklet and one 155 x 122 mm tray
    // inlay, not two fronts, so these centres are assumed too.
    {u"A4 2 jewel case inserts 121 x 120 mm", {210, 297}, {121, 120}, ltJewelCase, {{105, 88.5}, {105, 208.5}}},
};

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

const std::vector<SheetStock> &sheetStocks()
{
    return kSheetStocks;
}

const SheetStock *sheetStock(const QString &name)
{
    for (const SheetStock &stock : kSheetStocks) {
        if (QString::fromUtf16(stock.name) == name)
            return &stock;
    }
    return nullptr;
}

QList<SheetChoice> sheetChoices()
{
    QList<SheetChoice> choices;
    for (const SheetStock &stock : kSheetStocks)
        choices.append({QString::fromUtf16(stock.name), int(stock.centres.size())});
    return choices;
}

void requireSheetFits(const SheetStock &stock, int type)
{
    const int stockType = stock.type;
    if (&labelTypeInfo(type) == &labelTypeInfo(stockType))
        return;
    throw AppError(QStringLiteral("A \"%1\" label does not fit the sheet \"%2\": its positions take \"%3\" labels")
                       .arg(typeCaption(type), QString::fromUtf16(stock.name), typeCaption(stockType)));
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
    const SheetStock *stock = sheetStock(placement.sheet);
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

std::vector<QPoint> labelCorners(const PrintPlacement &placement, int type, const PageFrame &page)
{
    const int size = labelTypeInfo(type).size;
    const int w = pixelsFromHundredthsMm(page.dpiX, size), h = pixelsFromHundredthsMm(page.dpiY, size);
    // The label's centre on a point of the paper, to the nearest printer pixel.
    const auto centredOn = [&](QPointF mm) {
        const qreal x = mm.x() * page.dpiX / 25.4 + page.paperOrigin.x();
        const qreal y = mm.y() * page.dpiY / 25.4 + page.paperOrigin.y();
        return QPoint(int(std::lround(x - w / 2.0)), int(std::lround(y - h / 2.0)));
    };
    switch (placement.where) {
    case PrintWhere::Corner: return {QPoint(0, 0)};
    case PrintWhere::PaperCentre:
        return {centredOn(QPointF(page.paperMm.width() / 2, page.paperMm.height() / 2))};
    case PrintWhere::Sheet: break;
    }
    const SheetStock *stock = sheetStock(placement.sheet);
    if (!stock)
        throw AppError(QStringLiteral("There is no label sheet \"%1\"").arg(placement.sheet));
    requireSheetFits(*stock, type);
    std::vector<QPoint> corners;
    for (int p : placement.positions) {
        if (p < 1 || p > int(stock->centres.size()))
            throw AppError(QStringLiteral("The sheet \"%1\" has no position %2").arg(placement.sheet).arg(p));
        corners.push_back(centredOn(stock->centres[size_t(p - 1)]));
    }
    if (corners.empty())
        throw AppError(QStringLiteral("No position of the sheet \"%1\" is chosen").arg(placement.sheet));
    return corners;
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

QByteArray renderSheetPdf(const TLabelView &label, const SheetStock &stock, const QList<int> &positions)
{
    PrintPlacement placement;
    placement.where = PrintWhere::Sheet;
    placement.sheet = QString::fromUtf16(stock.name);
    placement.positions = positions;
    // Device pixels fine enough that no position is rounded visibly.
    constexpr int resolution = 1200;
    const PageFrame page{resolution, resolution, stock.paper, {}};
    const std::vector<QPoint> corners = labelCorners(placement, label.type, page);

    return renderPdfPage(QPageSize(stock.paper, QPageSize::Millimeter), resolution,
                         [&](QPainter &p) { paintPlacedLabels(label, p, page, corners, PrintQuality::Sharp); });
}

} // namespace sleevo
