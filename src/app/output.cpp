// Export and Print.

#include "app/sleevoform.h"

#include "app/merge.h"
#include "mover/mover.h"
#include "print/calibration.h"
#include "output/export.h"
#include "output/exportrules.h"
#include "output/render.h"
#include "print/printpage.h"
#include "document/paths.h"
#include "document/labeltypes.h"
#include "output/sheets.h"

#include <QFileInfo>
#include <QPainter>

namespace sleevo {

// What output draws: the window's design, which the surface shows.
TLabelView TSleevoForm::labelView() const
{
    return sleevo::labelView(mDesign, mPpi);
}

void TSleevoForm::ExportSpeedButtonClick(QObject *)
{
    // 1.-3.
    Mover->SetNodesVisible(false);
    ApplyRememberedFolder(SavePath, SavePictureDialog);
    if (!mDialogs->saveFileDialog(SavePictureDialog))
        return;

    // 4.-6. The extension names the format; none means JPEG.
    const QString name = withExportExtension(SavePictureDialog.FileName);
    SavePictureDialog.FileName = name;
    const QString ext = exportExtension(name);
    const ExportFormat *format = exportFormat(asciiLower(ext));

    // A name the program cannot write is said so, rather than writing nothing
    // silently; the folder is still remembered, as for any export.
    if (!format) {
        SavePath = folderOf(name);
        throw AppError(QStringLiteral("Unknown picture file extension (.%1)").arg(ext.mid(1)));
    }

    // A merge writes a file for each row, named as sleevo-export names them.
    const TMergeTable *table = MergeTable();
    const QStringList names = table ? mergeFileNames(*table, QFileInfo(name).completeBaseName()) : QStringList();
    QStringList outputs;
    for (const QString &row : names)
        outputs << folderOf(name) + row + ext;
    if (!table)
        outputs << name;

    // 7. The first file that exists is asked about, for all of them.
    for (const QString &output : std::as_const(outputs)) {
        const QFileInfo existing(output);
        if (!existing.exists() || existing.isDir())
            continue;
        if (mDialogs->question(
                QStringLiteral("\"%1\" exists, do you want to overwrite it?").arg(fileNameOf(output)), false,
                MsgButton::No)
            != MsgButton::Yes)
            return;
        break;
    }

    // 8.-9.
    for (qsizetype row = 0; row < outputs.size(); ++row) {
        const TLabelView view =
            table ? sleevo::labelView(mergedDesign(mDesign, *table, int(row), mPpi), mPpi) : labelView();
        writePictureFile(outputs[row], format->write(view));
    }

    // 10.
    SavePath = folderOf(name);
}

void TSleevoForm::PrintSpeedButtonClick(QObject *)
{
    // 1. A merge's rows, as the dialog's "Rows" range chooses them.
    const TMergeTable *table = MergeTable();
    const TPrintChoice choice = mDialogs->printDialog(PrinterOffsets, table ? table->rowCount() : 0);
    QPaintDevice *printer = choice.printer;
    if (!printer)
        return;

    // 2.-3. The job ends on every path once begun (6.). A label that does not
    // fit the chosen sheet is said so before anything is sent to the printer.
    Mover->SetNodesVisible(false);
    const PrintPlacement placement = PrinterOffsets.placement(choice.name);
    const int type = mDesign.type;
    requirePlacementFits(placement, type, pageFrame(*printer).paperMm);
    TPrintPage page(printer);

    // 4.-5. The physical size at the printer's own resolution on each axis, where
    // the placement puts it, moved by the printer's calibration when it has one.
    const PageFrame frame = pageFrame(*printer);
    const QPoint offset = offsetPixels(PrinterOffsets.offset(choice.name), frame.dpiX, frame.dpiY);
    const std::vector<PlacedLabel> corners = labelCorners(placement, type, frame);
    const auto marks = [&](const PlacedLabel &label) {
        if (placement.marks)
            paintCutMarks(page.painter(), label, type, frame);
    };
    if (!table) {
        page.painter().translate(offset);
        paintPlacedLabels(labelView(), page.painter(), frame, corners, placement.quality);
        for (const PlacedLabel &label : corners)
            marks(label);
        return;
    }

    // One row to a label: one to a page at the corner or centre, on a sheet the
    // next position, a new sheet when they are full.
    const int last = choice.lastRow < 0 ? table->rowCount() - 1 : std::min(choice.lastRow, table->rowCount() - 1);
    const int perPage = int(corners.size());
    for (int row = std::max(choice.firstRow, 0), k = 0; row <= last; ++row, ++k) {
        if (k > 0 && k % perPage == 0)
            page.newPage();
        PlacedLabel label = corners[size_t(k % perPage)];
        label.corner += offset;
        paintPlacedLabels(sleevo::labelView(mergedDesign(mDesign, *table, row, mPpi), mPpi), page.painter(), frame,
                          {label}, placement.quality);
        marks(label);
    }
}

} // namespace sleevo
