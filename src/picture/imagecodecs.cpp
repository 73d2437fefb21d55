#include "picture/imagecodecs.h"

#include "picture/apperror.h"
#include "picture/gifhandle.h"
#include "picture/jpegerrors.h"
#include "picture/largememory.h"
#include "picture/graphic.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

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

namespace {

// A channel of n bits widened to 8 with its high bits repeated below, so that
// full scale stays 255; a wider channel keeps its top 8 bits.
int widenChannel(quint32 value, int bits)
{
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return int(value >> (bits - 8));
    int wide = 0;
    for (int filled = 0; filled < 8; filled += bits)
        wide |= int((value << 8 >> bits) >> filled);
    return wide & 0xFF;
}

struct ChannelMask {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;
    // False for a mask whose bits are not one run.
    bool set(quint32 m)
    {
        mask = m;
        shift = m ? qCountTrailingZeroBits(m) : 0;
        bits = qPopulationCount(m);
        return !m || ((m >> shift) & ((m >> shift) + 1)) == 0;
    }
    int of(quint32 pixel) const { return widenChannel((pixel & mask) >> shift, bits); }
};

quint32 readLe32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 readLe16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// The fields of a bitmap with an information header of 40 bytes or more that
// the checks below read.
struct BitmapHeader {
    static constexpr qsizetype kFileHeader = 14;
    enum { biRgb = 0, biRle8 = 1, biRle4 = 2, biBitfields = 3, biAlphaBitfields = 6 };
    qint64 fileSize, offset, headerSize, width, height, sizeImage, paletteSize;
    bool topDown;
    int bitCount, planes;
    quint32 compression;
    qint32 density[2];

    static std::optional<BitmapHeader> of(const QByteArray &bytes)
    {
        if (bytes.size() < kFileHeader + 40 || !bytes.startsWith("BM"))
            return std::nullopt;
        BitmapHeader h;
        h.headerSize = readLe32(bytes, 14);
        if (h.headerSize < 40)
            return std::nullopt; // the old core header: left to Qt's reader
        h.fileSize = readLe32(bytes, 2);
        h.offset = readLe32(bytes, 10);
        h.width = qint32(readLe32(bytes, 18));
        const qint64 height = qint32(readLe32(bytes, 22));
        h.height = std::abs(height);
        h.topDown = height < 0;
        h.planes = readLe16(bytes, 26);
        h.bitCount = readLe16(bytes, 28);
        h.compression = readLe32(bytes, 30);
        h.sizeImage = readLe32(bytes, 34);
        h.density[0] = qint32(readLe32(bytes, 38));
        h.density[1] = qint32(readLe32(bytes, 42));
        const qint64 colours = readLe32(bytes, 46);
        h.paletteSize = h.bitCount <= 8 ? (colours ? colours : qint64(1) << h.bitCount) : 0;
        return h;
    }
};

// More pixels a metre than any device has: 25400 a inch.
constexpr qint32 kMaxBitmapDensity = 1'000'000;

// What Qt's reader lets pass but the format forbids: sizes beyond the file, an
// absurd resolution, palette indices beyond the palette, run-length codes that
// write beyond the picture, and run-length pictures stored top-down.
void checkBitmap(const BitmapHeader &h, const QByteArray &bytes, const AppError &damaged)
{
    const qint64 size = bytes.size();
    if ((h.fileSize != 0 && h.fileSize > size) || h.offset > size || h.sizeImage > size - h.offset)
        throw damaged;
    for (qint32 d : h.density) {
        if (d < 0 || d > kMaxBitmapDensity)
            throw damaged;
    }
    if ((h.bitCount != 1 && h.bitCount != 2 && h.bitCount != 4 && h.bitCount != 8) || h.width <= 0)
        return;
    const uchar *data = reinterpret_cast<const uchar *>(bytes.constData());
    auto index = [&](int i) {
        if (i >= h.paletteSize)
            throw damaged;
    };

    const bool rle = h.compression == BitmapHeader::biRle8 || h.compression == BitmapHeader::biRle4;
    if (!rle) {
        if (h.compression != BitmapHeader::biRgb)
            return;
        const int bits = h.bitCount;
        const qint64 stride = (h.width * bits + 31) / 32 * 4;
        const qint64 rows = std::min(h.height, (size - h.offset) / stride);
        for (qint64 y = 0; y < rows; ++y) {
            const uchar *row = data + h.offset + y * stride;
            for (qint64 x = 0; x < h.width; ++x) {
                const qint64 bit = x * bits;
                index((row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1));
            }
        }
        return;
    }

    if (h.topDown)
        throw damaged;
    const bool four = h.compression == BitmapHeader::biRle4;
    qint64 x = 0, y = 0, pos = h.offset;
    // Pixels written at (x, y) onwards: inside the picture, of palette colours.
    auto run = [&](qint64 count, auto colourOf) {
        if (y >= h.height || x + count > h.width)
            throw damaged;
        for (qint64 i = 0; i < count; ++i)
            index(colourOf(i));
        x += count;
    };
    while (pos + 1 < size) {
        const int n = data[pos], c = data[pos + 1];
        pos += 2;
        if (n > 0) {
            run(n, [&](qint64 i) { return four ? (i % 2 ? c & 15 : c >> 4) : c; });
        } else if (c == 0) {
            x = 0;
            ++y;
        } else if (c == 1) {
            return;
        } else if (c == 2) {
            if (pos + 1 >= size)
                throw damaged;
            x += data[pos];
            y += data[pos + 1];
            pos += 2;
            if (x > h.width || y > h.height)
                throw damaged;
        } else {
            const qint64 bytesUsed = four ? (c + 1) / 2 : c;
            if (pos + bytesUsed > size)
                throw damaged;
            const uchar *p = data + pos;
            run(c, [&](qint64 i) { return four ? (i % 2 ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]; });
            pos += (bytesUsed + 1) / 2 * 2;
        }
    }
}

// Bitmaps of 16 bits a pixel, plain (5-5-5) or with colour masks. Qt's reader
// widens their channels by shifting alone, so white came out grey.
// std::nullopt when the file is some other kind of bitmap.
std::optional<QImage> decodeBmp16(const BitmapHeader &h, const QByteArray &bytes, const AppError &damaged)
{
    if (h.headerSize > 124 || h.bitCount != 16
        || (h.compression != BitmapHeader::biRgb && h.compression != BitmapHeader::biBitfields
            && h.compression != BitmapHeader::biAlphaBitfields))
        return std::nullopt;
    if (!pictureSizeAllowed(h.width, h.height) || h.planes != 1)
        throw damaged;

    // The masks follow a 40-byte header, or stand inside a longer one.
    ChannelMask red, green, blue, alpha;
    bool contiguous = true;
    if (h.compression == BitmapHeader::biRgb) {
        red.set(0x7C00);
        green.set(0x03E0);
        blue.set(0x001F);
    } else {
        const qsizetype masks = BitmapHeader::kFileHeader + 40;
        const int count = h.compression == BitmapHeader::biAlphaBitfields || h.headerSize >= 56 ? 4 : 3;
        if (bytes.size() < masks + count * 4)
            throw damaged;
        contiguous = red.set(readLe32(bytes, masks)) && green.set(readLe32(bytes, masks + 4))
            && blue.set(readLe32(bytes, masks + 8)) && (count < 4 || alpha.set(readLe32(bytes, masks + 12)));
    }
    if (!contiguous || ((red.mask | green.mask | blue.mask | alpha.mask) >> 16) != 0)
        throw damaged;

    const qint64 stride = (h.width * 16 + 31) / 32 * 4;
    if (h.offset < BitmapHeader::kFileHeader + h.headerSize || h.offset + stride * h.height > bytes.size())
        throw damaged;

    QImage out(int(h.width), int(h.height), QImage::Format_ARGB32);
    if (out.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < out.height(); ++y) {
        const uchar *src = reinterpret_cast<const uchar *>(bytes.constData()) + h.offset
            + stride * (h.topDown ? y : out.height() - 1 - y);
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const quint32 p = qFromLittleEndian<quint16>(src + 2 * x);
            dst[x] = qRgba(red.of(p), green.of(p), blue.of(p), alpha.mask ? alpha.of(p) : 255);
        }
    }
    return out;
}

} // namespace

QImage decodeBmp(const QByteArray &bytes)
{
    const AppError damaged(QStringLiteral("Bitmap image is not valid"));
    std::optional<QImage> direct;
    if (const std::optional<BitmapHeader> header = BitmapHeader::of(bytes)) {
        checkBitmap(*header, bytes, damaged);
        direct = decodeBmp16(*header, bytes, damaged);
    }
    // Run-length coding stands for at most 255 pixels in two bytes.
    QImage image = direct ? *std::move(direct)
                          : readForced(bytes, "bmp", damaged.message(), 128).convertToFormat(QImage::Format_ARGB32);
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
