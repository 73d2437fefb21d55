#include "picture/atomicwrite.h"

#include <QSaveFile>

namespace sleevo {

std::optional<FileWriteError> writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileWriteError{FileWriteError::Create, file.errorString()};
    // A failed flush is checked here: commit() would rename a short file into place.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        FileWriteError failed{FileWriteError::Write, file.errorString()};
        file.cancelWriting();
        return failed;
    }
    if (!file.commit())
        return FileWriteError{FileWriteError::Create, file.errorString()};
    return std::nullopt;
}

} // namespace sleevo
