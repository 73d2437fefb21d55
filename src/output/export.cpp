#include "output/export.h"

#include "output/encoders.h"
#include "output/render.h"
#include "platform/dispatch.h"

#include <QSaveFile>

namespace sleevo {

namespace {

template <QByteArray (*encode)(const QImage &)>
QByteArray encoded(const TLabelView &label)
{
    return encode(renderLabelImage(label));
}
constexpr ExportFormat kExportFormats[] = {
    {u".jpg", encoded<encodeJpeg>}, {u".jpeg", encoded<encodeJpeg>}, {u".bmp", encoded<encodeBmp>},
    {u".png", encoded<encodePng>},  {u".gif", encoded<encodeGif>},   {u".pdf", renderLabelPdf},
};

} // namespace

const ExportFormat *exportFormat(const QString &ext)
{
    for (const ExportFormat &f : kExportFormats) {
        if (ext == f.extension)
            return &f;
    }
    return nullptr;
}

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

} // namespace sleevo
