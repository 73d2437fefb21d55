#pragma once

// Helpers a decoder module shares: the pixel block it hands back, made within
// the size bounds.

#include "picture/decodermodule.h"
#include "picture/largememory.h"

#include <cstdint>
#include <cstdlib>

// The entry a module exports (the same in every module: each is its own file).
#define SLEEVO_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace sleevo::modules {

inline bool sizeAllowed(const SleevoPictureLimits &limits, long long width, long long height)
{
    return width > 0 && height > 0 && width <= limits.maxSide && height <= limits.maxSide
        && width * height <= limits.maxPixels;
}

// A block of width × height B G R A pixels, or false when there is not memory
// enough. Rows are packed: stride is width × 4.
inline bool allocatePixels(SleevoPixels *out, int width, int height)
{
    out->pixels = static_cast<unsigned char *>(allocateLarge(size_t(width) * size_t(height) * 4));
    out->width = width;
    out->height = height;
    out->stride = width * 4;
    out->opaque = 0;
    out->premultiplied = 0;
    return out->pixels != nullptr;
}

inline void releasePixels(SleevoPixels *out)
{
    std::free(out->pixels);
    out->pixels = nullptr;
}

// A 16-bit sample in 8 bits as the PNG decoder scales it: as it stands, rounded.
inline uint8_t scale16To8(unsigned v)
{
    return uint8_t((v * 255u + 32895u) >> 16);
}

} // namespace sleevo::modules
