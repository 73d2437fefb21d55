#pragma once

#include <QFileInfo>
#include <QString>

namespace sleevo {

// The path up to and including its last separator; empty when it has none.
inline QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash >= 0 ? path.left(slash + 1) : QString();
}

// What follows the path's last separator.
inline QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// A file, not a folder, exists at the path.
inline bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// A file given by name that the program reads whole: a regular file it may open.
// A folder, a pipe, a device, a missing or unreadable file raises AppError
// "Cannot open file "<path>". <reason>" rather than reading as an empty file or
// waiting for ever.
void requireReadableFile(const QString &path);

} // namespace sleevo
