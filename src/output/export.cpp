#include "output/export.h"

#include "output/exportrules.h"
#include "output/render.h"
#include "picture/apperror.h"
#include "picture/atomicwrite.h"
#include "picture/encoders.h"

namespace sleevo {

QByteArray ExportFormat::write(const TLabelView &label) const
{
    return encoder ? encoder->encode(renderLabelImage(label)) : renderLabelPdf(label);
}

std::optional<ExportFormat> exportFormat(const QString &extension)
{
    if (!extension.startsWith(u'.'))
        return std::nullopt;
    const QString format = extension.mid(1);
    if (const PictureEncoder *encoder = pictureEncoder(format))
        return ExportFormat{encoder};
    if (isPdfExtension(format))
        return ExportFormat{};
    return std::nullopt;
}

void writePictureFile(const QString &name, const QByteArray &bytes)
{
    const std::optional<FileWriteError> failed = writeFileAtomically(name, bytes);
    if (!failed)
        return;
    const QString text = failed->step == FileWriteError::Write ? QStringLiteral("Cannot write file \"%1\". %2")
                                                               : QStringLiteral("Cannot create file \"%1\". %2");
    throw AppError(text.arg(name, failed->reason));
}

} // namespace sleevo
