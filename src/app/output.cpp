// Export and Print.

#include "app/sleevoform.h"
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

    // 7.
    const QFileInfo existing(name);
    if (existing.exists() && !existing.isDir()
        && mDialogs->question(QStringLiteral("\"%1\" exists, do you want to overwrite it?").arg(fileNameOf(name)),
                              false, MsgButton::No)
            != MsgButton::Yes)
        return;

    // 8.-9.
    writePictureFile(name, format->write(labelView()));

    // 10.
    SavePath = folderOf(name);
}

void TSleevoForm::PrintSpeedButtonClick(QObject *)
{
    // 1.
    const TPrintChoice choice = mDialogs->printDialog(PrinterOffsets);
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
    page.painter().translate(offsetPixels(PrinterOffsets.offset(choice.name), frame.dpiX, frame.dpiY));
    const std::vector<PlacedLabel> placed = labelCorners(placement, type, frame);
    paintPlacedLabels(labelView(), page.painter(), frame, placed, placement.quality);
    if (placement.marks) {
        for (const PlacedLabel &label : placed)
            paintCutMarks(page.painter(), label, type, frame);
    }
}

} // namespace sleevo
