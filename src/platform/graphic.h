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

    // Draws the picture scaled to fill target.
    void draw(QPainter &painter, const QRect &target) const;

private:
    QImage mImage;
    QPicture mDrawing;
    QSize mSize;
    bool mIsDrawing = false;
};

// The picture formats by file-name extension, in the order of the open dialog.
struct PictureFormat {
    const char *extension;
    const char *description;
};
const std::vector<PictureFormat> &pictureFormats();

// The open dialog's filter: "All (*.gif;…)|*.gif;…" and one entry per format.
QString pictureFilter();

// Pictures whose decoded size would exceed these are refused as damaged.
constexpr int kMaxPictureSide = 20000;
constexpr qint64 kMaxPicturePixels = 200'000'000;

// Reads a picture file with the decoder its extension names, without regard to case.
// Raises AppError with the program's message when the extension is unknown, the
// file cannot be opened, or its content is damaged.
TGraphic loadPicture(const QString &path);

// Decodes the bytes of a picture file; extension is one of pictureFormats(), in
// lower case.
TGraphic decodePicture(const QString &extension, const QByteArray &bytes);

} // namespace sleevo
