#pragma once

// The background picture of a print at the printer's resolution: drawn from its
// own pixels, but only where it shows and in strips, so a photo of many
// megapixels costs the print job neither a converted copy of itself nor the
// rows and columns the label's shape cuts away.

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <functional>
#include <map>

class QPainter;

namespace sleevo {

// The part of an image drawn scaled to target that lies within shown (both in
// painter coordinates), as whole source pixels and one more on each side for a
// smoothing filter; empty when none of it shows.
QRect sourcePixelsUnder(QSize image, const QRectF &target, const QRectF &shown);

// How many of an image's pixels across and down make one pixel no smaller than
// a device pixel, when the image spans devicePixels: 1 × 1 unless the image is
// finer than the device.
QSize pixelBlock(QSize image, QSizeF devicePixels);

// The part of image (premultiplied 32-bit pixels) as one pixel for each block of
// its pixels, the mean of them; a block at the part's right or bottom edge may
// be cut short. Raises std::bad_alloc when there is no memory for it.
QImage reducedPart(const QImage &image, const QRect &part, QSize block);

// The rows drawn at once: few enough megabytes that no copy of a whole
// photo exists while a print job writes it (print_bench).
constexpr qint64 kStripPixels = 1 << 20;

// The strips a print job has handed its device, kept while it draws the same
// picture at the other positions of a sheet: the same images again, which a
// PDF writes once however often they are drawn. Strips made of a copy stay in
// memory as long as this does.
class TPictureStrips {
public:
    // The strip of image kept for part in blocks of block, else made by make.
    QImage strip(const QImage &image, const QRect &part, QSize block, const std::function<QImage()> &make);

private:
    qint64 mImage = 0;
    std::map<std::array<int, 6>, QImage> mStrips;
};

// Draws image (premultiplied 32-bit pixels) scaled to target through painter,
// within the painter's clip: in strips of rows, each cut to the columns the clip
// lets show across it and overlapping the next by one row, so that no seam
// shows where two meet. An opaque strip is handed to the device as the pixels
// themselves, without a copy; a picture at least twice as fine as the device
// both ways (or four times one way), by whole blocks (pixelBlock), as the
// blocks' means: never less sharp than the device prints.
// Strips are taken from strips when given.
void drawImageShown(QPainter &painter, const QImage &image, const QRectF &target,
                    TPictureStrips *strips = nullptr);

// The background picture's pixels in its box on the label, as paintPicture
// draws them with ownResolution: at their natural size from the box's corner and
// cut at the box, or stretched to the box; by drawImageShown.
void paintPictureShown(QPainter &painter, const QImage &image, const QRect &box, bool stretch,
                       TPictureStrips *strips = nullptr);

} // namespace sleevo
