#pragma once

// Export: the label rendered and written in the format its file name asks for.

#include <QByteArray>
#include <QString>
#include <vector>

namespace sleevo {

struct PictureEncoder;
struct TLabelView;

// A format Export writes, one row per file-name extension in the order of the
// save dialog: a picture encoder's, or PDF (no encoder), which the renderer draws
// itself. The dialog's filter, sleevo-export's usage and the dispatch all read
// these rows.
struct ExportFormat {
    const char *extension; // lower case, without the dot
    const char *description;
    const PictureEncoder *encoder = nullptr;
    QByteArray write(const TLabelView &label) const;
};
const std::vector<ExportFormat> &exportFormats();

// The format of a lower-case extension, dot included; nullptr for one the
// program cannot write.
const ExportFormat *exportFormat(const QString &extension);

// The save-picture dialog's filter: all the pictures, each picture format, then PDF.
QString exportFilter();

// The extensions joined by separator, the last two by lastSeparator when given:
// "png, gif, jpg, jpeg, bmp or pdf".
QString exportExtensionList(const QString &separator, const QString &lastSeparator = QString());

// Written beside the target and renamed into place, so a failed export never
// leaves a broken file where a good one stood. Raises AppError.
void writePictureFile(const QString &name, const QByteArray &bytes);

} // namespace sleevo
