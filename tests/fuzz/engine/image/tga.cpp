#include "tests/fuzz/engine/image/ImageFuzz.h"

using namespace imagefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<Bytes> templates = {
        encoded(KImage::kTypeTga, 7, 5, true),
        encoded(KImage::kTypeTga, 6, 3, false),
        // Run-length, colour-mapped, 8-bit, top-down: a run, a raw packet.
        {0,    1, 9, 0, 0, 3, 0, 24, 0, 0, 0,    0, 4,    0, 2, 0, 8,
         0x20, 1, 2, 3, 4, 5, 6, 7,  8, 9, 0x83, 1, 0x03, 0, 1, 2, 0},
        // Run-length 16-bit with an ID field, right to left.
        {2, 0,  10,   0,   0,   0,    0,    0,    0,    0, 0, 0, 3, 0, 2,
         0, 16, 0x10, 'i', 'd', 0x82, 0xFF, 0x7F, 0x02, 1, 0, 2, 0, 3, 0},
    };
    run(KImage::kTypeTga, templates, data, size);
    return 0;
}
