#include "output/sheets.h"

#include "output/printpicture.h"
#include "output/render.h"
#include "picture/apperror.h"
#include "document/labelgeometry.h"
#include "document/labeltypes.h"

#include <QLocale>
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
    // The makers' templates in the shared label-template library: Hama 50432-2,
    // a 151 x 117.5 mm CD back inlet with 6.5 mm spines, 30 mm from the left and
    // 160 mm from the top of A4; Hama 50435, a 184 x 275 mm DVD inlet standing
    // on A4 (folds across it at 130.5 and 144.5 mm), 13 mm from the left and
    // 12.5 mm from the top: the cover printed turned.
    {u"A4 CD back card 151 x 117.5 mm (Hama 50432-2)", {210, 297}, {151, 117.5}, ltBackCard, {{105.5, 218.75}}},
    {u"A4 DVD cover 184 x 275 mm (Hama 50435)", {210, 297}, {184, 275}, ltDvdCase, {{105, 150}}, true},
};

const QString kCorner = QStringLiteral("corner");
const QString kCentre = QStringLiteral("centre");
const QString kSheet = QStringLiteral("sheet");
const QString kPixels = QStringLiteral("pixels");
const QString kSharp = QStringLiteral("sharp");
// After the quality, only when marks are asked for: an older copy reads the
// whole placement as today's.
const QString kMarks = QStringLiteral("+marks");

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
    const QString quality =
        (placement.quality == PrintQuality::Sharp ? kSharp : kPixels) + (placement.marks ? kMarks : QString());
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
    QStringList parts = text.split(u',');
    PrintPlacement placement;
    if (parts.size() >= 2 && parts[1].endsWith(kMarks)) {
        placement.marks = true;
        parts[1].chop(kMarks.size());
    }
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

void paintCutMarks(QPainter &painter, const PlacedLabel &placed, int type, const PageFrame &page)
{
    painter.save();
    const QSize size = enterPlacedLabel(painter, placed, type, page);
    // Millimetres along the label's own axes, which a turn swaps on the paper.
    const int dpiAlong = placed.turned ? page.dpiY : page.dpiX, dpiDown = placed.turned ? page.dpiX : page.dpiY;
    const auto along = [&](qreal mm) { return mm * dpiAlong / 25.4; };
    const auto down = [&](qreal mm) { return mm * dpiDown / 25.4; };
    QPen pen(Qt::black);
    pen.setWidthF(std::max(1.0, along(0.2)));
    painter.setPen(pen);
    // Each mark 5 mm long, 2 mm clear of the label, so none prints on it.
    constexpr qreal gap = 2, length = 5;
    const qreal w = size.width(), h = size.height();
    for (const qreal x : {0.0, w}) {
        for (const qreal y : {0.0, h}) {
            const qreal out = x == 0 ? -1 : 1, below = y == 0 ? -1 : 1;
            painter.drawLine(QPointF(x + out * along(gap), y), QPointF(x + out * along(gap + length), y));
            painter.drawLine(QPointF(x, y + below * down(gap)), QPointF(x, y + below * down(gap + length)));
        }
    }
    const Folds &folds = labelTypeInfo(type).folds;
    for (int i = 0; i < folds.count; ++i) {
        const qreal x = pixelsFromHundredthsMm(dpiAlong, folds.at[i]);
        painter.drawLine(QPointF(x, -down(gap)), QPointF(x, -down(gap + length)));
        painter.drawLine(QPointF(x, h + down(gap)), QPointF(x, h + down(gap + length)));
    }
    painter.restore();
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

bool turnedOnPaper(int type, QSizeF paperMm)
{
    const LabelTypeInfo &row = labelTypeInfo(type);
    if (row.folds.count == 0 || paperMm.isEmpty())
        return false;
    // A hundredth of a millimetre of slack: the paper's size comes in points.
    const QSizeF label = labelSizeMm(type);
    const auto fits = [&](QSizeF s) {
        return s.width() <= paperMm.width() + 0.01 && s.height() <= paperMm.height() + 0.01;
    };
    if (fits(label))
        return false;
    if (fits(label.transposed()))
        return true;
    const auto mm = [](QSizeF s) {
        return QStringLiteral("%1 × %2 mm").arg(QLocale::c().toString(s.width(), 'g', 4),
                                                QLocale::c().toString(s.height(), 'g', 4));
    };
    throw AppError(QStringLiteral("A \"%1\" label (%2) does not fit on the paper (%3)")
                       .arg(typeCaption(type), mm(label), mm(paperMm)));
}

std::vector<PlacedLabel> labelCorners(const PrintPlacement &placement, int type, const PageFrame &page)
{
    const LabelTypeInfo &row = labelTypeInfo(type);
    const SheetStock *stock = placement.where == PrintWhere::Sheet ? sheetStock(placement.sheet) : nullptr;
    const bool turned = stock ? stock->turned : placement.where != PrintWhere::Sheet && turnedOnPaper(type, page.paperMm);
    // The rectangle the label covers on the page, turned with it.
    const int w = pixelsFromHundredthsMm(page.dpiX, turned ? row.height : row.width);
    const int h = pixelsFromHundredthsMm(page.dpiY, turned ? row.width : row.height);
    // The label's centre on a point of the paper, to the nearest printer pixel.
    const auto centredOn = [&](QPointF mm) {
        const qreal x = mm.x() * page.dpiX / 25.4 + page.paperOrigin.x();
        const qreal y = mm.y() * page.dpiY / 25.4 + page.paperOrigin.y();
        return PlacedLabel{QPoint(int(std::lround(x - w / 2.0)), int(std::lround(y - h / 2.0))), turned};
    };
    const QPointF paperCentre(page.paperMm.width() / 2, page.paperMm.height() / 2);
    switch (placement.where) {
    // A cover turned to fit the paper goes on its centre.
    case PrintWhere::Corner: return {turned ? centredOn(paperCentre) : PlacedLabel{}};
    case PrintWhere::PaperCentre: return {centredOn(paperCentre)};
    case PrintWhere::Sheet: break;
    }
    if (!stock)
        throw AppError(QStringLiteral("There is no label sheet \"%1\"").arg(placement.sheet));
    requireSheetFits(*stock, type);
    std::vector<PlacedLabel> corners;
    for (int p : placement.positions) {
        if (p < 1 || p > int(stock->centres.size()))
            throw AppError(QStringLiteral("The sheet \"%1\" has no position %2").arg(placement.sheet).arg(p));
        corners.push_back(centredOn(stock->centres[size_t(p - 1)]));
    }
    if (corners.empty())
        throw AppError(QStringLiteral("No position of the sheet \"%1\" is chosen").arg(placement.sheet));
    return corners;
}

void requirePlacementFits(const PrintPlacement &placement, int type, QSizeF paperMm)
{
    labelCorners(placement, type, PageFrame{1, 1, paperMm, {}});
}

QSize enterPlacedLabel(QPainter &painter, const PlacedLabel &placed, int type, const PageFrame &page)
{
    const LabelTypeInfo &row = labelTypeInfo(type);
    painter.translate(placed.corner);
    if (!placed.turned)
        return QSize(pixelsFromHundredthsMm(page.dpiX, row.width), pixelsFromHundredthsMm(page.dpiY, row.height));
    // Turned clockwise, the label's top edge runs down the right of its rectangle
    // and its width along the paper's y axis.
    painter.translate(pixelsFromHundredthsMm(page.dpiX, row.height), 0);
    painter.rotate(90);
    return QSize(pixelsFromHundredthsMm(page.dpiY, row.width), pixelsFromHundredthsMm(page.dpiX, row.height));
}

void paintPlacedLabels(const TLabelView &label, QPainter &target, const PageFrame &page,
                       const std::vector<PlacedLabel> &corners, PrintQuality quality)
{
    // The picture's strips drawn again at every further position, so that a PDF
    // holds them once.
    TPictureStrips strips;
    for (const PlacedLabel &placed : corners) {
        target.save();
        const QSize size = enterPlacedLabel(target, placed, label.type, page);
        const int w = size.width(), h = size.height();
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
    const std::vector<PlacedLabel> corners = labelCorners(placement, label.type, page);

    return renderPdfPage(QPageSize(stock.paper, QPageSize::Millimeter), resolution,
                         [&](QPainter &p) { paintPlacedLabels(label, p, page, corners, PrintQuality::Sharp); });
}

} // namespace sleevo
