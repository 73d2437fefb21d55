/*
 * Corrects where labels land on each printer's page, with an offset in tenths of a millimetre and
 * a placement per printer name. Text from the settings file is parsed into in-memory maps on first
 * request, and write turns the entries set in this run back into text. Printing the calibration
 * page uses the offset and placement passed in, not the stored ones: it checks the fit, opens the
 * job, then draws outline, cross and scales once for each placed label.
 */
#include "print/calibration.h"

#include "document/profile.h"
#include "print/printpage.h"
#include "output/render.h"
#include "output/sheets.h"
#include "platform/dispatch.h"
#include "document/labeltypes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace sleevo {

namespace {

const QString kSection = QStringLiteral("calibration");
const QString kPlacementSection = QStringLiteral("placement");

// Names the profile file cannot hold as keys are kept for this run only.
bool storable(const QString &printer)
{
    // In an ini line '=' ends the key, '[' opens a section, ';' opens a comment and outer spaces
    // are lost, so such a name would not be found again.
    return !printer.isEmpty() && !printer.contains(u'=') && printer.trimmed() == printer
        && !printer.startsWith(u'[') && !printer.startsWith(u';');
}

int clampTenths(int tenths)
{
    return std::clamp(tenths, -kMaxPrintOffset, kMaxPrintOffset);
}

} // namespace

PrintOffset clampOffset(PrintOffset offset)
{
    return {clampTenths(offset.x), clampTenths(offset.y)};
}

QString formatOffset(PrintOffset offset)
{
    // QString::number writes a decimal point whatever the locale, so the comma can only be the
    // separator parseOffset splits at.
    return QString::number(offset.x / 10.0, 'f', 1) + u',' + QString::number(offset.y / 10.0, 'f', 1);
}

PrintOffset parseOffset(const QString &text)
{
    const QStringList parts = text.split(u',');
    // Empty text splits into one part, so a printer with nothing kept ends here with no offset.
    if (parts.size() != 2)
        return {};
    int tenths[2] = {};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        const double mm = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(mm))
            return {};
        // Clamped before the cast, since a huge number would not fit an int. Rounding rather than
        // cutting off makes -0.68 mm -7 tenths, not -6.
        tenths[i] = int(std::nearbyint(std::clamp(mm, -kMaxPrintOffsetMm, kMaxPrintOffsetMm) * 10));
    }
    return clampOffset({tenths[0], tenths[1]});
}

QPoint offsetPixels(PrintOffset offset, int dpiX, int dpiY)
{
    // Tenths times ten are hundredths of a millimetre: an offset of 15 is passed as 150, which is
    // 1.5 mm.
    return {pixelsFromHundredthsMm(dpiX, offset.x * 10), pixelsFromHundredthsMm(dpiY, offset.y * 10)};
}

// Draws from the painter's current origin, so the caller moves and turns the painter first. The
// type's sizes are in hundredths of a millimetre; the two dpi values belong to the label's own
// axes, which differ from the page's when the label is turned.
void paintCalibrationPage(QPainter &painter, int type, int dpiX, int dpiY)
{
    const LabelTypeInfo &row = labelTypeInfo(type);
    const int w = pixelsFromHundredthsMm(dpiX, row.width);
    const int h = pixelsFromHundredthsMm(dpiY, row.height);
    auto x = [dpiX](qreal mm) { return mm * dpiX / 25.4; };
    auto y = [dpiY](qreal mm) { return mm * dpiY / 25.4; };
    const QPointF centre(w / 2.0, h / 2.0);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(Qt::black);
    pen.setWidthF(x(0.15));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The outline along the label's outermost printer pixels.
    const QRectF outline(pen.widthF() / 2, pen.widthF() / 2, w - pen.widthF(), h - pen.widthF());
    if (isCaseType(type))
        painter.drawRect(outline);
    else
        painter.drawEllipse(outline);

    // The centre cross, 10 mm each way.
    painter.drawLine(centre - QPointF(x(10), 0), centre + QPointF(x(10), 0));
    painter.drawLine(centre - QPointF(0, y(10)), centre + QPointF(0, y(10)));

    // Scales across the label through the centre: a tick every millimetre, longer
    // every 5, numbered every 10 with the distance from the label's edge.
    QFont font(QStringLiteral("DejaVu Sans"));
    // A font's pixel size must be above zero, which a very low dpi would otherwise break.
    font.setPixelSize(std::max(1, int(y(2))));
    painter.setFont(font);
    // Each axis along its own length: a cover is wider than high.
    const int mmW = row.width / 100, mmH = row.height / 100;
    const qreal half = pen.widthF() / 2;
    // One loop serves both axes: it runs to the longer one, and each axis stops at its own length.
    for (int i = 0; i <= std::max(mmW, mmH); ++i) {
        const qreal tick = i % 10 == 0 ? 3 : i % 5 == 0 ? 2 : 1;
        const bool numbered = i % 10 == 0 && i != 0;
        // The end ticks lie inside the label, along its outline.
        if (i <= mmW) {
            // Without the clamp half of the first and last tick's pen would fall outside the
            // label; at 0 mm the tick moves in by half a pen width.
            const qreal px = std::clamp(x(i), half, w - half);
            painter.drawLine(QPointF(px, centre.y() - y(tick)), QPointF(px, centre.y() + y(tick)));
            // The edges and the middle, where the cross stands, get no number. Elsewhere the
            // nearer edge counts: on a 120 mm axis the ticks at 30 and 90 both read 30.
            if (numbered && i != mmW && i != mmW / 2)
                painter.drawText(QRectF(px - x(5), centre.y() + y(3.5), x(10), y(3)), Qt::AlignCenter,
                                 QString::number(std::min(i, mmW - i)));
        }
        if (i <= mmH) {
            const qreal py = std::clamp(y(i), half, h - half);
            painter.drawLine(QPointF(centre.x() - x(tick), py), QPointF(centre.x() + x(tick), py));
            if (numbered && i != mmH && i != mmH / 2)
                painter.drawText(QRectF(centre.x() + x(3.5), py - y(1.5), x(10), y(3)),
                                 Qt::AlignLeft | Qt::AlignVCenter, QString::number(std::min(i, mmH - i)));
        }
    }

    // A cover's folds, dashed from edge to edge, to hold against a printed cover.
    QPen dashed = pen;
    dashed.setStyle(Qt::DashLine);
    painter.setPen(dashed);
    for (int i = 0; i < row.folds.count; ++i) {
        const qreal fx = x(row.folds.at[i] / 100.0);
        painter.drawLine(QPointF(fx, 0), QPointF(fx, h));
    }
    painter.restore();
}

// Gives the text kept for the printer, or an empty string when the name is not storable, there is
// no settings file, it cannot be read or it lacks the key. Both parsers take that result, so
// callers need no error path.
QString TPrinterOffsets::readKept(const QString &section, const QString &printer) const
{
    const QString file = mSettingsFile();
    if (!storable(printer) || file.isEmpty())
        return {};
    try {
        const TProfile ini(file);
        return ini.readString(section, printer, QString());
    } catch (const AppError &) {
        // An unreadable settings file: nothing kept, as with none.
        return {};
    }
}

PrintOffset TPrinterOffsets::offset(const QString &printer)
{
    const auto known = mOffsets.constFind(printer);
    if (known != mOffsets.constEnd())
        return *known;
    const PrintOffset read = parseOffset(readKept(kSection, printer));
    // A missing offset is stored too, so the file is read once per printer. The name stays out of
    // mChanged, so write does not add an entry for a printer merely looked at.
    mOffsets.insert(printer, read);
    return read;
}

void TPrinterOffsets::setOffset(const QString &printer, PrintOffset offset)
{
    // Clamped here, so that offset returns the same value now as after a round trip through the
    // file.
    mOffsets.insert(printer, clampOffset(offset));
    mChanged.insert(printer);
}

PrintPlacement TPrinterOffsets::placement(const QString &printer)
{
    const auto known = mPlacements.constFind(printer);
    if (known != mPlacements.constEnd())
        return *known;
    const PrintPlacement read = parsePlacement(readKept(kPlacementSection, printer));
    mPlacements.insert(printer, read);
    return read;
}

void TPrinterOffsets::setPlacement(const QString &printer, const PrintPlacement &placement)
{
    // Kept as config.ini would give it back.
    mPlacements.insert(printer, parsePlacement(formatPlacement(placement)));
    mPlacementsChanged.insert(printer);
}

QList<SheetChoice> TPrinterOffsets::sheets() const
{
    return sheetChoices(mLabelType());
}

void TPrinterOffsets::printCalibrationPage(QPaintDevice &printer, PrintOffset offset, const PrintPlacement &placement)
{
    const int type = mLabelType();
    // Before the job: a wrong sheet or paper prints nothing.
    requirePlacementFits(placement, type, pageFrame(printer).paperMm);
    TPrintPage page(&printer);
    const QPoint shift = offsetPixels(clampOffset(offset), printer.logicalDpiX(), printer.logicalDpiY());
    // Read again rather than reused from the check above, because TPrintPage may have changed the
    // margins since.
    const PageFrame frame = pageFrame(printer);
    for (const PlacedLabel &placed : labelCorners(placement, type, frame)) {
        page.painter().save();
        // The shift comes before the label's own transform, so it runs along the page's axes even
        // for a turned label.
        page.painter().translate(shift);
        enterPlacedLabel(page.painter(), placed, type, frame);
        // A turned label's scales turn with it: its dpi along its own axes swap.
        paintCalibrationPage(page.painter(), type, placed.turned ? frame.dpiY : frame.dpiX,
                             placed.turned ? frame.dpiX : frame.dpiY);
        page.painter().restore();
    }
}

// Writes just the entries set in this run, leaving other printers' lines to the profile. The
// changed marks are not cleared, so a later call writes the same entries again.
void TPrinterOffsets::write(TProfile &ini) const
{
    for (auto it = mOffsets.constBegin(); it != mOffsets.constEnd(); ++it) {
        if (mChanged.contains(it.key()) && storable(it.key()))
            ini.writeString(kSection, it.key(), formatOffset(it.value()));
    }
    for (auto it = mPlacements.constBegin(); it != mPlacements.constEnd(); ++it) {
        if (mPlacementsChanged.contains(it.key()) && storable(it.key()))
            ini.writeString(kPlacementSection, it.key(), formatPlacement(it.value()));
    }
}

} // namespace sleevo
