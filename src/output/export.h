#pragma once

// Export: the label rendered and written in the format its file name asks for.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace sleevo {

struct TLabelView;

// One row per export extension (lower case, dot included).
struct ExportFormat {
    QStringView extension;
    QByteArray (*write)(const TLabelView &label);
};

// The row of a lower-case extension; null for one the program cannot write.
const ExportFormat *exportFormat(const QString &extension);

// Written beside the target and renamed into place, so a failed export never
// leaves a broken file where a good one stood. Raises AppError.
void writePictureFile(const QString &name, const QByteArray &bytes);

} // namespace sleevo
