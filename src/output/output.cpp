// Export and Print.

#include "app/sleevoform.h"
#include "mover/mover.h"
#include "output/calibration.h"
#include "output/exportrules.h"
#include "output/render.h"
#include "picture/atomicwrite.h"
#include "picture/encoders.h"
#include "platform/paths.h"
#include "surface/labeltypes.h"

#include <QFileInfo>
#include <QPainter>

namespace sleevo {

namespace {

// Written beside the target and renamed into place, so a failed export never
// leaves a broken file where a good one stood.
void writePictureFile(const QString &name, const QByteArray &bytes)
{
    const std::optional<FileWriteError> failed = writeFileAtomically(name, bytes);
    if (!failed)
        return;
    const QString text = failed->step == FileWriteError::Write ? QStringLiteral("Cannot write file \"%1\". %2")
                                                               : QStringLiteral("Cannot create file \"%1\". %2");
    throw AppError(text.arg(name, failed->reason));
}

} // namespace

void TSleevoForm::ExportSpeedButtonClick(QObject *)
{
    // 1.-3.
    Mover->SetNodesVisible(false);
    ApplyRememberedFolder(SavePath, SavePictureDialog);
    if (!mDialogs->saveFileDialog(SavePictureDialog))
        return;

    // 4.-6. The extension names the format; none means JPEG.
    QString name = SavePictureDialog.FileName;
    QString ext = exportExtension(name);
    if (ext.isEmpty()) {
        ext = QStringLiteral(".jpg");
        name += ext;
        SavePictureDialog.FileName = name;
    }
    const QString format = asciiLower(ext).mid(1);
    const PictureEncoder *encoder = pictureEncoder(format);

    // A name the program cannot write is said so, rather than writing nothing
    // silently; the folder is still remembered, as for any export.
    if (!encoder && !isPdfExtension(format)) {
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
    writePictureFile(name, encoder ? encoder->encode(renderLabelImage(*this)) : renderLabelPdf(*this));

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

    // 2.-3. The job ends on every path once begun (6.).
    Mover->SetNodesVisible(false);
    TPrintPage page(printer);

    // 4.-5. The physical size at the printer's own resolution on each axis,
    // moved by the printer's calibration when it has one.
    const int dpiX = printer->logicalDpiX(), dpiY = printer->logicalDpiY();
    page.painter().translate(offsetPixels(PrinterOffsets.offset(choice.name), dpiX, dpiY));
    const int size = isMiniType(TypeRadioGroup->itemIndex()) ? kMiniSize : kStandardSize;
    RenderLabel(*this, page.painter(), pixelsFromHundredthsMm(dpiX, size), pixelsFromHundredthsMm(dpiY, size));
}

} // namespace sleevo
