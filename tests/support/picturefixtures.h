#pragma once

// Small picture files of every format, made here by the tests.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

namespace sleevo::test {

QByteArray encodeWithQt(const QImage &image, const char *format);
// A GIF of the image's colours (at most 256), with transparentIndex not drawn
// (or -1); palette index i is the i-th distinct colour in row order.
QByteArray makeGif(const QImage &image, int transparentIndex);
// An enhanced metafile of size × size device pixels that fills rect in color
// and draws nothing else.
QByteArray makeEmf(int size, QRect rect, QColor color);
// A placeable Windows metafile at 96 units per inch that does the same.
QByteArray makeWmf(int size, QRect rect, QColor color);

// Writes bytes to a file and returns its path.
QString writeFile(const QString &path, const QByteArray &bytes);

} // namespace sleevo::test
