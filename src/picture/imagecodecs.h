#pragma once

// Decoders of the raster picture formats. Each returns the picture with its
// format's transparency applied, or raises AppError with its damaged-content message.

#include <QByteArray>
#include <QImage>

namespace sleevo {

QImage decodeJpeg(const QByteArray &bytes); // opaque
QImage decodePng(const QByteArray &bytes);  // its own alpha or transparent colour
QImage decodeGif(const QByteArray &bytes);  // the first frame; its transparent colour not drawn
QImage decodeBmp(const QByteArray &bytes);  // the bottom-left pixel's colour not drawn
QImage decodeIco(const QByteArray &bytes);  // the icon's own mask

// The JPEG decoder's message for a picture beyond the size bounds.
QString jpegTooLargeMessage();

// Whether a picture of this size may be decoded at all.
bool pictureSizeAllowed(qint64 width, qint64 height);

} // namespace sleevo
