#include "tests/fuzz/engine/image/ImageFuzz.h"

using namespace imagefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<Bytes> templates = {
        // 3 x 1, global table of four colours, a graphic control block, then an LZW stream of
        // clear, 2, 1, 6 (the string 2 1), end.
        {'G', 'I', 'F', '8', '9', 'a', 3, 0, 1,    0,    0x81, 0,    0,    255,  0,   0, 0,
         255, 0,   0,   0,   255, 9,   9, 9, 0x21, 0xF9, 4,    1,    0,    0,    1,   0, 0x2C,
         0,   0,   0,   0,   3,   0,   1, 0, 0,    2,    2,    0x54, 0x0E, 0x00, 0x3B},
        // Interlaced 2 x 9 frame at (1, 1) with a local table, after a comment block.
        {'G', 'I', 'F', '8', '7', 'a',  2, 0, 2, 0, 0x00, 1, 0, 0x21, 0xFE, 1,    'x',  0,    0x2C, 1, 0,   1,
         0,   2,   0,   9,   0,   0xC0, 1, 2, 3, 4, 5,    6, 2, 5,    0x04, 0x31, 0x94, 0x52, 0x0A, 0, 0x3B},
    };
    run(KImage::kTypeGif, templates, data, size);
    return 0;
}
