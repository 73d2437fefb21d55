#pragma once

// Labels with all the program draws, written as label files.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace sleevo::test {

// A photo-like picture: gradients and shapes, so every encoder has work to do.
QImage photoLike(int w, int h);

// A label of type with the picture (stretch mode as given) and 100 items: texts
// and lines in several faces, sizes, styles and colours, some beyond the
// surface's edges.
QByteArray richLabelText(int type, const QString &picture, int stretch);

} // namespace sleevo::test
