/*
 * Feeds fuzz input to the JPEG loader together with four small valid images to start from. These
 * are built once, on the first call, and kept for the life of the process. One comes from encoded,
 * and libjpeg compresses the other three in memory as baseline grey, progressive RGB and baseline
 * CMYK.
 */
#include "tests/fuzz/engine/image/ImageFuzz.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

using namespace imagefuzz;

namespace {

// pub has to stay the first member: libjpeg sees just a pointer to it, and jumpOut casts that
// pointer back to the whole Jump.
struct Jump {
    jpeg_error_mgr pub;
    jmp_buf recovery;
};

void jumpOut(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<Jump*>(cinfo->err)->recovery, 1);
}

Bytes writeJpeg(int components, J_COLOR_SPACE space, bool progressive) {
    const int width = 21, height = 17;
    jpeg_compress_struct cinfo{};
    Jump errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    // Set after jpeg_std_error, which fills in every handler and would overwrite this one. The
    // default error_exit ends the process.
    errors.pub.error_exit = jumpOut;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.recovery)) {
        jpeg_destroy_compress(&cinfo);
        free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    // Counted in MCUs. The grey image of 21 by 17 pixels has 3 by 3 blocks, so restart markers
    // follow blocks 2, 4, 6 and 8.
    cinfo.restart_interval = progressive ? 0 : 2;
    jpeg_start_compress(&cinfo, TRUE);
    Bytes row(size_t(width) * components);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = JSAMPLE(i * 13 + cinfo.next_scanline * 7);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    free(buffer);
    return out;
}

} // namespace

// A cut file makes the memory source write a note to stderr on every run; libFuzzer's
// -close_fd_mask=2 discards the target's stderr and keeps its own reports.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char closeStderr[] = "-close_fd_mask=2";
    args.assign(*argv, *argv + *argc);
    // Goes in at index 1 because index 0 must remain the program name. The vector is static since
    // argv is still read after this function returns.
    args.insert(args.begin() + 1, closeStderr);
    args.push_back(nullptr);
    *argv = args.data();
    *argc = int(args.size()) - 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<Bytes> templates = {
        encoded(KImage::kTypeJpg, 19, 11, false),
        writeJpeg(1, JCS_GRAYSCALE, false),
        writeJpeg(3, JCS_RGB, true),
        writeJpeg(4, JCS_CMYK, false),
    };
    run(KImage::kTypeJpg, templates, data, size);
    return 0;
}
