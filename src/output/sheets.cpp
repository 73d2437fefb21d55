/*
 * Works out where labels go on paper and paints them there. labelCorners turns a placement into
 * corners in printer pixels, from a stock's label centres or from the paper itself, using the
 * resolution and origin that pageFrame reads from the device. paintPlacedLabels and paintCutMarks
 * then move the painter to such a corner through enterPlacedLabel, which also handles a turned
 * label. renderSheetPdf takes the same path onto a PDF page of the stock's size. formatPlacement
 * and parsePlacement carry the chosen placement as text.
 */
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

const std::vector<Stock> &sheetStocks()
{
    return stockLibrary().stocks;
}

// Null when no stock has the name: parsePlacement then falls back to a default placement, while
// labelCorners raises AppError.
const Stock *sheetStock(const QString &name)
{
    return findStock(sheetStocks(), name).stock;
}

QList<SheetChoice> sheetChoices(int type)
{
    QList<SheetChoice> choices;
    // A stock that fits with warnings is still offered, and the warnings go along with it.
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
    // Looks for the first label type the sheet does take, to name it in the message; takes stays
    // empty when there is none.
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
    // The sheet's name goes last because it may hold commas itself: positions 1 and 3 of a sheet
    // "A, B", sharp with marks, give "sheet,sharp+marks,1 3,A, B".
    return kSheet + u',' + quality + u',' + positions.join(u' ') + u',' + placement.sheet;
}

// Text that cannot be read gives a default placement as a whole instead of an error, so a quality
// or marks read before the failure do not survive it.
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
    // where is not set here, so this branch relies on the default of PrintPlacement being the
    // corner.
    if (parts[0] == kCorner && parts.size() == 2)
        return placement;
    if (parts[0] == kCentre && parts.size() == 2) {
        placement.where = PrintWhere::PaperCentre;
        return placement;
    }
    if (parts[0] != kSheet || parts.size() < 4)
        return {};
    placement.where = PrintWhere::Sheet;
    // Puts a name with commas together again: "sheet,pixels,2,A, B" splits into five parts, and
    // those from the fourth on give "A, B".
    placement.sheet = parts.mid(3).join(u',');
    const Stock *stock = sheetStock(placement.sheet);
    if (!stock)
        return {};
    for (const QString &number : parts[2].split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int p = number.toInt(&ok);
        // Numbers the sheet does not have, repeats and other text are dropped one by one: "3 1 3
        // 99" on a sheet of 10 positions leaves 3 and 1, sorted below to 1 and 3.
        if (ok && p >= 1 && p <= int(stock->centres.size()) && !placement.positions.contains(p))
            placement.positions << p;
    }
    std::sort(placement.positions.begin(), placement.positions.end());
    return placement.positions.isEmpty() ? PrintPlacement{} : placement;
}

void paintCutMarks(QPainter &painter, const PlacedLabel &placed, int type, const PageFrame &page)
{
    painter.save();
    // From here the origin is the label's top left corner and x runs along its width, turned or
    // not, so the marks need no case for a turn.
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
            // Points away from the label: at x = 0 the horizontal mark runs from -2 to -7 mm, at x
            // = w from 2 to 7 mm beyond the edge.
            const qreal out = x == 0 ? -1 : 1, below = y == 0 ? -1 : 1;
            painter.drawLine(QPointF(x + out * along(gap), y), QPointF(x + out * along(gap + length), y));
            painter.drawLine(QPointF(x, y + below * down(gap)), QPointF(x, y + below * down(gap + length)));
        }
    }
    const Folds &folds = labelTypeInfo(type).folds;
    for (int i = 0; i < folds.count; ++i) {
        // Folds are measured from the label's left edge; each gets a mark above the top edge and
        // one below the bottom.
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
        // Negative because the paper's corner lies up and left of the painter's origin: a left
        // margin of 5 mm at 600 dpi gives x = -118.1. Adding it turns a place on the paper into
        // painter coordinates.
        page.paperOrigin = QPointF(-paint.left() * page.dpiX / 25.4, -paint.top() * page.dpiY / 25.4);
        return page;
    }
    page.paperMm = QSizeF(device.width() * 25.4 / page.dpiX, device.height() * 25.4 / page.dpiY);
    return page;
}

bool turnedOnPaper(int type, QSizeF paperMm)
{
    const LabelTypeInfo &row = labelTypeInfo(type);
    // A type without folds is not turned, nor is its size checked against the paper; a paper of
    // unknown size rules out neither way.
    if (row.folds.count == 0 || paperMm.isEmpty())
        return false;
    // A hundredth of a millimetre of slack: the paper's size comes in points.
    const QSizeF label = labelSizeMm(type);
    const auto fits = [&](QSizeF s) {
        return s.width() <= paperMm.width() + 0.01 && s.height() <= paperMm.height() + 0.01;
    };
    // Upright wins when both ways fit. A label of 240 x 120 mm on paper of 210 x 297 mm is too
    // wide, but 120 x 240 mm fits, so it is turned.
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

namespace {

// The label's place for its centre on a point of the paper, to the nearest
// printer pixel; turned, it covers its height across and its width down.
PlacedLabel centredOn(QPointF mm, int type, bool turned, const PageFrame &page)
{
    const LabelTypeInfo &row = labelTypeInfo(type);
    const int w = pixelsFromHundredthsMm(page.dpiX, turned ? row.height : row.width);
    const int h = pixelsFromHundredthsMm(page.dpiY, turned ? row.width : row.height);
    const qreal x = mm.x() * page.dpiX / 25.4 + page.paperOrigin.x();
    const qreal y = mm.y() * page.dpiY / 25.4 + page.paperOrigin.y();
    // Rounded once, at the corner, with the half pixel of an odd width kept until then: a centre
    // at 2480.8 and a width of 2801 give 1080.3, so 1080.
    return {QPoint(int(std::lround(x - w / 2.0)), int(std::lround(y - h / 2.0))), turned};
}

std::vector<PlacedLabel> sheetCorners(const Stock &stock, const QList<int> &positions, int type,
                                      const PageFrame &page)
{
    requireSheetFits(stock, type);
    // A stock whose labels lie the other way round prints the label turned.
    const bool turned = stockFit(stock, type).turned;
    std::vector<PlacedLabel> corners;
    for (int p : positions) {
        // Positions count from 1 and centres from 0, so this check must come before the index p -
        // 1 is used.
        if (p < 1 || p > int(stock.centres.size()))
            throw AppError(QStringLiteral("The sheet \"%1\" has no position %2").arg(stock.name()).arg(p));
        corners.push_back(centredOn(stock.centres[size_t(p - 1)], type, turned, page));
    }
    if (corners.empty())
        throw AppError(QStringLiteral("No position of the sheet \"%1\" is chosen").arg(stock.name()));
    return corners;
}

} // namespace

std::vector<PlacedLabel> labelCorners(const PrintPlacement &placement, int type, const PageFrame &page)
{
    if (placement.where == PrintWhere::Sheet) {
        const Stock *stock = sheetStock(placement.sheet);
        if (!stock)
            throw AppError(QStringLiteral("There is no label sheet \"%1\"").arg(placement.sheet));
        return sheetCorners(*stock, placement.positions, type, page);
    }
    // Asked only off a stock sheet, where the paper decides the turn; on a sheet the stock's fit
    // does. Raises AppError when a folded label fits neither way.
    const bool turned = turnedOnPaper(type, page.paperMm);
    const QPointF paperCentre(page.paperMm.width() / 2, page.paperMm.height() / 2);
    // A cover turned to fit the paper goes on its centre.
    if (placement.where == PrintWhere::PaperCentre || turned)
        return {centredOn(paperCentre, type, turned, page)};
    // The painter's own origin: no paperOrigin is added, so on a device with margins this is the
    // printable area's corner, not the paper's.
    return {PlacedLabel{}};
}

void requirePlacementFits(const PrintPlacement &placement, int type, QSizeF paperMm)
{
    // Run for the errors it raises, and the corners are dropped. The fit is judged in millimetres,
    // so a resolution of 1 will do.
    labelCorners(placement, type, PageFrame{1, 1, paperMm, {}});
}

// Changes the painter's transform without saving it, so callers save before and restore after. The
// size returned is along the label's own axes.
QSize enterPlacedLabel(QPainter &painter, const PlacedLabel &placed, int type, const PageFrame &page)
{
    const LabelTypeInfo &row = labelTypeInfo(type);
    painter.translate(placed.corner);
    if (!placed.turned)
        return QSize(pixelsFromHundredthsMm(page.dpiX, row.width), pixelsFromHundredthsMm(page.dpiY, row.height));
    // Turned clockwise, the label's top edge runs down the right of its rectangle
    // and its width along the paper's y axis.
    painter.translate(pixelsFromHundredthsMm(page.dpiX, row.height), 0);
    // With the shift to the right edge before it, a label point (x, y) lands at (height - y, x) in
    // the rectangle: the label's top left corner comes to the top right.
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
        // A single label gets no store, since strips kept for it would hold memory without being
        // drawn again.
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
    // The empty paper origin matches renderPdfPages, which sets the page without margins, so a
    // stock's centres count from the corner of the page.
    const PageFrame page{resolution, resolution, stock.paper, {}};
    // Worked out before the PDF is begun, so a label that does not fit or a wrong position raises
    // AppError before anything is drawn.
    const std::vector<PlacedLabel> corners = sheetCorners(stock, positions, label.type, page);

    return renderPdfPage(QPageSize(stock.paper, QPageSize::Millimeter), resolution,
                         [&](QPainter &p) { paintPlacedLabels(label, p, page, corners, PrintQuality::Sharp); });
}

} // namespace sleevo
