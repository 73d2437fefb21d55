#include "platform/imagecodecs.h"

#include "platform/dispatch.h"
#include "platform/jpegerrors.h"
#include "platform/largememory.h"
#include "platform/graphic.h"

#include <QBuffer>
#include <QImageReader>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>

namespace sleevo {

bool pictureSizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide
        && width * height <= kMaxPicturePixels;
}

// ---- JPEG

namespace {

// Warnings are about damaged data (a premature end, a corrupt marker): the
// picture is refused like any other damaged one.
void jpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        jpegErrorExit(cinfo);
}

struct JpegResult {
    unsigned char *pixels; // malloc'ed, width * 4 bytes a row, B G R X
    int width;
    int height;
    int errorCode; // 0: decoded
    bool tooLarge;
};

// The one frame that libjpeg may longjmp to: its locals are plain C data, so no
// destructor is skipped. C++ objects are made from the result by the caller.
void decodeJpegRaw(const unsigned char *data, unsigned long size, JpegResult *result)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager jerr;
    unsigned char *volatile pixels = nullptr;
    *result = JpegResult{nullptr, 0, 0, 0, false};

    // 1. The error manager that returns here.
    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = jpegErrorExit;
    jerr.pub.emit_message = jpegEmitMessage;
    jerr.code = 0;
    if (setjmp(jerr.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(pixels);
        result->errorCode = jerr.code ? jerr.code : -1;
        return;
    }

    // 2. Source and header.
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    if (!pictureSizeAllowed(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        result->tooLarge = true;
        return;
    }

    // 3. Output straight into 32-bit rows; CMYK comes as it is and is converted below.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);

    // 4. The scan lines.
    const size_t stride = size_t(cinfo.output_width) * 4;
    pixels = static_cast<unsigned char *>(allocateLarge(stride * cinfo.output_height));
    if (!pixels) {
        jpeg_destroy_decompress(&cinfo);
        result->tooLarge = true;
        return;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Adobe writes CMYK inverted: each channel already holds 255 - ink.
            for (size_t x = 0; x < cinfo.output_width; ++x) {
                unsigned char *p = row + x * 4;
                const unsigned k = p[3];
                const unsigned char r = static_cast<unsigned char>(p[0] * k / 255);
                const unsigned char g = static_cast<unsigned char>(p[1] * k / 255);
                const unsigned char b = static_cast<unsigned char>(p[2] * k / 255);
                p[0] = b;
                p[1] = g;
                p[2] = r;
                p[3] = 255;
            }
        }
    }

    // 5. Done.
    jpeg_finish_decompress(&cinfo);
    result->pixels = pixels;
    result->width = static_cast<int>(cinfo.output_width);
    result->height = static_cast<int>(cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
}

[[noreturn]] void jpegError(int code)
{
    throw AppError(QStringLiteral("JPEG error #%1").arg(code));
}

} // namespace

QImage decodeJpeg(const QByteArray &bytes)
{
    JpegResult r;
    decodeJpegRaw(reinterpret_cast<const unsigned char *>(bytes.constData()),
                  static_cast<unsigned long>(bytes.size()), &r);
    if (r.tooLarge)
        jpegError(JERR_IMAGE_TOO_BIG);
    if (r.errorCode)
        jpegError(r.errorCode);
    return QImage(r.pixels, r.width, r.height, r.width * 4, QImage::Format_RGB32,
                  [](void *p) { std::free(p); }, r.pixels);
}

// ---- PNG

QImage decodePng(const QByteArray &bytes)
{
    const QString damaged = QStringLiteral("PNG image is not valid");
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size())))
        throw AppError(damaged);
    if (!pictureSizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        throw AppError(damaged);
    }
    image.format = PNG_FORMAT_BGRA; // QImage's ARGB32 in memory order
    QImage out(int(image.width), int(image.height), QImage::Format_ARGB32);
    if (out.isNull()) {
        png_image_free(&image);
        throw AppError(damaged);
    }
    if (!png_image_finish_read(&image, nullptr, out.bits(), static_cast<png_int_32>(out.bytesPerLine()),
                               nullptr)) {
        png_image_free(&image);
        throw AppError(damaged);
    }
    return out;
}

// ---- GIF

namespace {

struct GifSource {
    const QByteArray *bytes;
    qsizetype pos;
};

int gifRead(GifFileType *gif, GifByteType *buffer, int length)
{
    auto *src = static_cast<GifSource *>(gif->UserData);
    const qsizetype n = std::min<qsizetype>(length, src->bytes->size() - src->pos);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, src->bytes->constData() + src->pos, size_t(n));
    src->pos += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

} // namespace

QImage decodeGif(const QByteArray &bytes)
{
    const AppError damaged(QStringLiteral("GIF image is not valid"));
    GifSource source{&bytes, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, gifRead, &error));
    if (!gif)
        throw damaged;

    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR)
            throw damaged;
        if (type == TERMINATE_RECORD_TYPE)
            throw damaged; // no frame at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType *block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR)
                throw damaged;
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR)
                    throw damaged;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;

        // The first frame, on a canvas of the logical screen's size.
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR)
            throw damaged;
        const GifImageDesc &d = gif->Image;
        const qint64 canvasW = std::max<qint64>(gif->SWidth, qint64(d.Left) + d.Width);
        const qint64 canvasH = std::max<qint64>(gif->SHeight, qint64(d.Top) + d.Height);
        // LZW codes never stand for more than 4096 pixels each: a picture bigger
        // than its bytes can describe is damaged, however small the file.
        const qint64 describable = qint64(bytes.size()) * 4096;
        if (!pictureSizeAllowed(canvasW, canvasH) || d.Width <= 0 || d.Height <= 0
            || canvasW * canvasH > describable)
            throw damaged;
        const ColorMapObject *map = d.ColorMap ? d.ColorMap : gif->SColorMap;
        if (!map)
            throw damaged;

        QImage out(int(canvasW), int(canvasH), QImage::Format_ARGB32);
        if (out.isNull())
            throw damaged;
        out.fill(Qt::transparent);
        std::vector<GifPixelType> line(size_t(d.Width));
        auto drawLine = [&](int row) {
            QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(d.Top + row)) + d.Left;
            for (int x = 0; x < d.Width; ++x) {
                const int index = line[size_t(x)];
                if (index == transparent || index >= map->ColorCount)
                    continue;
                const GifColorType &c = map->Colors[index];
                dst[x] = qRgb(c.Red, c.Green, c.Blue);
            }
        };
        if (d.Interlace) {
            constexpr int offsets[] = {0, 4, 2, 1};
            constexpr int steps[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int row = offsets[pass]; row < d.Height; row += steps[pass]) {
                    if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR)
                        throw damaged;
                    drawLine(row);
                }
            }
        } else {
            for (int row = 0; row < d.Height; ++row) {
                if (DGifGetLine(gif.get(), line.data(), d.Width) == GIF_ERROR)
                    throw damaged;
                drawLine(row);
            }
        }
        return out;
    }
}

// ---- BMP and ICO, read by Qt's readers with the format forced

namespace {

// maxPixelsPerByte: how many pixels one byte of the file can stand for at most, so
// a small file that declares a huge picture is refused before anything is made.
QImage readForced(const QByteArray &bytes, const char *format, const QString &damaged,
                  qint64 maxPixelsPerByte)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (size.isValid()
        && (!pictureSizeAllowed(size.width(), size.height())
            || qint64(size.width()) * size.height() > qint64(bytes.size()) * maxPixelsPerByte))
        throw AppError(damaged);
    QImage image = reader.read();
    if (image.isNull() || !pictureSizeAllowed(image.width(), image.height()))
        throw AppError(damaged);
    return image;
}

} // namespace

QImage decodeBmp(const QByteArray &bytes)
{
    // Run-length coding stands for at most 255 pixels in two bytes.
    QImage image = readForced(bytes, "bmp", QStringLiteral("Bitmap image is not valid"), 128)
                       .convertToFormat(QImage::Format_ARGB32);
    // Every pixel of the bottom-left pixel's colour is not drawn.
    const QRgb key = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == key)
                row[x] = 0;
        }
    }
    return image;
}

QImage decodeIco(const QByteArray &bytes)
{
    // An icon may hold a PNG: deflate stands for at most 1032 bytes in one.
    return readForced(bytes, "ico", QStringLiteral("Icon image is not valid"), 1032 * 8);
}

} // namespace sleevo
