/*
 * Builds a one-frame GIF in memory. Encode writes the header and palette, turns each pixel into a
 * palette index, and passes the indices as 9-bit codes through BitPacker before cutting the packed
 * bytes into sub-blocks. The order of the palette entries and the index formula in the pixel loop
 * must agree.
 */
#include "tools/resgen/GifWriter.h"

#include <algorithm>

namespace {

// Lies beyond the 216 cube colours, so no opaque pixel can map to it.
constexpr int kTransparent = 255;

// Packs codes lowest bit first, as GIF expects. At most 7 bits wait between calls, so a 9-bit code
// fits the 32-bit buffer; Finish pads the last byte with zeros.
class BitPacker {
  public:
    void Put(uint32_t code, int bits) {
        buffer |= code << count;
        count += bits;
        while (count >= 8) {
            bytes.push_back(uint8_t(buffer & 255));
            buffer >>= 8;
            count -= 8;
        }
    }
    std::vector<uint8_t> Finish() {
        if (count > 0)
            bytes.push_back(uint8_t(buffer & 255));
        return bytes;
    }

  private:
    std::vector<uint8_t> bytes;
    uint32_t buffer = 0;
    int count = 0;
};

// Low byte first: 300 becomes 0x2C, 0x01.
void PutWord(std::vector<uint8_t>& out, int value) {
    out.push_back(uint8_t(value & 255));
    out.push_back(uint8_t((value >> 8) & 255));
}

} // namespace

std::vector<uint8_t> GifWriter::Encode(const std::vector<uint32_t>& pixels, int width, int height) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(out, width);
    PutWord(out, height);
    out.push_back(0xF7); // global colour table of 256 entries
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; i++) {
        // Entry 47 is 1 * 36 + 1 * 6 + 5, the colour (51, 51, 255); entries from 216 on are black.
        int r = i < 216 ? (i / 36) * 51 : 0, g = i < 216 ? (i / 6 % 6) * 51 : 0,
            b = i < 216 ? (i % 6) * 51 : 0;
        out.insert(out.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    }
    // Graphic control extension: the transparent index.
    out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, kTransparent, 0});
    out.push_back(0x2C);
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, width);
    PutWord(out, height);
    out.push_back(0);
    out.push_back(8); // minimum code size

    BitPacker packer;
    const uint32_t clear = 256, end = 257;
    int sinceClear = 0;
    packer.Put(clear, 9);
    // Ordered dithering spreads each colour over its two nearest steps of the cube, so that
    // gradients (skies, shadows) show no bands.
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // A value of 25 is about half a step, so thresholds 8 to 15 raise it to level 1 and the others
    // leave 0. Values 0 and 255 come out as 0 and 5 at every threshold.
    auto level = [](int value, int threshold) {
        const int shifted = value * 5 * 16 + (threshold * 2 + 1) * 255 / 2;
        return std::clamp(shifted / (255 * 16), 0, 5);
    };
    for (std::size_t at = 0; at < pixels.size(); at++) {
        const uint32_t pixel = pixels[at];
        int index = kTransparent;
        if ((pixel >> 24) >= 128) {
            const int threshold = kBayer[(at / std::size_t(width)) % 4][(at % std::size_t(width)) % 4];
            int r = int(pixel & 255), g = int((pixel >> 8) & 255), b = int((pixel >> 16) & 255);
            index = level(r, threshold) * 36 + level(g, threshold) * 6 + level(b, threshold);
        }
        packer.Put(uint32_t(index), 9);
        // A decoder adds a table entry for each code after the first, so 250 codes reach entry
        // 506, short of the 512 that would widen codes to 10 bits.
        if (++sinceClear == 250) {
            packer.Put(clear, 9);
            sinceClear = 0;
        }
    }
    packer.Put(end, 9);
    std::vector<uint8_t> data = packer.Finish();
    // A sub-block's length must fit one byte: 600 bytes become blocks of 255, 255 and 90. The zero
    // length after the loop ends the data.
    for (std::size_t i = 0; i < data.size(); i += 255) {
        std::size_t n = std::min<std::size_t>(255, data.size() - i);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}
