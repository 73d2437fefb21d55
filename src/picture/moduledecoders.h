#pragma once

// The picture formats whose decoders are modules of the program's own
// (picture/modules/), loaded the first time a picture of that family is read.
// Each raises AppError with its damaged-content message, or with the message
// naming the package it needs when its module or library is missing.

#include "picture/graphic.h"

#include <QByteArray>
#include <QString>

namespace sleevo {

// "<format> image is not valid": the damaged-content message of these formats.
QString pictureNotValid(const char *format);

TGraphic decodeWebp(const QByteArray &bytes); // the first frame of an animation
TGraphic decodeHeic(const QByteArray &bytes); // the primary image, turned as it says
TGraphic decodeHeif(const QByteArray &bytes);
TGraphic decodeAvif(const QByteArray &bytes);
TGraphic decodeTiff(const QByteArray &bytes); // the first page, turned as its tag says
TGraphic decodeJxl(const QByteArray &bytes);
TGraphic decodeSvg(const QByteArray &bytes);  // a drawing at the picture's own size

// An SVG document as the renderer may be given it: no document type (so no
// entities of its own), comments or processing instructions; no reference to
// anything outside it (other files, the network, fonts), embedded pictures only
// PNG, JPEG or GIF data of at most kMaxSvgEmbeddedBytes; at most kMaxSvgDepth
// elements deep and kMaxSvgElements in all, counting what each <use> repeats.
// Raises AppError("SVG image is not valid") for anything beyond that.
QByteArray sanitizeSvg(const QByteArray &bytes);
constexpr int kMaxSvgDepth = 256;
constexpr qint64 kMaxSvgElements = 1'000'000;
constexpr qint64 kMaxSvgEmbeddedBytes = 8 << 20;

} // namespace sleevo
