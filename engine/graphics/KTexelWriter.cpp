#include "engine/graphics/KTexelWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace ktexels {

namespace {

using platform::D3dFormat;

// Writes one texel of a pixel's 8-bit channels in the format at the address.
void writeTexel(D3dFormat format, uint8_t* at, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    uint16_t word16;
    uint32_t word32;
    switch (format) {
    case D3dFormat::A8R8G8B8:
    case D3dFormat::X8R8G8B8:
        word32 = (a << 24) | (r << 16) | (g << 8) | b;
        std::memcpy(at, &word32, 4);
        return;
    case D3dFormat::R5G6B5:
        word16 = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        break;
    case D3dFormat::X1R5G5B5:
        word16 = uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        break;
    case D3dFormat::A1R5G5B5:
        word16 = uint16_t(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        break;
    case D3dFormat::A4R4G4B4:
        word16 = uint16_t(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        break;
    default:
        return;
    }
    std::memcpy(at, &word16, 2);
}

// The colour a fully transparent pixel borrows from its neighbours, in the order the header
// gives; alphaAt judges a neighbour; false when none has any alpha.
template <class AlphaAt>
bool bleedColor(const uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, AlphaAt alphaAt,
                uint32_t& color) {
    auto take = [&](int32_t nx, int32_t ny) {
        if (nx < 0 || ny < 0 || nx >= width || ny >= height || alphaAt(nx, ny) == 0)
            return false;
        color = pixels[size_t(ny) * size_t(width) + size_t(nx)] & 0xFFFFFFu;
        return true;
    };
    bool found = take(x, y - 1) || take(x - 1, y - 1) || take(x + 1, y - 1);
    if (take(x, y + 1))
        return true;
    if (!found)
        found = take(x - 1, y + 1) || take(x + 1, y + 1);
    if (!found)
        found = take(x - 1, y) || take(x + 1, y);
    return found;
}

// Which pixels around an area have any alpha, one bit each, row by row. Most transparent pixels
// (the empty parts of a glyph page or a sprite sheet) have no such neighbour, and the search for
// a colour to borrow is skipped for them.
class ShownPixels {
  public:
    template <class AlphaAt>
    ShownPixels(Area area, int32_t imageWidth, int32_t imageHeight, AlphaAt alphaAt)
        : left(std::max(area.x1 - 1, 0)), top(std::max(area.y1 - 1, 0)),
          width(std::max(std::min(area.x2 + 1, imageWidth) - left, 0)),
          rows(std::max(std::min(area.y2 + 1, imageHeight) - top, 0)), words((size_t(width) + 63) / 64),
          bits(size_t(rows) * words, 0), around(words, 0), closeBy(words, 0) {
        for (int32_t row = 0; row < rows; row++) {
            uint64_t* line = bits.data() + size_t(row) * words;
            for (int32_t first = 0; first < width; first += 64) {
                uint64_t word = 0;
                for (int32_t i = 0; i < std::min(64, width - first); i++)
                    word |= uint64_t(alphaAt(left + first + i, top + row) != 0) << i;
                line[size_t(first) >> 6] = word;
            }
        }
    }

    // The rows nearby asks about: y and the ones above and below it.
    void centreOn(int32_t y) {
        std::fill(around.begin(), around.end(), 0);
        for (int32_t row = std::max(y - 1 - top, 0); row <= std::min(y + 1 - top, rows - 1); row++) {
            const uint64_t* line = bits.data() + size_t(row) * words;
            for (size_t word = 0; word < words; word++)
                around[word] |= line[word];
        }
        // Each pixel with alpha marks itself and the pixels on either side of it.
        for (size_t word = 0; word < words; word++)
            closeBy[word] = around[word] | around[word] << 1 | around[word] >> 1 |
                            (word > 0 ? around[word - 1] >> 63 : 0) |
                            (word + 1 < words ? around[word + 1] << 63 : 0);
    }

    // Whether a pixel with alpha lies at x or beside it in those rows.
    bool nearby(int32_t x) const {
        const size_t column = size_t(x - left);
        return (closeBy[column >> 6] >> (column & 63)) & 1;
    }

    // Of the count (at most 64) pixels of row y from x on, those without alpha that have a pixel
    // with alpha beside them, one bit each: the ones that borrow a colour. y is the row centred on.
    uint64_t borrowing(int32_t y, int32_t x, int32_t count) const {
        const uint64_t* own = bits.data() + size_t(y - top) * words;
        const uint64_t result = ~take(own, x - left) & take(closeBy.data(), x - left);
        return count == 64 ? result : result & ((uint64_t(1) << count) - 1);
    }

  private:
    // The 64 bits of a row from column on; those beyond the row are clear.
    uint64_t take(const uint64_t* line, int32_t column) const {
        const size_t word = size_t(column) >> 6, shift = size_t(column) & 63;
        uint64_t value = word < words ? line[word] >> shift : 0;
        if (shift != 0 && word + 1 < words)
            value |= line[word + 1] << (64 - shift);
        return value;
    }

    int32_t left, top, width, rows;
    size_t words;
    std::vector<uint64_t> bits;
    std::vector<uint64_t> around;
    std::vector<uint64_t> closeBy;
};

// The 32-bit formats hold a pixel's bytes with red and blue swapped.
uint32_t wideTexel(uint32_t rgb, uint32_t alpha) {
    return (alpha << 24) | (rgb & 0x00FF00u) | ((rgb & 0xFFu) << 16) | ((rgb >> 16) & 0xFFu);
}

// The loop both kinds of picture share: colourAt and alphaAt give a pixel's colour and alpha.
template <class ColourAt, class AlphaAt>
void write(const uint32_t* pixels, int32_t imageWidth, int32_t imageHeight, Area area, Target target,
           Rules rules, ColourAt colourAt, AlphaAt alphaAt) {
    const uint32_t texelBytes = platform::d3dFormatBytes(target.format);
    const bool wide = target.format == D3dFormat::A8R8G8B8 || target.format == D3dFormat::X8R8G8B8;
    ShownPixels shown(rules.bleed ? area : Area{0, 0, -1, -1}, imageWidth, imageHeight, alphaAt);
    auto general = [&](int32_t x, int32_t y, uint8_t* at, bool borrows) {
        uint32_t colour = colourAt(x, y) & 0xFFFFFFu;
        uint32_t alpha = alphaAt(x, y);
        if (rules.keyed && colour == rules.colorKey)
            alpha = 0;
        if (rules.bleed && alpha == 0 && borrows) {
            uint32_t borrowed;
            if (bleedColor(pixels, imageWidth, imageHeight, x, y, alphaAt, borrowed))
                colour = borrowed;
        }
        if (wide) {
            const uint32_t texel = wideTexel(colour, alpha);
            std::memcpy(at, &texel, 4);
        } else {
            writeTexel(target.format, at, colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF, alpha);
        }
    };
    for (int32_t y = area.y1; y < area.y2; y++) {
        if (rules.bleed)
            shown.centreOn(y);
        uint8_t* row = target.bits + size_t(y - area.y1) * target.pitch;
        for (int32_t x = area.x1; x < area.x2; x += 64) {
            const int32_t count = std::min(64, area.x2 - x);
            uint8_t* at = row + size_t(x - area.x1) * texelBytes;
            // Transparent pixels with a neighbour with alpha are the only ones that borrow: the
            // others are written straight, and the borrowers again after them. A colour key may
            // make any pixel transparent, so it takes the careful way throughout.
            const uint64_t borrowing = rules.bleed ? shown.borrowing(y, x, count) : 0;
            if (wide && !rules.keyed) {
                for (int32_t i = 0; i < count; i++) {
                    const uint32_t texel = wideTexel(colourAt(x + i, y) & 0xFFFFFFu, alphaAt(x + i, y));
                    std::memcpy(at + size_t(i) * 4, &texel, 4);
                }
                for (uint64_t left = borrowing; left != 0; left &= left - 1) {
                    const int32_t i = std::countr_zero(left);
                    general(x + i, y, at + size_t(i) * 4, true);
                }
                continue;
            }
            for (int32_t i = 0; i < count; i++)
                general(x + i, y, at + size_t(i) * texelBytes,
                        rules.bleed && (rules.keyed ? shown.nearby(x + i) : ((borrowing >> i) & 1) != 0));
        }
    }
}

} // namespace

void writeTexels(const uint32_t* pixels, int32_t imageWidth, int32_t imageHeight, Area area, Target target,
                 Rules rules) {
    const size_t stride = size_t(imageWidth);
    write(
        pixels, imageWidth, imageHeight, area, target, rules,
        [pixels, stride](int32_t x, int32_t y) { return pixels[size_t(y) * stride + size_t(x)]; },
        [pixels, stride](int32_t x, int32_t y) { return pixels[size_t(y) * stride + size_t(x)] >> 24; });
}

void writeTexelsWithMask(const uint32_t* pixels, const uint32_t* mask, int32_t imageWidth,
                         int32_t imageHeight, Area area, Target target, Rules rules) {
    const size_t stride = size_t(imageWidth);
    write(
        pixels, imageWidth, imageHeight, area, target, rules,
        [pixels, stride](int32_t x, int32_t y) { return pixels[size_t(y) * stride + size_t(x)]; },
        [mask, stride](int32_t x, int32_t y) { return (mask[size_t(y) * stride + size_t(x)] >> 8) & 0xFFu; });
}

} // namespace ktexels
