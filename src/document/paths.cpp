/*
 * Judges a path by its file type first and only then by a trial open that is closed at once, so a
 * folder, pipe or device is refused without being opened.
 */
#include "document/paths.h"

#include "picture/apperror.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sleevo {

namespace {

QString systemReason()
{
    // Call it straight after the failed system call, since a later one can overwrite errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

void requireReadableFile(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    QString reason;
    if (::stat(name.constData(), &st) != 0) {
        reason = systemReason();
    } else if (S_ISDIR(st.st_mode)) {
        reason = QStringLiteral("Is a directory");
    } else if (!S_ISREG(st.st_mode)) {
        reason = QStringLiteral("Is not a regular file");
    } else if (const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); fd < 0) {
        reason = systemReason();
    } else {
        ::close(fd);
    }
    if (!reason.isEmpty())
        throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

} // namespace sleevo
