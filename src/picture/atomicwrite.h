#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace sleevo {

// How writing a file failed, with the system's reason: creating it (or putting
// it in place), or writing its bytes.
struct FileWriteError {
    enum Step { Create, Write } step;
    QString reason;
};

// Writes bytes beside path and renames them into place once all are written,
// so a failure never leaves a broken file where a good one stood. Nothing when
// the file was written.
std::optional<FileWriteError> writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace sleevo
