// Export and Print.

#include "app/sleevoform.h"
#include "mover/mover.h"
#include "output/calibration.h"
#include "output/encoders.h"
#include "output/exportrules.h"
#include "output/render.h"
#include "platform/paths.h"
#include "surface/labeltypes.h"

#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

namespace sleevo {

namespace {

// The encoded picture, or nothing for an extension that writes nothing.
QByteArray encodeByExtension(const QString &ext, const QImage &picture)
{
    if (ext == u".jpg" || ext == u".jpeg")
        return encodeJpeg(picture);
    if (ext == u".bmp")
        return encodeBmp(picture);
    if (ext == u".png")
        return encodePng(picture);
    if (ext == u".gif")
        return encodeGif(picture);
    return {};
}

// Written beside the target and renamed into place, so a failed export never
// leaves a broken file where a good one stood.
void writePictureFile(const QString &name, const QByteArray &bytes)
{
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(name, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2").arg(name, reason));
    }
    if (!file.commit())
        throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(name, file.errorString()));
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
    ext = asciiLower(ext);

    // 7.
    const QFileInfo existing(name);
    if (existing.exists() && !existing.isDir()
        && mDialogs->question(QStringLiteral("\"%1\" exists, do you want to overwrite it?").arg(fileNameOf(name)),
                              false, MsgButton::No)
            != MsgButton::Yes)
        return;

    // 8.-9. Another extension writes nothing and says nothing.
    const QByteArray bytes =
        ext == u".pdf" ? renderLabelPdf(*this) : encodeByExtension(ext, renderLabelImage(*this));
    if (!bytes.isEmpty())
        writePictureFile(name, bytes);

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
