/*
 * Fuzzes the BMP decoder with raw input and with damaged copies of six small bitmaps. Two come
 * from the encoder; the others are built by hand to reach palettes, run-length coding and bit
 * masks. The shared run function picks one and applies the damage.
 */
#include "tests/fuzz/engine/image/ImageFuzz.h"

using namespace imagefuzz;

namespace {

Bytes withHeader(uint32_t width, uint32_t height, uint32_t bitCount, uint32_t compression,
                 const Bytes& palette, const Bytes& pixels) {
    Bytes out = {'B', 'M'};
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back((v >> (8 * i)) & 255);
    };
    put32(uint32_t(54 + palette.size() + pixels.size()));
    put32(0);
    // The pixels start after the palette: with 256 entries of four bytes, at 54 + 1024 = 1078.
    put32(uint32_t(54 + palette.size()));
    put32(40);
    put32(width);
    put32(height);
    out.insert(out.end(), {1, 0, uint8_t(bitCount), 0});
    put32(compression);
    // 34 bytes are written so far; zeros fill the remaining header fields.
    while (out.size() < 54)
        out.push_back(0);
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Bytes palette(size_t entries) {
    Bytes out;
    for (size_t i = 0; i < entries; ++i)
        out.insert(out.end(), {uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 0});
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the templates are built once and not for each input.
    static const std::vector<Bytes> templates = {
        encoded(KImage::kTypeBmp, 5, 3, false),
        encoded(KImage::kTypeBmp, 4, 4, true),
        withHeader(5, 3, 8, 1, palette(256), {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 2, 1, 1, 4, 9, 0, 1}),
        withHeader(6, uint32_t(-2), 4, 2, palette(16), {3, 0x12, 0, 3, 0x31, 0x20, 0, 0, 2, 0x45, 0, 1}),
        withHeader(9, 2, 1, 0, palette(2), {0xAA, 0x80, 0, 0, 0x55, 0x00, 0, 0}),
        withHeader(2, 2, 16, 3, {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}),
    };
    run(KImage::kTypeBmp, templates, data, size);
    return 0;
}
