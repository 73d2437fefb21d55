#pragma once

// Export: the label rendered and written in the format its file name asks for.

#include <QByteArray>
#include <QString>
#include <optional>

namespace sleevo {

struct PictureEncoder;
struct TLabelView;

// A format Export writes: a picture encoder's, or PDF (no encoder), which the
// renderer draws itself.
struct ExportFormat {
    const PictureEncoder *encoder = nullptr;
    QByteArray write(const TLabelView &label) const;
};

// The format of a lower-case extension, dot included; none for one the program
// cannot write.
std::optional<ExportFormat> exportFormat(const QString &extension);

// Written beside the target and renamed into place, so a failed export never
// leaves a broken file where a good one stood. Raises AppError.
void writePictureFile(const QString &name, const QByteArray &bytes);

} // namespace sleevo
