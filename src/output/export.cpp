/*
 * Turns a label into the bytes of a chosen format and puts them on disk. One table, built on first
 * use from the picture encoders plus PDF, drives the extension lookup, the dialog filter and the
 * extension list. A caller finds a row by extension, has it write the label to bytes, then passes
 * those to writePictureFile.
 */
#include "output/export.h"

#include "output/exportrules.h"
#include "output/render.h"
#include "picture/apperror.h"
#include "picture/atomicwrite.h"
#include "picture/encoders.h"
#include "picture/formattable.h"

namespace sleevo {

QByteArray ExportFormat::write(const TLabelView &label) const
{
    // A null encoder marks the PDF row, which is not rendered to an image first.
    return encoder ? encoder->encode(renderLabelImage(label)) : renderLabelPdf(label);
}

const std::vector<ExportFormat> &exportFormats()
{
    static const std::vector<ExportFormat> formats = [] {
        std::vector<ExportFormat> rows;
        // Rows keep the address of each encoder entry, so those entries must live as long as this
        // static table.
        for (const PictureEncoder &e : pictureEncoders())
            rows.push_back({e.extension, e.description, &e});
        rows.push_back({"pdf", "Portable Document Format", nullptr});
        return rows;
    }();
    return formats;
}

const ExportFormat *exportFormat(const QString &extension)
{
    if (!extension.startsWith(u'.'))
        return nullptr;
    return rowOfExtension(exportFormats(), extension.mid(1));
}

QString exportFilter()
{
    // "All" gathers the pictures; the PDF has its own entry after them.
    std::vector<FilterEntry> pictures;
    QString documents;
    for (const ExportFormat &f : exportFormats()) {
        if (f.encoder)
            pictures.push_back({f.description, f.extension});
        else
            documents += u'|' + filterEntry({f.description, f.extension});
    }
    return filterOfAll(pictures) + documents;
}

QString exportExtensionList(const QString &separator, const QString &lastSeparator)
{
    QString list;
    const std::vector<ExportFormat> &rows = exportFormats();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Only a null lastSeparator falls back to separator; an empty but non-null one is used as
        // it is.
        if (i > 0)
            list += i + 1 == rows.size() && !lastSeparator.isNull() ? lastSeparator : separator;
        list += QLatin1String(rows[i].extension);
    }
    return list;
}

void writePictureFile(const QString &name, const QByteArray &bytes)
{
    const std::optional<FileWriteError> failed = writeFileAtomically(name, bytes);
    if (!failed)
        return;
    const QString text = failed->step == FileWriteError::Write ? QStringLiteral("Cannot write file \"%1\". %2")
                                                               : QStringLiteral("Cannot create file \"%1\". %2");
    // Both values go into a single arg call, so a "%2" within the file name is not taken for a
    // placeholder.
    throw AppError(text.arg(name, failed->reason));
}

} // namespace sleevo
