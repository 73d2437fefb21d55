// Export and Print.

#include "app/sleevoform.h"
#include "mover/mover.h"
#include "output/calibration.h"
#include "picture/encoders.h"
#include "output/exportrules.h"
#include "output/render.h"
#include "platform/paths.h"
#include "surface/labeltypes.h"

#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>

namespace sleevo {

namespace {

// The export formats by lower-case extension: the label rendered and encoded.
struct ExportFormat {
    QStringView extension;
    QByteArray (*write)(const TSleevoForm &form);
};
template <QByteArray (*encode)(const QImage &)>
QByteArray encoded(const TSleevoForm &form)
{
    return encode(renderLabelImage(form));
}
constexpr ExportFormat kExportFormats[] = {
    {u".jpg", encoded<encodeJpeg>}, {u".jpeg", encoded<encodeJpeg>}, {u".bmp", encoded<encodeBmp>},
    {u".png", encoded<encodePng>},  {u".gif", encoded<encodeGif>},   {u".pdf", renderLabelPdf},
};

const ExportFormat *exportFormat(const QString &ext)
{
    for (const ExportFormat &f : kExportFormats) {
        if (ext == f.extension)
            return &f;
    }
    return nullptr;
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
    writePictureFile(name, format->write(*this));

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
