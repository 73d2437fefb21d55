#pragma once

// What the picture layer and a decoder module (picture/modules/) pass each
// other: plain C, so a module needs nothing of the program but this header.

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The size bounds a module checks before it makes any pixels.
struct SleevoPictureLimits {
    int maxSide;
    long long maxPixels;
};

// A decoded picture: width × height pixels of 4 bytes, B G R A in memory (Qt's
// ARGB32), alpha premultiplied or not as `premultiplied` says; rows `stride`
// bytes apart. The block is
// malloc'ed by the module and freed by the caller with free().
struct SleevoPixels {
    unsigned char *pixels;
    int width;
    int height;
    int stride;
    int opaque;        // 1 when every alpha is 255
    int premultiplied; // 1 when the colours are already multiplied by alpha
};

enum SleevoDecodeStatus {
    SleevoDecoded = 0,
    SleevoDamaged = 1,     // damaged, truncated or beyond the size bounds
    SleevoOutOfMemory = 2,
};

// Every raster module exports one of these as "sleevoDecode".
typedef int (*SleevoDecodeFunction)(const unsigned char *data, size_t size,
                                    const struct SleevoPictureLimits *limits, struct SleevoPixels *out);

#ifdef __cplusplus
}
#endif
