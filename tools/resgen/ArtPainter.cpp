/*
 * Rasterises flat shapes and FreeType text into a row-major buffer of 32-bit pixels. Fill
 * overwrites pixels outright, while ellipses, triangles and glyphs go through Blend, which drops
 * points outside the picture and mixes the colour with what is there. The font library and face
 * are shared by all painters, so LoadFont has to succeed before Label can draw anything.
 */
#include "tools/resgen/ArtPainter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {
FT_Library library = nullptr;
FT_Face face = nullptr;
} // namespace

ArtPainter::ArtPainter(int width, int height)
    : width(width), height(height), pixels(size_t(width) * size_t(height), 0) {}

ArtPainter::~ArtPainter() = default;

// The first face that opens is kept: later calls return true without looking at their path.
bool ArtPainter::LoadFont(const std::string& path) {
    if (!library && FT_Init_FreeType(&library) != 0)
        return false;
    if (face)
        return true;
    return FT_New_Face(library, path.c_str(), 0, &face) == 0;
}

// Each channel keeps its low 8 bits and is not clamped, so 256 becomes 0.
uint32_t ArtPainter::Rgba(int red, int green, int blue, int alpha) {
    return uint32_t(red & 255) | (uint32_t(green & 255) << 8) | (uint32_t(blue & 255) << 16) |
           (uint32_t(alpha & 255) << 24);
}

void ArtPainter::Blend(int x, int y, uint32_t color, int coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height || coverage <= 0)
        return;
    uint32_t& target = pixels[size_t(y) * size_t(width) + size_t(x)];
    // Coverage scales the colour's own alpha: alpha 128 at coverage 128 gives 64. A channel of 200
    // over 100 then becomes (200 * 64 + 100 * 191) / 255 = 125.
    int a = int(color >> 24) * coverage / 255;
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        int source = int((color >> shift) & 255), destination = int((target >> shift) & 255);
        result |= uint32_t((source * a + destination * (255 - a)) / 255) << shift;
    }
    int destinationAlpha = int(target >> 24);
    // An opaque target stays opaque: 64 + 255 * 191 / 255 = 255.
    result |= uint32_t(a + destinationAlpha * (255 - a) / 255) << 24;
    target = result;
}

void ArtPainter::Fill(int x, int y, int w, int h, uint32_t color) {
    for (int row = std::max(0, y); row < std::min(height, y + h); row++)
        for (int col = std::max(0, x); col < std::min(width, x + w); col++)
            pixels[size_t(row) * size_t(width) + size_t(col)] = color;
}

// The four bars overlap at the corners, which is harmless because Fill replaces pixels instead of
// blending them.
void ArtPainter::Outline(int x, int y, int w, int h, int thickness, uint32_t color) {
    Fill(x, y, w, thickness, color);
    Fill(x, y + h - thickness, w, thickness, color);
    Fill(x, y, thickness, h, color);
    Fill(x + w - thickness, y, thickness, h, color);
}

void ArtPainter::Ellipse(int x, int y, int w, int h, uint32_t color) {
    double cx = x + w / 2.0, cy = y + h / 2.0, rx = w / 2.0, ry = h / 2.0;
    if (rx <= 0 || ry <= 0)
        return;
    for (int row = y; row < y + h; row++)
        for (int col = x; col < x + w; col++) {
            // Tests the pixel's centre. In a 4 x 4 box the corner pixel gives 0.75² + 0.75² =
            // 1.125 and is left out.
            double dx = (col + 0.5 - cx) / rx, dy = (row + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                Blend(col, row, color, 255);
        }
}

void ArtPainter::Triangle(int x1, int y1, int x2, int y2, int x3, int y3, uint32_t color) {
    int minX = std::min({x1, x2, x3}), maxX = std::max({x1, x2, x3});
    int minY = std::min({y1, y2, y3}), maxY = std::max({y1, y2, y3});
    auto edge = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    for (int row = minY; row <= maxY; row++)
        for (int col = minX; col <= maxX; col++) {
            double px = col + 0.5, py = row + 0.5;
            double e1 = edge(x1, y1, x2, y2, px, py), e2 = edge(x2, y2, x3, y3, px, py),
                   e3 = edge(x3, y3, x1, y1, px, py);
            // A centre inside the triangle lies on the same side of all three edges; accepting
            // both signs lets the corners come in either winding.
            if ((e1 >= 0 && e2 >= 0 && e3 >= 0) || (e1 <= 0 && e2 <= 0 && e3 <= 0))
                Blend(col, row, color, 255);
        }
}

// Leaves the shared face set to pixelSize, which Label relies on. Advances are in 1/64 pixel,
// hence the shift.
int ArtPainter::MeasureText(const std::string& text, int pixelSize) {
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize));
    int advance = 0;
    for (unsigned char c : text)
        if (FT_Load_Char(face, c, FT_LOAD_DEFAULT) == 0)
            advance += int(face->glyph->advance.x >> 6);
    return advance;
}

bool ArtPainter::Label(const std::string& text, int x, int y, int w, int h, uint32_t color) {
    if (!face || text.empty())
        return false;
    // A box 30 high starts at size 12; one below 18 high starts under 7 and gets no label.
    int size = std::min(h * 2 / 5, 18);
    while (size > 7 && MeasureText(text, size) > w - 2)
        size--;
    if (size < 7 || MeasureText(text, size) > w - 2)
        return false;
    int textWidth = MeasureText(text, size);
    int penX = x + (w - textWidth) / 2;
    // These metrics belong to the size MeasureText last set. With h = 30, ascent 12 and descent 3,
    // the baseline is y + 7 + 12.
    int ascent = int(face->size->metrics.ascender >> 6);
    int descent = int(-face->size->metrics.descender >> 6);
    int baseline = y + (h - ascent - descent) / 2 + ascent;
    for (unsigned char c : text) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0)
            continue;
        FT_GlyphSlot glyph = face->glyph;
        for (unsigned row = 0; row < glyph->bitmap.rows; row++)
            for (unsigned col = 0; col < glyph->bitmap.width; col++) {
                int px = penX + glyph->bitmap_left + int(col), py = baseline - glyph->bitmap_top + int(row);
                // Blend clips only to the picture, so glyph parts that stick out of the box are
                // cut here.
                if (px >= x && px < x + w && py >= y && py < y + h)
                    Blend(px, py, color, glyph->bitmap.buffer[row * unsigned(glyph->bitmap.pitch) + col]);
            }
        penX += int(glyph->advance.x >> 6);
    }
    return true;
}
