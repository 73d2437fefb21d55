// TIFF pictures through libtiff: the first page only, whatever follows it,
// in any layout and colour model the library turns into RGBA, turned upright
// as its orientation tag says.

#include "picture/modules/moduleimage.h"

#include <tiffio.h>

#include <cstring>
#include <utility>
#include <vector>

using namespace sleevo::modules;

namespace {

struct MemorySource {
    const unsigned char *data;
    toff_t size;
    toff_t pos;
};

tsize_t readProc(thandle_t h, tdata_t buffer, tsize_t length)
{
    auto *src = static_cast<MemorySource *>(h);
    if (length < 0)
        return -1;
    const toff_t n = std::min<toff_t>(toff_t(length), src->size - std::min(src->pos, src->size));
    std::memcpy(buffer, src->data + src->pos, size_t(n));
    src->pos += n;
    return tsize_t(n);
}

tsize_t writeProc(thandle_t, tdata_t, tsize_t) { return -1; }

toff_t seekProc(thandle_t h, toff_t offset, int whence)
{
    auto *src = static_cast<MemorySource *>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = src->pos;
    else if (whence == SEEK_END)
        base = src->size;
    if (offset > toff_t(INT64_MAX) - base)
        return toff_t(-1);
    src->pos = base + offset;
    return src->pos;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<MemorySource *>(h)->size; }
int mapProc(thandle_t h, tdata_t *base, toff_t *size)
{
    auto *src = static_cast<MemorySource *>(h);
    *base = const_cast<unsigned char *>(src->data);
    *size = src->size;
    return 1;
}
void unmapProc(thandle_t, tdata_t, toff_t) {}

// The library's messages go nowhere: a damaged file is refused by its result.
int quiet(TIFF *, void *, const char *, const char *, va_list) { return 1; }

struct Tiff {
    TIFF *tif;
    ~Tiff()
    {
        if (tif)
            TIFFClose(tif);
    }
};

// Where the stored pixel (x, y) of a w × h page goes in the upright picture,
// for orientations 1 to 8 (the first row and column as stored: top-left,
// top-right, bottom-right, bottom-left, then the same four transposed).
void placeUpright(const uint32_t *stored, int w, int h, int orientation, SleevoPixels *out)
{
    const bool transposed = orientation >= 5;
    // In the stored frame: whether the upright picture runs right to left and bottom to top.
    bool flipX = false;
    bool flipY = false;
    switch (orientation) {
    case 2: flipX = true; break;
    case 3: flipX = flipY = true; break;
    case 4: flipY = true; break;
    case 6: flipY = true; break;          // rows run right to left once turned
    case 7: flipX = flipY = true; break;
    case 8: flipX = true; break;
    default: break;                        // 1, 5 and unknown values
    }
    for (int y = 0; y < h; ++y) {
        const uint32_t *row = stored + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x) {
            const int sx = flipX ? w - 1 - x : x;
            const int sy = flipY ? h - 1 - y : y;
            const int ox = transposed ? sy : sx;
            const int oy = transposed ? sx : sy;
            const uint32_t p = row[x]; // R G B A from the low byte up
            unsigned char *d = out->pixels + size_t(oy) * size_t(out->stride) + size_t(ox) * 4;
            d[0] = uint8_t(p >> 16);
            d[1] = uint8_t(p >> 8);
            d[2] = uint8_t(p);
            d[3] = uint8_t(p >> 24);
        }
    }
}

} // namespace

SLEEVO_MODULE_ENTRY int sleevoDecode(const unsigned char *data, size_t size, const SleevoPictureLimits *limits,
                                     SleevoPixels *out)
{
    *out = SleevoPixels{nullptr, 0, 0, 0, 0, 0};
    MemorySource source{data, toff_t(size), 0};
    TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
    if (!options)
        return SleevoOutOfMemory;
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    // A strip or tile may need a block of its own; none beyond a whole picture's worth.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(limits->maxPixels) * 8);
    // The bytes we hold are "mapped" for the library: read in place, and an
    // uncompressed tile smaller than the library's read buffer is taken as it
    // stands (read through the buffer, libtiff 4.5 refuses it). The first
    // directory only.
    const Tiff tiff{TIFFClientOpenExt("picture", "r", &source, readProc, writeProc, seekProc, closeProc,
                                      sizeProc, mapProc, unmapProc, options)};
    TIFFOpenOptionsFree(options);
    if (!tiff.tif)
        return SleevoDamaged;

    uint32_t width = 0;
    uint32_t height = 0;
    if (!TIFFGetField(tiff.tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.tif, TIFFTAG_IMAGELENGTH, &height)
        || !sizeAllowed(*limits, width, height))
        return SleevoDamaged;
    // The library fills what is missing rather than stop, so a few bytes that
    // declare a huge picture would cost all its memory and time. Stored as they
    // stand, the pixels need their bytes (half of them where colour is kept at a
    // lower resolution); compressed, even a blank page in fax coding spends a
    // byte on every 131,072 pixels or more.
    uint16_t compression = COMPRESSION_NONE, bits = 1, samples = 1;
    TIFFGetFieldDefaulted(tiff.tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff.tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const double pixels = double(width) * double(height);
    if (double(size) < (compression == COMPRESSION_NONE ? pixels * bits * samples / 16 : pixels / 131072))
        return SleevoDamaged;
    char why[1024];
    if (!TIFFRGBAImageOK(tiff.tif, why))
        return SleevoDamaged;
    TIFFRGBAImage image;
    if (!TIFFRGBAImageBegin(&image, tiff.tif, 0, why))
        return SleevoDamaged;
    // Rows as stored, top first: the orientation is applied below, all eight of them.
    const int orientation = image.orientation >= 1 && image.orientation <= 8 ? image.orientation : 1;
    image.req_orientation = image.orientation;
    const bool hasAlpha = image.alpha != 0;

    const bool transposed = orientation >= 5;
    if (!allocatePixels(out, int(transposed ? height : width), int(transposed ? width : height))) {
        TIFFRGBAImageEnd(&image);
        return SleevoOutOfMemory;
    }
    // Upright files (most) are read straight into the pixels handed back.
    std::vector<uint32_t> turned;
    if (orientation != 1) {
        try {
            turned.resize(size_t(width) * size_t(height));
        } catch (...) {
            TIFFRGBAImageEnd(&image);
            releasePixels(out);
            return SleevoOutOfMemory;
        }
    }
    uint32_t *raster = orientation == 1 ? reinterpret_cast<uint32_t *>(out->pixels) : turned.data();
    const int ok = TIFFRGBAImageGet(&image, raster, width, height);
    TIFFRGBAImageEnd(&image);
    if (!ok) {
        releasePixels(out);
        return SleevoDamaged;
    }
    if (orientation == 1) {
        const size_t count = size_t(width) * size_t(height);
        for (size_t i = 0; i < count; ++i)
            std::swap(out->pixels[i * 4], out->pixels[i * 4 + 2]); // R G B A to B G R A
    } else {
        placeUpright(turned.data(), int(width), int(height), orientation, out);
    }
    // The library multiplies colours by an alpha it finds, associated or not.
    out->premultiplied = hasAlpha;
    out->opaque = !hasAlpha;
    return SleevoDecoded;
}
