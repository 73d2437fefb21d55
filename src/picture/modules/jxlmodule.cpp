// JPEG XL pictures through libjxl: the first frame, upright as the file says,
// 8 bits a sample with straight alpha.

#include "picture/modules/moduleimage.h"

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

#include <utility>

using namespace sleevo::modules;

namespace {

// Every return path of sleevoDecode frees both objects through this destructor; the pixel block
// belongs to `out` and is released separately.
struct Decoder {
    JxlDecoder *dec = JxlDecoderCreate(nullptr);
    void *runner = JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads());
    ~Decoder()
    {
        JxlThreadParallelRunnerDestroy(runner);
        JxlDecoderDestroy(dec);
    }
};

} // namespace

SLEEVO_MODULE_ENTRY int sleevoDecode(const unsigned char *data, size_t size, const SleevoPictureLimits *limits,
                                     SleevoPixels *out)
{
    *out = SleevoPixels{nullptr, 0, 0, 0, 0, 0};
    Decoder d;
    if (!d.dec || !d.runner)
        return SleevoOutOfMemory;
    // All of this must be set before the first JxlDecoderProcessInput call. Unpremultiplying makes
    // the library hand back straight alpha, so `premultiplied` can stay 0.
    if (JxlDecoderSubscribeEvents(d.dec, JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS
        || JxlDecoderSetParallelRunner(d.dec, JxlThreadParallelRunner, d.runner) != JXL_DEC_SUCCESS
        || JxlDecoderSetUnpremultiplyAlpha(d.dec, JXL_TRUE) != JXL_DEC_SUCCESS
        || JxlDecoderSetInput(d.dec, data, size) != JXL_DEC_SUCCESS)
        return SleevoDamaged;
    // The whole file is already in memory: with the input closed, a truncated picture ends in the
    // default case below instead of waiting for more bytes.
    JxlDecoderCloseInput(d.dec);

    // Four channels whatever the file holds, with alignment 0 for packed rows, matching the stride
    // of width × 4 that allocatePixels sets.
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    JxlBasicInfo info{};
    for (;;) {
        switch (JxlDecoderProcessInput(d.dec)) {
        case JXL_DEC_BASIC_INFO:
            // Upright sizes: the decoder turns the picture as its orientation says.
            if (JxlDecoderGetBasicInfo(d.dec, &info) != JXL_DEC_SUCCESS
                || !sizeAllowed(*limits, info.xsize, info.ysize))
                return SleevoDamaged;
            break;
        case JXL_DEC_NEED_IMAGE_OUT_BUFFER: {
            const int w = int(info.orientation >= JXL_ORIENT_TRANSPOSE ? info.ysize : info.xsize);
            const int h = int(info.orientation >= JXL_ORIENT_TRANSPOSE ? info.xsize : info.ysize);
            // The library's byte count must equal the block allocatePixels makes: 100 × 50 pixels
            // need exactly 20,000 bytes.
            size_t needed = 0;
            if (out->pixels || JxlDecoderImageOutBufferSize(d.dec, &format, &needed) != JXL_DEC_SUCCESS
                || needed != size_t(w) * size_t(h) * 4)
                return SleevoDamaged;
            if (!allocatePixels(out, w, h))
                return SleevoOutOfMemory;
            if (JxlDecoderSetImageOutBuffer(d.dec, &format, out->pixels, needed) != JXL_DEC_SUCCESS) {
                releasePixels(out);
                return SleevoDamaged;
            }
            break;
        }
        // Returning at the first complete frame leaves any later frames of an animation undecoded.
        case JXL_DEC_FULL_IMAGE: {
            if (!out->pixels)
                return SleevoDamaged;
            // R G B A to B G R A.
            const size_t count = size_t(out->width) * size_t(out->height);
            for (size_t i = 0; i < count; ++i)
                std::swap(out->pixels[i * 4], out->pixels[i * 4 + 2]);
            // Set only now because allocatePixels resets it to 0.
            out->opaque = info.alpha_bits == 0;
            return SleevoDecoded;
        }
        case JXL_DEC_SUCCESS: // ended without a frame
        default:             // an error, or input that stops short
            // A failure midway through the frame leaves a block allocated; before that the pointer
            // is null and freeing it does nothing.
            releasePixels(out);
            return SleevoDamaged;
        }
    }
}
