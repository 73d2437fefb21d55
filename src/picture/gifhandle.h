#pragma once

// giflib's reader and writer as handles that close on every way out.

#include <gif_lib.h>
#include <memory>

namespace sleevo {

template <int (*close)(GifFileType *, int *)>
struct GifCloser {
    void operator()(GifFileType *gif) const
    {
        int error = 0;
        close(gif, &error);
    }
};

using GifReader = std::unique_ptr<GifFileType, GifCloser<DGifCloseFile>>;
using GifWriter = std::unique_ptr<GifFileType, GifCloser<EGifCloseFile>>;

} // namespace sleevo
