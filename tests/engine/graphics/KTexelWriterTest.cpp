#include "engine/graphics/KTexelWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::D3dFormat;

// The texel rules one pixel at a time, as plainly as they can be put: the writer must give
// exactly these texels, however it gets there.
uint32_t plainTexel(D3dFormat format, uint32_t rgb, uint32_t a) {
    const uint32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    switch (format) {
    case D3dFormat::A8R8G8B8:
    case D3dFormat::X8R8G8B8:
        return (a << 24) | (r << 16) | (g << 8) | b;
    case D3dFormat::R5G6B5:
        return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
    case D3dFormat::X1R5G5B5:
        return ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    case D3dFormat::A1R5G5B5:
        return ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    default: // A4R4G4B4
        return ((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4);
    }
}

struct Picture {
    int32_t width, height;
    std::vector<uint32_t> pixels, mask;
};

// Alpha from the pixel's top byte, or from the mask's green byte when there is a mask.
uint32_t alphaOf(const Picture& p, int32_t x, int32_t y) {
    const size_t at = size_t(y) * size_t(p.width) + size_t(x);
    return p.mask.empty() ? p.pixels[at] >> 24 : (p.mask[at] >> 8) & 0xFF;
}

std::vector<uint32_t> plainTexels(const Picture& p, ktexels::Area area, D3dFormat format,
                                  ktexels::Rules rules) {
    std::vector<uint32_t> out;
    for (int32_t y = area.y1; y < area.y2; y++) {
        for (int32_t x = area.x1; x < area.x2; x++) {
            uint32_t rgb = p.pixels[size_t(y) * size_t(p.width) + size_t(x)] & 0xFFFFFF;
            uint32_t a = alphaOf(p, x, y);
            if (rules.keyed && rgb == rules.colorKey)
                a = 0;
            if (rules.bleed && a == 0) {
                auto shown = [&](int32_t nx, int32_t ny) {
                    return nx >= 0 && ny >= 0 && nx < p.width && ny < p.height && alphaOf(p, nx, ny) != 0;
                };
                auto colour = [&](int32_t nx, int32_t ny) {
                    return p.pixels[size_t(ny) * size_t(p.width) + size_t(nx)] & 0xFFFFFF;
                };
                // Above, above-left, above-right; below overrides; below-left, below-right; left, right.
                const int32_t order[][2] = {{0, -1}, {-1, -1}, {1, -1}};
                bool found = false;
                for (const auto& d : order)
                    if (!found && shown(x + d[0], y + d[1])) {
                        rgb = colour(x + d[0], y + d[1]);
                        found = true;
                    }
                if (shown(x, y + 1)) {
                    rgb = colour(x, y + 1);
                    found = true;
                }
                const int32_t rest[][2] = {{-1, 1}, {1, 1}, {-1, 0}, {1, 0}};
                for (const auto& d : rest)
                    if (!found && shown(x + d[0], y + d[1])) {
                        rgb = colour(x + d[0], y + d[1]);
                        found = true;
                    }
            }
            out.push_back(plainTexel(format, rgb, a));
        }
    }
    return out;
}

std::vector<uint32_t> writtenTexels(const Picture& p, ktexels::Area area, D3dFormat format,
                                    ktexels::Rules rules) {
    const size_t bytes = platform::d3dFormatBytes(format);
    const size_t pitch = size_t(area.x2 - area.x1) * bytes + 12; // rows with a gap, as a texture's
    std::vector<uint8_t> level(pitch * size_t(area.y2 - area.y1) + 1, 0xEE);
    ktexels::Target target{format, level.data(), pitch};
    if (p.mask.empty())
        ktexels::writeTexels(p.pixels.data(), p.width, p.height, area, target, rules);
    else
        ktexels::writeTexelsWithMask(p.pixels.data(), p.mask.data(), p.width, p.height, area, target, rules);
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < area.y2 - area.y1; y++)
        for (int32_t x = 0; x < area.x2 - area.x1; x++) {
            uint32_t texel = 0;
            std::memcpy(&texel, level.data() + size_t(y) * pitch + size_t(x) * bytes, bytes);
            out.push_back(texel);
        }
    return out;
}

// Islands of shown pixels on a transparent ground, as on a glyph page or a sprite sheet, with
// the colour key sprinkled in; seeded, so every run draws the same.
Picture islands(int32_t width, int32_t height, bool withMask, uint32_t seed) {
    Picture p{width, height, std::vector<uint32_t>(size_t(width) * size_t(height)), {}};
    if (withMask)
        p.mask.assign(p.pixels.size(), 0);
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (size_t i = 0; i < p.pixels.size(); i++)
        p.pixels[i] = next() & 0xFFFFFF; // transparent, each with a colour of its own
    for (int island = 0; island < width * height / 40; island++) {
        const int32_t cx = int32_t(next() % uint32_t(width)), cy = int32_t(next() % uint32_t(height));
        const int32_t w = 1 + int32_t(next() % 5), h = 1 + int32_t(next() % 4);
        for (int32_t y = cy; y < std::min(cy + h, height); y++)
            for (int32_t x = cx; x < std::min(cx + w, width); x++) {
                const uint32_t alpha = 1 + next() % 255;
                uint32_t& pixel = p.pixels[size_t(y) * size_t(width) + size_t(x)];
                pixel = (pixel & 0xFFFFFF) | (withMask ? next() % 2 << 24 : alpha << 24);
                if (withMask)
                    p.mask[size_t(y) * size_t(width) + size_t(x)] = alpha << 8 | (next() & 0xFF00FF);
                if (next() % 16 == 0)
                    pixel = (pixel & 0xFF000000u) | 0x302010;
            }
    }
    return p;
}

// Every format, with and without the borrowing and the colour key, over whole pictures and
// over pieces whose neighbours lie outside them (as the pieces of a large picture do), with the
// alpha in the pixels and in a mask.
TEST(KTexelWriter, WritesTheTexelsThePlainRulesGive) {
    const D3dFormat formats[] = {D3dFormat::A8R8G8B8, D3dFormat::X8R8G8B8, D3dFormat::R5G6B5,
                                 D3dFormat::X1R5G5B5, D3dFormat::A1R5G5B5, D3dFormat::A4R4G4B4};
    struct Case {
        int32_t width, height;
        ktexels::Area area;
    };
    const Case cases[] = {
        {37, 29, {0, 0, 37, 29}}, {130, 20, {0, 0, 130, 20}}, {130, 20, {63, 1, 129, 19}},
        {70, 40, {5, 7, 64, 40}}, {70, 40, {64, 0, 70, 9}},   {1, 1, {0, 0, 1, 1}},
        {64, 3, {0, 1, 64, 2}},   {65, 5, {1, 0, 65, 5}},
    };
    uint32_t seed = 7;
    for (bool withMask : {false, true})
        for (const Case& c : cases) {
            const Picture picture = islands(c.width, c.height, withMask, seed++);
            for (D3dFormat format : formats)
                for (bool bleed : {false, true})
                    for (bool keyed : {false, true}) {
                        const ktexels::Rules rules{bleed, keyed, 0x302010};
                        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " area " +
                                     std::to_string(c.area.x1) + "," + std::to_string(c.area.y1) +
                                     " format " + std::to_string(int(format)) + (withMask ? " mask" : "") +
                                     (bleed ? " bleed" : "") + (keyed ? " keyed" : ""));
                        EXPECT_EQ(writtenTexels(picture, c.area, format, rules),
                                  plainTexels(picture, c.area, format, rules));
                    }
        }
}

// A transparent pixel takes the colour above it before the one on its left, and the one below
// it before the one above; with no shown neighbour it keeps its own.
TEST(KTexelWriter, ATransparentPixelBorrowsInItsOrder) {
    const uint32_t shownAbove = 0xFF0000FFu, shownLeft = 0xFF00FF00u, shownBelow = 0xFFFF0000u,
                   clear = 0x00123456u;
    auto middle = [](std::vector<uint32_t> pixels) {
        uint32_t texel = 0;
        ktexels::writeTexels(pixels.data(), 3, 3, {1, 1, 2, 2},
                             {D3dFormat::A8R8G8B8, reinterpret_cast<uint8_t*>(&texel), 4}, {true, false, 0});
        return texel;
    };
    const uint32_t c = clear;
    EXPECT_EQ(middle({c, shownAbove, c, shownLeft, c, c, c, c, c}), 0x00FF0000u); // red from above
    EXPECT_EQ(middle({c, shownAbove, c, shownLeft, c, c, c, shownBelow, c}), 0x000000FFu);
    EXPECT_EQ(middle({c, c, c, shownLeft, c, c, c, c, c}), 0x0000FF00u);
    EXPECT_EQ(middle({c, c, c, c, c, c, c, c, c}), 0x00563412u); // its own colour, swapped to BGR
}

} // namespace
