#pragma once

#include <QString>

namespace sleevo {

// A label made on another machine names its picture where it lay there. When that
// path does not exist here, the picture is looked for beside the label file: first
// at the same relative path from the label file's folder, then by its file name
// alone (also after a drive letter and backslashes). Returns the path found, or an
// empty string.
QString findMovedPicture(const QString &picturePath, const QString &labelFile);

} // namespace sleevo
