#pragma once

#include <QImage>
#include <QPicture>
#include <QSize>
#include <QString>
#include <vector>

class QPainter;

namespace sleevo {

// A decoded picture: pixels with the format's transparency already applied
// (premultiplied alpha), or, for a metafile, its drawing recorded at its natural size.
class TGraphic {
public:
    TGraphic() = default;
    static TGraphic fromImage(QImage image);
    static TGraphic fromDrawing(QPicture drawing, QSize naturalSize);

    bool isEmpty() const { return mSize.isEmpty(); }
    QSize size() const { return mSize; }
    const QImage &image() const { return mImage; }
    bool isDrawing() const { return mIsDrawing; }
    // Which decoded picture this is: copies share it, another decode differs.
    const void *identity() const
    {
        return mIsDrawing ? static_cast<const void *>(mDrawing.data()) : mImage.constBits();
    }

    // Draws the picture scaled to fill target.
    void draw(QPainter &painter, const QRect &target) const;

private:
    QImage mImage;
    QPicture mDrawing;
    QSize mSize;
    bool mIsDrawing = false;
};

// Pictures whose decoded size would exceed these are refused as damaged.
constexpr int kMaxPictureSide = 20000;
constexpr qint64 kMaxPicturePixels = 200'000'000;

// The picture formats by file-name extension, in the order of the open dialog.
struct PictureFormat {
    const char *extension;
    const char *description;
    // The most bytes a file of this format spends on a pixel: with the headers,
    // palettes and metadata a file may carry, this bounds the largest file that
    // can hold a picture within the size bounds.
    int maxBytesPerPixel;
    // The format's damaged-content message.
    QString (*damaged)();
    TGraphic (*decode)(const QByteArray &bytes);
};
const std::vector<PictureFormat> &pictureFormats();

// The largest file of the format that is read at all.
constexpr qint64 kMaxPictureMetadataBytes = 16 << 20;
constexpr qint64 maxPictureFileSize(const PictureFormat &format)
{
    return format.maxBytesPerPixel * kMaxPicturePixels + kMaxPictureMetadataBytes;
}

// The open dialog's filter: "All (*.gif;…)|*.gif;…" and one entry per format.
QString pictureFilter();

// Reads a picture file with the decoder its extension names, without regard to case.
// Raises AppError with the program's message when the extension is unknown, the
// path names no regular file or it cannot be opened, the file is larger than the
// format can be within the size bounds, its content is damaged, or there is not
// memory enough to decode it. A pipe or device is never read from.
TGraphic loadPicture(const QString &path);

// Decodes the bytes of a picture file; extension is one of pictureFormats(), in
// lower case.
TGraphic decodePicture(const QString &extension, const QByteArray &bytes);

} // namespace sleevo
