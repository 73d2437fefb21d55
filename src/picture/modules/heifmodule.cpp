// HEIF pictures (HEIC, and AVIF, which is HEIF holding AV1) through libheif:
// the primary image with its alpha, turned and cropped as its transformations
// say; deeper samples scaled to 8 bits as they stand.

#include "picture/modules/moduleimage.h"

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>

using namespace sleevo::modules;

namespace {

struct Context {
    heif_context *ctx = heif_context_alloc();
    heif_image_handle *handle = nullptr;
    heif_image *image = nullptr;
    heif_decoding_options *options = nullptr;
    ~Context()
    {
        heif_decoding_options_free(options);
        heif_image_release(image);
        heif_image_handle_release(handle);
        heif_context_free(ctx);
    }
};

bool failed(const heif_error &e)
{
    return e.code != heif_error_Ok;
}

// libheif calls a file that declares more than its limits allow a memory error
// too: that file is damaged, the memory is not short.
int status(const heif_error &e)
{
    return e.code == heif_error_Memory_allocation_error && e.subcode != heif_suberror_Security_limit_exceeded
               ? SleevoOutOfMemory
               : SleevoDamaged;
}

// Samples of `bits` bits (9 to 16) in 16-bit little-endian words, to 8 bits:
// v × 255 / (2^bits − 1), rounded.
void copyDeep(const uint8_t *plane, int stride, int bits, int channels, SleevoPixels *out)
{
    const unsigned max = (1u << bits) - 1;
    for (int y = 0; y < out->height; ++y) {
        const uint16_t *src = reinterpret_cast<const uint16_t *>(plane + size_t(y) * size_t(stride));
        unsigned char *d = out->pixels + size_t(y) * size_t(out->stride);
        for (int x = 0; x < out->width; ++x, src += channels, d += 4) {
            auto eight = [max](unsigned v) { return uint8_t((std::min(v, max) * 255u + max / 2) / max); };
            d[0] = eight(src[2]);
            d[1] = eight(src[1]);
            d[2] = eight(src[0]);
            d[3] = channels == 4 ? eight(src[3]) : 255;
        }
    }
}

void copyEight(const uint8_t *plane, int stride, int channels, SleevoPixels *out)
{
    for (int y = 0; y < out->height; ++y) {
        const uint8_t *src = plane + size_t(y) * size_t(stride);
        unsigned char *d = out->pixels + size_t(y) * size_t(out->stride);
        for (int x = 0; x < out->width; ++x, src += channels, d += 4) {
            d[0] = src[2];
            d[1] = src[1];
            d[2] = src[0];
            d[3] = channels == 4 ? src[3] : 255;
        }
    }
}

} // namespace

SLEEVO_MODULE_ENTRY int sleevoDecode(const unsigned char *data, size_t size, const SleevoPictureLimits *limits,
                                     SleevoPixels *out)
{
    *out = SleevoPixels{nullptr, 0, 0, 0, 0, 0};
    Context c;
    if (!c.ctx)
        return SleevoOutOfMemory;
    heif_context_set_maximum_image_size_limit(c.ctx, limits->maxSide);
    if (failed(heif_context_read_from_memory_without_copy(c.ctx, data, size, nullptr)))
        return SleevoDamaged;
    if (failed(heif_context_get_primary_image_handle(c.ctx, &c.handle)))
        return SleevoDamaged;
    const long long width = heif_image_handle_get_width(c.handle);
    const long long height = heif_image_handle_get_height(c.handle);
    // The decoders conceal what is missing rather than stop: a few bytes that
    // declare a huge picture would cost seconds of decoding. Even a picture of
    // one flat colour spends a byte on every 16,384 pixels or more.
    if (!sizeAllowed(*limits, width, height) || width * height / 16384 > (long long)size)
        return SleevoDamaged;
    // A grid picture is as large as its grid says, whatever size it declares for
    // itself: libheif's side limit, set here from the bytes the same way, stops a
    // few bytes from decoding into many megapixels.
    const long long side = std::max({width, height, (long long)std::sqrt(double(size) * 16384)});
    heif_context_set_maximum_image_size_limit(c.ctx, int(std::min<long long>(side, limits->maxSide)));

    const bool alpha = heif_image_handle_has_alpha_channel(c.handle);
    const int bits = heif_image_handle_get_luma_bits_per_pixel(c.handle);
    const bool deep = bits > 8;
    const heif_chroma chroma = deep ? (alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
                                    : (alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
    c.options = heif_decoding_options_alloc();
    if (!c.options)
        return SleevoOutOfMemory;
    c.options->ignore_transformations = 0;
    c.options->convert_hdr_to_8bit = 0;
    if (const heif_error e = heif_decode_image(c.handle, &c.image, heif_colorspace_RGB, chroma, c.options); failed(e))
        return status(e);

    const int decodedWidth = heif_image_get_width(c.image, heif_channel_interleaved);
    const int decodedHeight = heif_image_get_height(c.image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(c.image, heif_channel_interleaved, &stride);
    if (!plane || !sizeAllowed(*limits, decodedWidth, decodedHeight))
        return SleevoDamaged;
    const int planeBits = heif_image_get_bits_per_pixel_range(c.image, heif_channel_interleaved);
    if (deep && (planeBits <= 8 || planeBits > 16))
        return SleevoDamaged;
    if (!allocatePixels(out, decodedWidth, decodedHeight))
        return SleevoOutOfMemory;
    const int channels = alpha ? 4 : 3;
    if (deep)
        copyDeep(plane, stride, planeBits, channels, out);
    else
        copyEight(plane, stride, channels, out);
    out->opaque = !alpha;
    out->premultiplied = alpha && heif_image_is_premultiplied_alpha(c.image);
    return SleevoDecoded;
}
