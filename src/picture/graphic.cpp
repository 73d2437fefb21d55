#include "picture/graphic.h"

#include "picture/apperror.h"
#include "picture/formattable.h"
#include "picture/imagecodecs.h"
#include "picture/metafile.h"
#include "picture/moduledecoders.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sleevo {

TGraphic TGraphic::fromImage(QImage image)
{
    TGraphic g;
    g.mImage = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Qt answers a failed allocation with a null picture.
    if (g.mImage.isNull() && !image.isNull())
        throw std::bad_alloc();
    g.mSize = g.mImage.size();
    return g;
}

TGraphic TGraphic::fromDrawing(QPicture drawing, QSize naturalSize)
{
    TGraphic g;
    g.mDrawing = std::move(drawing);
    g.mSize = naturalSize;
    g.mIsDrawing = true;
    return g;
}

void TGraphic::draw(QPainter &painter, const QRect &target) const
{
    if (isEmpty() || target.isEmpty())
        return;
    if (!mIsDrawing) {
        painter.drawImage(target, mImage);
        return;
    }
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(qreal(target.width()) / mSize.width(), qreal(target.height()) / mSize.height());
    painter.drawPicture(0, 0, mDrawing);
    painter.restore();
}

namespace {

QString bitmapDamaged() { return QStringLiteral("Bitmap image is not valid"); }
QString metafileDamaged() { return QStringLiteral("Metafile is not valid"); }
QString heifDamaged() { return pictureNotValid("HEIF"); }
QString tiffDamaged() { return pictureNotValid("TIFF"); }

// The decoder fills the fourth byte of every pixel with 255, so its pixels are
// already premultiplied as they stand: taking them as such spares a copy of
// the whole picture (a quarter of a second for a 24-megapixel photo).
TGraphic fromJpeg(const QByteArray &bytes)
{
    QImage image = decodeJpeg(bytes);
    image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    return TGraphic::fromImage(std::move(image));
}

} // namespace

const std::vector<PictureFormat> &pictureFormats()
{
    // Bytes a pixel: GIF's 12-bit codes with their sub-block lengths; PNG's 16-bit
    // RGBA with a filter byte a row and stored deflate blocks; JPEG's four
    // components at the longest Huffman code and extra bits for every coefficient
    // (13.5); a 32-bit bitmap; a 32-bit icon with its mask; a metafile's largest
    // embedded bitmap; then WebP's lossless at its worst with the metadata it
    // may carry; HEIF and JPEG XL with 16-bit RGBA stored; a TIFF of 16-bit CMYK
    // and alpha uncompressed; an SVG, which has no pixels, within the metadata bound.
    static const std::vector<PictureFormat> formats = {
        {"gif", "GIF Image", 2, [] { return QStringLiteral("GIF image is not valid"); },
         [](const QByteArray &b) { return TGraphic::fromImage(decodeGif(b)); }},
        {"png", "Portable Network Graphics", 9, [] { return QStringLiteral("PNG image is not valid"); },
         [](const QByteArray &b) { return TGraphic::fromImage(decodePng(b)); }},
        {"jpg", "JPEG Image File", 14, jpegTooLargeMessage, fromJpeg},
        {"jpeg", "JPEG Image File", 14, jpegTooLargeMessage, fromJpeg},
        {"bmp", "Bitmaps", 4, bitmapDamaged,
         [](const QByteArray &b) { return TGraphic::fromImage(decodeBmp(b)); }},
        {"ico", "Icons", 5, [] { return QStringLiteral("Icon image is not valid"); },
         [](const QByteArray &b) { return TGraphic::fromImage(decodeIco(b)); }},
        {"emf", "Enhanced Metafiles", 4, metafileDamaged, decodeEmf},
        {"wmf", "Metafiles", 4, metafileDamaged, decodeWmf},
        {"webp", "WebP Image", 5, [] { return pictureNotValid("WebP"); }, decodeWebp},
        {"avif", "AVIF Image", 8, [] { return pictureNotValid("AVIF"); }, decodeAvif},
        {"heic", "HEIF Image", 8, heifDamaged, decodeHeic},
        {"heif", "HEIF Image", 8, heifDamaged, decodeHeif},
        {"tif", "TIFF Image", 10, tiffDamaged, decodeTiff},
        {"tiff", "TIFF Image", 10, tiffDamaged, decodeTiff},
        {"svg", "Scalable Vector Graphics", 0, [] { return pictureNotValid("SVG"); }, decodeSvg},
        {"jxl", "JPEG XL Image", 8, [] { return pictureNotValid("JPEG XL"); }, decodeJxl},
    };
    return formats;
}

QString pictureFilter()
{
    return filterOfAll(pictureFormats());
}

namespace {

const PictureFormat *formatOf(const QString &lowerExtension)
{
    return rowOfExtension(pictureFormats(), lowerExtension);
}

[[noreturn]] void unknownExtension(const QString &extension)
{
    throw AppError(QStringLiteral("Unknown picture file extension (.%1)").arg(extension));
}

[[noreturn]] void cannotOpen(const QString &path, const QString &reason)
{
    throw AppError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a file of this type is no picture file; empty for a regular file.
QString notAFileReason(mode_t mode)
{
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("Is a directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("Is a pipe, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("Is a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("Is a socket, not a file");
    return QStringLiteral("Is not a regular file");
}

// Closes a descriptor on every way out.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// The bytes of a regular file no larger than limit. Only the type is looked at
// before opening, and the file is opened without waiting, so a pipe or device
// named here (or by a link) never blocks and is never read; the type is checked
// again on what was opened, in case the path changed in between.
QByteArray readPictureFile(const QString &path, const PictureFormat &format)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        cannotOpen(path, systemReason(errno));
    if (const QString reason = notAFileReason(st.st_mode); !reason.isEmpty())
        cannotOpen(path, reason);

    const Descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0)
        cannotOpen(path, systemReason(errno));
    if (::fstat(file.fd, &st) != 0)
        cannotOpen(path, systemReason(errno));
    if (const QString reason = notAFileReason(st.st_mode); !reason.isEmpty())
        cannotOpen(path, reason);
    if (st.st_size > maxPictureFileSize(format))
        throw AppError(format.damaged());

    // The size found, and no more: a file that grows meanwhile is read as it was.
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(file.fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            cannotOpen(path, systemReason(errno));
        if (n == 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

} // namespace

TGraphic decodePicture(const QString &extension, const QByteArray &bytes)
{
    const PictureFormat *format = formatOf(extension);
    if (!format)
        unknownExtension(extension);
    return format->decode(bytes);
}

TGraphic loadPicture(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
    const PictureFormat *format = formatOf(extension.toLower());
    if (!format)
        unknownExtension(extension);

    // Lack of memory is this picture's failure, like damaged content.
    try {
        return format->decode(readPictureFile(path, *format));
    } catch (const std::bad_alloc &) {
        throw AppError(QStringLiteral("Out of memory"));
    }
}

} // namespace sleevo
