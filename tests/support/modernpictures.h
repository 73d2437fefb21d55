#pragma once

// Pictures of the newer formats, made here with each format's own library
// (its encoder, or its container written by hand where a test needs a file no
// encoder makes).

#include <QByteArray>
#include <QImage>

namespace sleevo::test {

// WebP of an ARGB32 picture: lossless keeps every pixel.
QByteArray makeWebp(const QImage &image, bool lossless);
// An animation of `frames` frames: `first`, then `rest` over and over (each
// lossless, the size of the canvas).
QByteArray makeAnimatedWebp(const QImage &first, const QImage &rest, int frames);

// HEIC (x265) or AVIF (rav1e) of an ARGB32 picture, its alpha kept when it has
// one; `orientation` 1 to 8 as EXIF numbers them, the file stores the picture
// turned the other way so that it shows upright. bits: 8 or 10.
QByteArray makeHeic(const QImage &image, int orientation = 1, int bits = 8);
QByteArray makeAvif(const QImage &image);

// JPEG XL of an ARGB32 picture, lossless.
QByteArray makeJxl(const QImage &image);

// TIFF kinds the reader must take.
enum class TiffKind { Rgb8Strips, Rgba8Tiles, Rgb16, Grey8, Grey16, Bilevel, Palette4, Cmyk8 };
// The picture in that kind (colours reduced as the kind must), stored turned
// as its orientation tag says; pages after the first hold it in opposite colours.
QByteArray makeTiff(const QImage &image, TiffKind kind, int orientation = 1, int pages = 1);
// What a kind keeps of a picture's colours, as the reader should show them.
QImage tiffColours(const QImage &image, TiffKind kind);

// The picture turned as a reader must show a file stored with this EXIF
// orientation (1 to 8).
QImage stored(const QImage &upright, int orientation);

} // namespace sleevo::test
