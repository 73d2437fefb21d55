#include "document/picturesearch.h"

#include "document/paths.h"

#include <QFileInfo>

namespace sleevo {

namespace {

// "C:..." names a drive, whichever separator follows.
bool hasDriveLetter(const QString &path)
{
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter();
}

} // namespace

QString findMovedPicture(const QString &picturePath, const QString &labelFile)
{
    QString path = picturePath;
    path.replace(u'\\', u'/');
    if (path.isEmpty())
        return {};
    const QString labelFolder = QFileInfo(labelFile).absolutePath() + u'/';

    // A relative path, as a label kept beside its pictures names them.
    if (!path.startsWith(u'/') && !hasDriveLetter(path)) {
        const QString relative = labelFolder + path;
        if (fileExists(relative))
            return QFileInfo(relative).absoluteFilePath();
    }

    // The bare file name, in the label file's folder.
    QString name = fileNameOf(path);
    if (hasDriveLetter(name))
        name = name.mid(2);
    if (name.isEmpty() || name == u"." || name == u"..")
        return {};
    const QString beside = labelFolder + name;
    return fileExists(beside) ? beside : QString();
}

} // namespace sleevo
