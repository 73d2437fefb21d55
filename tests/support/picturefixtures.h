#pragma once

// Small picture files of every format, made here by the tests.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

namespace sleevo::test {

// A picture with more colours than a GIF holds.
QImage colourful(int w, int h);

QByteArray encodeWithQt(const QImage &image, const char *format);
// A GIF of the image's colours (at most 256), with transparentIndex not drawn
// (or -1); palette index i is the i-th distinct colour in row order.
QByteArray makeGif(const QImage &image, int transparentIndex);
// An enhanced metafile of size × size device pixels that fills rect in color
// and draws nothing else.
QByteArray makeEmf(int size, QRect rect, QColor color);
// A placeable Windows metafile at 96 units per inch that does the same.
QByteArray makeWmf(int size, QRect rect, QColor color);

// The message of the AppError that f raises; "(no error)" when it raises none.
QString messageOf(const std::function<void()> &f);

// Writes bytes to a file and returns its path.
QString writeFile(const QString &path, const QByteArray &bytes);

// Picture paths that name no picture file one can read whole: links to devices
// that never end, a pipe nobody writes to, a directory, and a sparse file far
// larger than any bitmap within the size bounds. Made in folder (which removes
// them), each with the message loading it must give.
struct HostilePicture {
    const char *name;
    QString path;
    QString message;
};
std::vector<HostilePicture> makeHostilePictures(const QString &folder);

} // namespace sleevo::test
