/*
 * Encodes a QImage as WebP, HEIC, AVIF, JPEG XL or TIFF, so that tests have pictures in these
 * formats without stored files. Each encoder starts from argb(), which gives a known 32-bit pixel
 * layout, and returns the finished file as a byte array; encoder failures that are checked are
 * thrown as std::runtime_error. Animated WebP is put together by hand from chunks around still
 * files. For TIFF, stored() lays the pixels out for an orientation, and tiffColours() tells which
 * colours a reader should find, so its rounding must stay in step with makeTiff().
 */
#include "support/modernpictures.h"

#include <QTemporaryDir>
#include <QFile>
#include <QtEndian>
#include <QTransform>

#include <avif/avif.h>
#include <jxl/encode.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace sleevo::test {

namespace {

// Format_ARGB32 is not premultiplied and lies in memory as B, G, R, A on a little-endian machine,
// the order the WebP and AVIF encoders below are told to expect.
QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Returns a whole still WebP file, RIFF header included. Lossy encoding uses quality 90.
QByteArray webpBitstream(const QImage &image, bool lossless)
{
    const QImage px = argb(image);
    uint8_t *out = nullptr;
    const size_t n = lossless ? WebPEncodeLosslessBGRA(px.constBits(), px.width(), px.height(),
                                                       int(px.bytesPerLine()), &out)
                              : WebPEncodeBGRA(px.constBits(), px.width(), px.height(), int(px.bytesPerLine()),
                                               90, &out);
    if (!n)
        throw std::runtime_error("WebP encoding failed");
    // The library allocated the buffer, so the bytes are copied out before WebPFree gives it back.
    QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(n));
    WebPFree(out);
    return bytes;
}

// WebP's 24-bit fields, lowest byte first: 299 becomes 2B 01 00.
void put24(QByteArray &b, unsigned v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff)).append(char((v >> 16) & 0xff));
}

void put32(QByteArray &b, quint32 v)
{
    char le[4];
    qToLittleEndian(v, le);
    b.append(le, 4);
}

QByteArray chunk(const char *fourcc, const QByteArray &payload)
{
    QByteArray c(fourcc, 4);
    put32(c, quint32(payload.size()));
    c += payload;
    // RIFF chunks start at even offsets. The padding byte is not counted in the size: a payload of
    // 5 bytes says 5 but takes 8 + 5 + 1 = 14.
    if (payload.size() % 2)
        c.append('\0');
    return c;
}

} // namespace

QByteArray makeWebp(const QImage &image, bool lossless)
{
    return webpBitstream(image, lossless);
}

// The canvas has the size of first, so rest should be no larger. With frames 1, only first is in
// the file.
QByteArray makeAnimatedWebp(const QImage &first, const QImage &rest, int frames)
{
    // A frame's own chunks are what follows "RIFF" size "WEBP" in its still file.
    auto frameChunk = [](const QImage &image) {
        QByteArray payload;
        // The frame's x and y offsets: it starts at the canvas's top left corner.
        put24(payload, 0);
        put24(payload, 0);
        // WebP stores sizes less one: a width of 300 is written as 299.
        put24(payload, unsigned(image.width() - 1));
        put24(payload, unsigned(image.height() - 1));
        put24(payload, 100); // milliseconds
        payload.append(char(0x02)); // no blending, no disposal
        payload += webpBitstream(image, true).mid(12);
        return chunk("ANMF", payload);
    };
    QByteArray vp8x;
    vp8x.append(char(0x12)); // animation and alpha
    put24(vp8x, 0);
    put24(vp8x, unsigned(first.width() - 1));
    put24(vp8x, unsigned(first.height() - 1));
    QByteArray anim;
    // Background colour 0, then a 16-bit loop count of 0, which means repeat without end.
    put32(anim, 0);
    anim.append('\0').append('\0');
    QByteArray body = QByteArray("WEBP") + chunk("VP8X", vp8x) + chunk("ANIM", anim) + frameChunk(first);
    // The later frames are the same, so rest is encoded once and its chunk appended frames - 1
    // times.
    const QByteArray next = frameChunk(rest);
    body.reserve(body.size() + next.size() * (frames - 1));
    for (int i = 1; i < frames; ++i)
        body += next;
    QByteArray file("RIFF");
    // The size covers "WEBP" and the chunks, but not the 8 bytes of "RIFF" and the size itself.
    put32(file, quint32(body.size()));
    return file + body;
}

// ---- HEIF and AVIF

namespace {

// Called by heif_context_write with the QByteArray passed there as userdata. The message is a
// literal because heif_error keeps only a pointer to it.
heif_error writeHeif(heif_context *, const void *data, size_t size, void *userdata)
{
    static_cast<QByteArray *>(userdata)->append(static_cast<const char *>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void check(const heif_error &e)
{
    if (e.code != heif_error_Ok)
        throw std::runtime_error(e.message);
}

} // namespace

// The pixels are stored as given; orientation, an EXIF number from 1 to 8, is only recorded for
// the reader to apply. More than 8 bits stores each sample in two bytes.
QByteArray makeHeic(const QImage &image, int orientation, int bits)
{
    const QImage px = argb(image);
    // After argb() the format has an alpha channel whatever the source was, so the pixels decide:
    // alpha is stored only if one of them is not opaque.
    const bool alpha = px.hasAlphaChannel() && !px.isNull() && [&] {
        for (int y = 0; y < px.height(); ++y)
            for (int x = 0; x < px.width(); ++x)
                if (qAlpha(px.pixel(x, y)) != 255)
                    return true;
        return false;
    }();
    const bool deep = bits > 8;
    heif_image *img = nullptr;
    check(heif_image_create(px.width(), px.height(), heif_colorspace_RGB,
                            deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                 : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB),
                            &img));
    check(heif_image_add_plane(img, heif_channel_interleaved, px.width(), px.height(), bits));
    int stride = 0;
    // The library may pad its rows, so they are addressed by stride and not by width times
    // channels.
    uint8_t *plane = heif_image_get_plane(img, heif_channel_interleaved, &stride);
    const int channels = alpha ? 4 : 3;
    // The highest sample value, to which 0 to 255 is scaled with rounding: at 10 bits it is 1023,
    // and 128 becomes (128 * 1023 + 127) / 255 = 514.
    const unsigned max = (1u << bits) - 1;
    for (int y = 0; y < px.height(); ++y) {
        for (int x = 0; x < px.width(); ++x) {
            const QRgb c = px.pixel(x, y);
            const unsigned v[4] = {unsigned(qRed(c)), unsigned(qGreen(c)), unsigned(qBlue(c)), unsigned(qAlpha(c))};
            for (int i = 0; i < channels; ++i) {
                if (deep)
                    reinterpret_cast<uint16_t *>(plane + y * stride)[x * channels + i] = uint16_t((v[i] * max + 127) / 255);
                else
                    plane[y * stride + x * channels + i] = uint8_t(v[i]);
            }
        }
    }
    heif_context *ctx = heif_context_alloc();
    heif_encoder *encoder = nullptr;
    check(heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &encoder));
    heif_encoder_set_lossy_quality(encoder, 95);
    // Keeps colour at full resolution; halved chroma would blur the edges between colours.
    heif_encoder_set_parameter_string(encoder, "chroma", "444");
    heif_encoding_options *options = heif_encoding_options_alloc();
    options->image_orientation = heif_orientation(orientation);
    // The context holds the encoded picture from here, so the options, encoder and source image
    // can go before the file is written.
    check(heif_context_encode_image(ctx, img, encoder, options, nullptr));
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(img);
    QByteArray out;
    // The 1 is the version of the writer structure.
    heif_writer writer{1, writeHeif};
    check(heif_context_write(ctx, &writer, &out));
    heif_context_free(ctx);
    return out;
}

QByteArray makeAvif(const QImage &image)
{
    const QImage px = argb(image);
    avifImage *img = avifImageCreate(px.width(), px.height(), 8, AVIF_PIXEL_FORMAT_YUV444);
    avifRGBImage rgb;
    // Takes size and depth from img, so it must come before the fields set below, which override
    // its defaults.
    avifRGBImageSetDefaults(&rgb, img);
    rgb.format = AVIF_RGB_FORMAT_BGRA;
    // The field is not const, but converting from RGB to YUV only reads the pixels.
    rgb.pixels = const_cast<uint8_t *>(px.constBits());
    rgb.rowBytes = uint32_t(px.bytesPerLine());
    avifImageRGBToYUV(img, &rgb);
    avifEncoder *encoder = avifEncoderCreate();
    encoder->codecChoice = AVIF_CODEC_CHOICE_RAV1E; // the AV1 encoder that works here
    encoder->speed = 10;
    // Equal bounds pin the quantizer, so the encoder cannot vary the quality.
    encoder->minQuantizer = encoder->maxQuantizer = 10;
    avifRWData out = AVIF_DATA_EMPTY;
    const avifResult r = avifEncoderWrite(encoder, img, &out);
    // Encoder and image are released before the result is looked at, so they are freed on failure
    // too. The text for r does not depend on them.
    avifEncoderDestroy(encoder);
    avifImageDestroy(img);
    if (r != AVIF_RESULT_OK)
        throw std::runtime_error(avifResultToString(r));
    QByteArray bytes(reinterpret_cast<const char *>(out.data), qsizetype(out.size));
    avifRWDataFree(&out);
    return bytes;
}

// ---- JPEG XL

QByteArray makeJxl(const QImage &image)
{
    // Bytes in the order R, G, B, A on any machine, as the four-channel format below describes
    // them.
    const QImage px = argb(image).convertToFormat(QImage::Format_RGBA8888);
    JxlEncoder *enc = JxlEncoderCreate(nullptr);
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(px.width());
    info.ysize = uint32_t(px.height());
    info.bits_per_sample = 8;
    // Alpha is not a colour channel here: it counts as the one extra channel, with its depth in
    // alpha_bits.
    info.num_color_channels = 3;
    info.alpha_bits = 8;
    info.num_extra_channels = 1;
    // Lossless encoding needs this; otherwise the encoder converts the pixels to its own colour
    // space and they would not come back exactly.
    info.uses_original_profile = JXL_TRUE;
    if (JxlEncoderSetBasicInfo(enc, &info) != JXL_ENC_SUCCESS)
        throw std::runtime_error("JPEG XL basic info");
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    JxlEncoderSetColorEncoding(enc, &colour);
    JxlEncoderFrameSettings *settings = JxlEncoderFrameSettingsCreate(enc, nullptr);
    JxlEncoderSetFrameLossless(settings, JXL_TRUE);
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    // The frame is handed over as rows of width * 4 bytes with no padding, so they are copied one
    // by one.
    std::vector<uint8_t> rgba(size_t(px.width()) * px.height() * 4);
    for (int y = 0; y < px.height(); ++y)
        std::memcpy(rgba.data() + size_t(y) * px.width() * 4, px.constScanLine(y), size_t(px.width()) * 4);
    if (JxlEncoderAddImageFrame(settings, &format, rgba.data(), rgba.size()) != JXL_ENC_SUCCESS)
        throw std::runtime_error("JPEG XL frame");
    // Tells the encoder that no more frames come; without it the output could not be finished.
    JxlEncoderCloseInput(enc);
    QByteArray out(4096, '\0');
    uint8_t *next = reinterpret_cast<uint8_t *>(out.data());
    size_t avail = size_t(out.size());
    JxlEncoderStatus s;
    while ((s = JxlEncoderProcessOutput(enc, &next, &avail)) == JXL_ENC_NEED_MORE_OUTPUT) {
        // Measured before the resize, which may move the buffer; next is then set anew from it. A
        // full first buffer of 4096 grows to 8192.
        const qsizetype used = qsizetype(next - reinterpret_cast<uint8_t *>(out.data()));
        out.resize(out.size() * 2);
        next = reinterpret_cast<uint8_t *>(out.data()) + used;
        avail = size_t(out.size() - used);
    }
    JxlEncoderDestroy(enc);
    if (s != JXL_ENC_SUCCESS)
        throw std::runtime_error("JPEG XL output");
    // Cuts off the part of the buffer the encoder did not fill.
    out.truncate(qsizetype(next - reinterpret_cast<uint8_t *>(out.data())));
    return out;
}

// ---- TIFF

QImage stored(const QImage &upright, int orientation)
{
    const QTransform turn = QTransform().rotate(90); // clockwise on screen
    // Gives the pixels to store so that a reader applying the orientation shows upright again,
    // hence the opposite turn for 6 and 8. Orientations 5 to 8 swap the sides: 300 x 200 is stored
    // as 200 x 300. Other values leave the picture as it is.
    switch (orientation) {
    case 2: return upright.mirrored(true, false);
    case 3: return upright.mirrored(true, true);
    case 4: return upright.mirrored(false, true);
    case 5: return upright.transformed(turn).mirrored(true, false);   // transposed
    case 6: return upright.transformed(QTransform().rotate(-90));    // shown turned clockwise
    case 7: return upright.transformed(turn).mirrored(false, true);  // transversed
    case 8: return upright.transformed(turn);                        // shown turned anticlockwise
    default: return upright;
    }
}

namespace {

// Shared by tiffColours() and makeTiff(), so that both round to the same grey.
int greyOf(QRgb c)
{
    return qGray(c);
}

} // namespace

// The colours expected back from a TIFF of this kind, upright. Only Rgba8Tiles keeps alpha; the
// others come out opaque.
QImage tiffColours(const QImage &image, TiffKind kind)
{
    QImage out = argb(image);
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = out.pixel(x, y);
            const int g = greyOf(c);
            switch (kind) {
            case TiffKind::Grey8:
            case TiffKind::Grey16: out.setPixel(x, y, qRgb(g, g, g)); break;
            case TiffKind::Bilevel: out.setPixel(x, y, g >= 128 ? qRgb(255, 255, 255) : qRgb(0, 0, 0)); break;
            // Red and green each fall to four levels, 0, 0x50, 0xA0 and 0xF0, and blue is dropped.
            // Red 200 gives 200 >> 4 = 12, 12 / 5 = 2, so 0xA0.
            case TiffKind::Palette4: out.setPixel(x, y, qRgb((qRed(c) >> 4) / 5 * 0x50, (qGreen(c) >> 4) / 5 * 0x50, 0)); break;
            case TiffKind::Rgba8Tiles: break;
            default: out.setPixel(x, y, c | 0xff000000u); break;
            }
        }
    }
    return out;
}

QByteArray makeTiff(const QImage &image, TiffKind kind, int orientation, int pages)
{
    const QImage upright = argb(image);
    QImage inverted = upright;
    inverted.invertPixels();
    // libtiff writes to a named file here; the folder and the file go when the function returns,
    // after the bytes are read back.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.tif"));
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tif)
        throw std::runtime_error("TIFF open");
    for (int page = 0; page < pages; ++page) {
        // Pages after the first in the opposite colours.
        const QImage px = stored(page ? inverted : upright, orientation);
        // The values for Rgb8Strips; the other kinds change what differs.
        int spp = 3;
        int bps = 8;
        int photometric = PHOTOMETRIC_RGB;
        switch (kind) {
        case TiffKind::Rgba8Tiles: spp = 4; break;
        case TiffKind::Rgb16: bps = 16; break;
        case TiffKind::Grey8: spp = 1; photometric = PHOTOMETRIC_MINISBLACK; break;
        case TiffKind::Grey16: spp = 1; bps = 16; photometric = PHOTOMETRIC_MINISBLACK; break;
        case TiffKind::Bilevel: spp = 1; bps = 1; photometric = PHOTOMETRIC_MINISWHITE; break;
        case TiffKind::Palette4: spp = 1; bps = 4; photometric = PHOTOMETRIC_PALETTE; break;
        case TiffKind::Cmyk8: spp = 4; photometric = PHOTOMETRIC_SEPARATED; break;
        case TiffKind::Rgb8Strips: break;
        }
        // The stored size, which has the sides swapped for orientations 5 to 8.
        const int w = px.width();
        const int h = px.height();
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bps));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(photometric));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(orientation));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(kind == TiffKind::Rgba8Tiles ? COMPRESSION_ADOBE_DEFLATE
                                                                                      : COMPRESSION_LZW));
        // A fourth sample in an RGB file has no set meaning, so it is declared as alpha that is
        // not multiplied into the colours, as argb() gives it.
        if (kind == TiffKind::Rgba8Tiles) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (kind == TiffKind::Palette4) {
            // A 4-bit palette needs 16 entries a channel. The index holds red's level in its low
            // two bits and green's in the next two: index 6 is red 2 and green 1, or 0xA0 and
            // 0x50. Times 257 widens a level to 16 bits, 0x50 to 0x5050.
            std::vector<uint16_t> r(16), g(16), b(16, 0);
            for (int i = 0; i < 16; ++i) {
                r[size_t(i)] = uint16_t((i & 3) * 0x50 * 257);
                g[size_t(i)] = uint16_t((i >> 2) * 0x50 * 257);
            }
            TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
        }
        // Each stored row, packed as the kind says.
        auto row = [&](int y) {
            std::vector<uint8_t> out;
            // The byte being filled and the bits used in it, for kinds with less than a byte a
            // pixel. They are local to the row, so each row starts on a new byte.
            uint8_t bits = 0;
            int nbits = 0;
            for (int x = 0; x < w; ++x) {
                const QRgb c = px.pixel(x, y);
                const int g = greyOf(c);
                switch (kind) {
                case TiffKind::Rgb8Strips: out.insert(out.end(), {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))}); break;
                case TiffKind::Rgba8Tiles: out.insert(out.end(), {uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)), uint8_t(qAlpha(c))}); break;
                case TiffKind::Rgb16:
                    for (int v : {qRed(c), qGreen(c), qBlue(c)}) {
                        // Times 257 maps 255 to 65535 and repeats the byte, 200 becoming 0xC8C8,
                        // so byte order makes no difference.
                        const uint16_t s = uint16_t(v * 257);
                        out.insert(out.end(), {uint8_t(s), uint8_t(s >> 8)});
                    }
                    break;
                case TiffKind::Grey8: out.push_back(uint8_t(g)); break;
                case TiffKind::Grey16: out.insert(out.end(), {uint8_t(g), uint8_t(g)}); break;
                case TiffKind::Cmyk8: {
                    // Black as the ink the colour lacks most of; the rest in C, M, Y.
                    const int k = 255 - std::max({qRed(c), qGreen(c), qBlue(c)});
                    // Red 200, green 100, blue 50 gives k 55, then C 0, M 100 * 255 / 200 = 127
                    // and Y 191. Pure black has k 255 and would divide by zero, so its other inks
                    // are 0.
                    auto ink = [k](int v) { return uint8_t(k == 255 ? 0 : (255 - v - k) * 255 / (255 - k)); };
                    out.insert(out.end(), {ink(qRed(c)), ink(qGreen(c)), ink(qBlue(c)), uint8_t(k)});
                    break;
                }
                case TiffKind::Bilevel:
                case TiffKind::Palette4: {
                    // Bilevel is stored as min-is-white, so bright pixels are 0. For the palette
                    // this is the index into the colour map above: red 200 and green 100 give 2 |
                    // 1 << 2 = 6.
                    const int v = kind == TiffKind::Bilevel ? (g >= 128 ? 0 : 1)
                                                            : ((qRed(c) >> 4) / 5) | (((qGreen(c) >> 4) / 5) << 2);
                    const int width = kind == TiffKind::Bilevel ? 1 : 4;
                    // The leftmost pixel takes the highest bits: of two 4-bit pixels the first is
                    // shifted by 4, the second by 0.
                    bits = uint8_t(bits | (v << (8 - width - nbits)));
                    nbits += width;
                    if (nbits == 8) {
                        out.push_back(bits);
                        bits = 0;
                        nbits = 0;
                    }
                    break;
                }
                }
            }
            // A last byte only partly filled still goes out, with zeros in its low bits: 10
            // bilevel pixels take 2 bytes.
            if (nbits)
                out.push_back(bits);
            return out;
        };
        if (kind == TiffKind::Rgba8Tiles) {
            // TIFF wants tile sides in multiples of 16.
            const int tile = 16;
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tile));
            TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(tile));
            for (int ty = 0; ty < h; ty += tile) {
                for (int tx = 0; tx < w; tx += tile) {
                    // Tiles are written whole even where they reach past the picture, the surplus
                    // left zero. At width 20 the second tile holds 4 columns of picture and 12 of
                    // padding.
                    std::vector<uint8_t> t(size_t(tile) * tile * 4, 0);
                    for (int y = ty; y < std::min(h, ty + tile); ++y) {
                        const std::vector<uint8_t> r = row(y);
                        for (int x = tx; x < std::min(w, tx + tile); ++x)
                            std::memcpy(&t[(size_t(y - ty) * tile + (x - tx)) * 4], &r[size_t(x) * 4], 4);
                    }
                    TIFFWriteTile(tif, t.data(), uint32_t(tx), uint32_t(ty), 0, 0);
                }
            }
        } else {
            // Two rows a strip, so a picture higher than that has several strips.
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(2));
            for (int y = 0; y < h; ++y) {
                std::vector<uint8_t> r = row(y);
                // Rows go in from top to bottom, as compressed strips cannot be written out of
                // order.
                TIFFWriteScanline(tif, r.data(), uint32_t(y), 0);
            }
        }
        // Ends the page and starts an empty one, which is why the tags are set again for each
        // page.
        TIFFWriteDirectory(tif);
    }
    // Closing writes out what is still buffered, so it must come before the file is read back.
    TIFFClose(tif);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("TIFF read back");
    return f.readAll();
}

} // namespace sleevo::test
