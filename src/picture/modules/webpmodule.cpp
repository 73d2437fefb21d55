// WebP pictures through libwebp: a still picture straight into the pixels
// handed back, an animation's first frame through the demuxer.

#include "picture/modules/moduleimage.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

using namespace sleevo::modules;

namespace {

// Decodes in one pass into memory from allocatePixels, sized by the features the caller has
// already read and checked against the limits. On success the pixels stay with out; a failed
// decode releases them.
int decodeStill(const uint8_t *data, size_t size, const WebPBitstreamFeatures &features, SleevoPixels *out)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return SleevoDamaged;
    if (!allocatePixels(out, features.width, features.height))
        return SleevoOutOfMemory;
    config.options.use_threads = 1;
    config.output.colorspace = MODE_BGRA;
    // libwebp writes straight into out->pixels and does not own them, so WebPFreeDecBuffer below
    // leaves the picture intact.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out->pixels;
    config.output.u.RGBA.stride = out->stride;
    // Widened before multiplying, so the product is not computed in int; a stride of 400 and 50
    // rows give 20000 bytes.
    config.output.u.RGBA.size = size_t(out->stride) * size_t(out->height);
    if (WebPDecode(data, size, &config) != VP8_STATUS_OK) {
        WebPFreeDecBuffer(&config.output);
        releasePixels(out);
        return SleevoDamaged;
    }
    WebPFreeDecBuffer(&config.output);
    out->opaque = !features.has_alpha;
    return SleevoDecoded;
}

// The first frame on the animation's canvas; the frames after it are only
// indexed, never decoded.
int decodeFirstFrame(const uint8_t *data, size_t size, const SleevoPictureLimits &limits, SleevoPixels *out)
{
    // Only points at the caller's bytes, which must stay in place until the decoder is deleted.
    const WebPData webp{data, size};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return SleevoDamaged;
    options.color_mode = MODE_BGRA;
    options.use_threads = 1;
    WebPAnimDecoder *decoder = WebPAnimDecoderNew(&webp, &options);
    if (!decoder)
        return SleevoDamaged;
    WebPAnimInfo info;
    uint8_t *frame = nullptr;
    int timestamp = 0;
    // Stays so when the info, the size check or the first frame fails, and each of those paths
    // still reaches the delete below.
    int status = SleevoDamaged;
    if (WebPAnimDecoderGetInfo(decoder, &info) && sizeAllowed(limits, info.canvas_width, info.canvas_height)
        && WebPAnimDecoderGetNext(decoder, &frame, &timestamp)) {
        const int width = int(info.canvas_width);
        const int height = int(info.canvas_height);
        if (allocatePixels(out, width, height)) {
            // The frame belongs to the decoder and goes with it, hence the copy before the delete.
            // Its rows are packed at four bytes a pixel: a 10 by 5 canvas copies 200 bytes.
            std::memcpy(out->pixels, frame, size_t(width) * size_t(height) * 4);
            status = SleevoDecoded;
        } else {
            status = SleevoOutOfMemory;
        }
    }
    WebPAnimDecoderDelete(decoder);
    return status;
}

} // namespace

// Clears out first, so a file refused early hands back null pixels, then reads the header and
// checks the size before choosing a decoder.
SLEEVO_MODULE_ENTRY int sleevoDecode(const unsigned char *data, size_t size, const SleevoPictureLimits *limits,
                                     SleevoPixels *out)
{
    *out = SleevoPixels{nullptr, 0, 0, 0, 0, 0};
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK)
        return SleevoDamaged;
    if (!sizeAllowed(*limits, features.width, features.height))
        return SleevoDamaged;
    // WebPDecode does not take animated files, so these need the demuxer's path.
    if (features.has_animation)
        return decodeFirstFrame(data, size, *limits, out);
    return decodeStill(data, size, features, out);
}
