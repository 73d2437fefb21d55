#pragma once

// The export formats, from a rendered label. Each raises AppError when the library
// fails.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <vector>

namespace sleevo {

// libjpeg's defaults for RGB input at quality 90: baseline, sequential, colour.
QByteArray encodeJpeg(const QImage &image);
// Uncompressed, 32 bits per pixel, rows bottom-up.
QByteArray encodeBmp(const QImage &image);
// Truecolour RGB 8-bit, every row filtered Sub, zlib level 7, no other chunks.
QByteArray encodePng(const QImage &image);
// GIF87a with a local table of at most 256 colours, octree quantised and dithered.
QByteArray encodeGif(const QImage &image);

// The export formats by file-name extension, in the order of the save dialog.
struct PictureEncoder {
    const char *extension; // lower case, without the dot
    const char *description;
    QByteArray (*encode)(const QImage &image);
};
const std::vector<PictureEncoder> &pictureEncoders();

// The encoder of a lower-case extension without the dot; nullptr for none.
const PictureEncoder *pictureEncoder(const QString &extension);

// The save dialog's entries for the encoders: "All (*.png;…)|*.png;…" and one
// entry per format.
QString pictureEncoderFilter();

// The octree colour quantiser (Gervautz–Purgathofer): the top 6 bits of each
// channel, leaves at depth 6, reduced after each pixel while over maxColors
// leaves by merging the most recently created node of the deepest level that has
// children. The palette is in depth-first order.
std::vector<QRgb> octreePalette(const QImage &image, int maxColors = 256);

// Indexes into palette for every pixel, nearest colour with Floyd–Steinberg error
// diffusion per channel, rows in serpentine order.
std::vector<uchar> ditherToPalette(const QImage &image, const std::vector<QRgb> &palette);

} // namespace sleevo
