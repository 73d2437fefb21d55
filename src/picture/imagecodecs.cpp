#include "picture/imagecodecs.h"

#include "picture/apperror.h"
#include "picture/gifhandle.h"
#include "picture/jpegerrors.h"
#include "picture/largememory.h"
#include "picture/graphic.h"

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
    bool outOfMemory;
};

// The one frame that libjpeg may longjmp to: its locals are plain C data, so no
// destructor is skipped. C++ objects are made from the result by the caller.
void decodeJpegRaw(const unsigned char *data, unsigned long size, JpegResult *result)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager jerr;
    unsigned char *volatile pixels = nullptr;
    *result = JpegResult{nullptr, 0, 0, 0, false, false};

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
        result->outOfMemory = true;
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

QString jpegErrorMessage(int code)
{
    return QStringLiteral("JPEG error #%1").arg(code);
}

} // namespace

QString jpegTooLargeMessage()
{
    return jpegErrorMessage(JERR_IMAGE_TOO_BIG);
}

QImage decodeJpeg(const QByteArray &bytes)
{
    JpegResult r;
    decodeJpegRaw(reinterpret_cast<const unsigned char *>(bytes.constData()),
                  static_cast<unsigned long>(bytes.size()), &r);
    if (r.tooLarge)
        throw AppError(jpegTooLargeMessage());
    if (r.outOfMemory)
        throw std::bad_alloc();
    if (r.errorCode)
        throw AppError(jpegErrorMessage(r.errorCode));
    return QImage(r.pixels, r.width, r.height, r.width * 4, QImage::Format_RGB32,
                  [](void *p) { std::free(p); }, r.pixels);
}

// ---- PNG

namespace {

struct PngSource {
    const unsigned char *data;
    size_t size;
    size_t pos;
};

void pngRead(png_structp png, png_bytep out, size_t length)
{
    auto *src = static_cast<PngSource *>(png_get_io_ptr(png));
    if (length > src->size - src->pos)
        png_error(png, "read beyond the end");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

struct Png16Result {
    unsigned char *pixels; // malloc'ed, width * 4 bytes a row, R G B A
    int width;
    int height;
    bool damaged;
    bool outOfMemory;
};

// Pictures of 16 bits a sample, with the classic interface: the simplified one
// takes their samples as linear (mid-grey 0x8080 came out 186) and mixes up the
// passes of interlaced ones. Each sample is scaled to 8 bits as it stands, and no
// gamma is applied. The one frame that libpng may longjmp to holds only C data.
void pngErrorExit(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void decodePng16Raw(const unsigned char *data, size_t size, Png16Result *result)
{
    *result = Png16Result{nullptr, 0, 0, false, false};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorExit, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        result->outOfMemory = true;
        return;
    }
    unsigned char *volatile pixels = nullptr;
    png_bytepp volatile rows = nullptr;
    PngSource source{data, size, 0};

    // 1. Errors return here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(pixels);
        std::free(rows);
        result->damaged = true;
        return;
    }

    // 2. Header, and 8-bit RGBA out of every colour type.
    png_set_read_fn(png, &source, pngRead);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!pictureSizeAllowed(width, height))
        png_error(png, "too large");
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // 3. The rows, every pass.
    const size_t stride = size_t(width) * 4;
    pixels = static_cast<unsigned char *>(allocateLarge(stride * height));
    rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (!pixels || !rows) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::free(pixels);
        std::free(rows);
        result->outOfMemory = true;
        return;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + stride * y;
    png_read_image(png, rows);
    png_read_end(png, nullptr);

    // 4. Done.
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    result->pixels = pixels;
    result->width = int(width);
    result->height = int(height);
}

QImage decodePng16(const QByteArray &bytes, const QString &damaged)
{
    Png16Result r;
    decodePng16Raw(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()), &r);
    if (r.outOfMemory)
        throw std::bad_alloc();
    if (r.damaged)
        throw AppError(damaged);
    const QImage rgba(r.pixels, r.width, r.height, r.width * 4, QImage::Format_RGBA8888,
                      [](void *p) { std::free(p); }, r.pixels);
    QImage out = rgba.convertToFormat(QImage::Format_ARGB32);
    if (out.isNull())
        throw std::bad_alloc();
    return out;
}

} // namespace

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
    if (image.format & PNG_FORMAT_FLAG_LINEAR) { // 16 bits a sample
        png_image_free(&image);
        return decodePng16(bytes, damaged);
    }
    image.format = PNG_FORMAT_BGRA; // QImage's ARGB32 in memory order
    QImage out(int(image.width), int(image.height), QImage::Format_ARGB32);
    if (out.isNull()) {
        png_image_free(&image);
        throw std::bad_alloc();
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

} // namespace

QImage decodeGif(const QByteArray &bytes)
{
    const AppError damaged(QStringLiteral("GIF image is not valid"));
    GifSource source{&bytes, 0};
    int error = 0;
    GifReader gif(DGifOpen(&source, gifRead, &error));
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
            throw std::bad_alloc();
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

// ---- ICO, read by Qt's reader with the format forced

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

QImage decodeIco(const QByteArray &bytes)
{
    // An icon may hold a PNG: deflate stands for at most 1032 bytes in one.
    return readForced(bytes, "ico", QStringLiteral("Icon image is not valid"), 1032 * 8);
}

} // namespace sleevo
