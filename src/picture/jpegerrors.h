#pragma once

// libjpeg's error exit for the decoder and the encoder: it jumps back to the
// setjmp of a frame that holds only C data, with the library's message code.

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace sleevo {

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    int code;
};

inline void jpegErrorExit(j_common_ptr cinfo)
{
    auto *err = reinterpret_cast<JpegErrorManager *>(cinfo->err);
    err->code = cinfo->err->msg_code;
    std::longjmp(err->jump, 1);
}

} // namespace sleevo
