// Rasterises the printable ASCII characters of a TrueType face onto one glyph page and writes
// the page (PNG, through the engine's codec) and the XML that describes the bitmap font.
//
//   kelvara_bitmap_font <face.ttf> <output folder> <base name>

#include "engine/image/KImage.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kPixelSize = 18;
constexpr int kPageSide = 256;
// Both ends are included, which makes 95 characters.
constexpr int kFirst = 32, kLast = 126;

// A glyph's place on the page, x and y being its top left corner. No height is kept because every
// cell is as tall as the line.
struct Cell {
    int code = 0;
    int x = 0, y = 0, width = 0;
    int advance = 0;
};

// Makes a character fit for a double-quoted XML attribute; the apostrophe needs no escape there.
std::string Escape(int code) {
    switch (code) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return std::string(1, char(code));
    }
}

// A failed open needs no check of its own: the stream stays in its failed state through write and
// flush, and the result is false.
bool WriteFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(out.flush());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <face.ttf> <output folder> <base name>\n", argv[0]);
        return 2;
    }
    FT_Library library;
    FT_Face face;
    // The calls run left to right and stop at the first nonzero FreeType error, so the size is set
    // only on a face that opened.
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, kPixelSize)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    // FreeType's metrics are in 64ths of a pixel, so 1088 becomes 17. The descender is negative
    // below the baseline and is negated first: -256 becomes 4.
    const int ascent = int(face->size->metrics.ascender >> 6);
    const int descent = int(-face->size->metrics.descender >> 6);
    const int lineHeight = ascent + descent;

    // Each glyph gets a cell as wide as its advance and as tall as the line, with the glyph drawn
    // at its pen position, so the font needs no offsets.
    std::vector<uint32_t> page(size_t(kPageSide) * kPageSide, 0x00FFFFFFu);
    std::vector<Cell> cells;
    // Starting at 1 keeps a clear pixel along the page's top and left edges.
    int penX = 1, penY = 1;
    for (int code = kFirst; code <= kLast; code++) {
        if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER)) {
            std::fprintf(stderr, "cannot render character %d\n", code);
            return 1;
        }
        // The slot belongs to the face and is overwritten by the next FT_Load_Char, so whatever is
        // needed later is copied into the cell or the page.
        FT_GlyphSlot slot = face->glyph;
        Cell cell;
        cell.code = code;
        cell.advance = int(slot->advance.x >> 6);
        // At least one pixel wide, so that the inclusive right edge written to the XML never falls
        // left of the cell.
        cell.width = std::max(cell.advance, 1);
        // The extra 1 keeps the page's last column clear: a cell 10 wide still fits at 245,
        // covering 245 to 254, but at 246 it starts a new row.
        if (penX + cell.width + 1 > kPageSide) {
            penX = 1;
            penY += lineHeight + 2;
        }
        // Checked after the wrap, since only a new row moves the cell down.
        if (penY + lineHeight + 1 > kPageSide) {
            std::fprintf(stderr, "glyph page too small\n");
            return 1;
        }
        cell.x = penX;
        cell.y = penY;
        const FT_Bitmap& bitmap = slot->bitmap;
        // A character without ink, such as the space, has an empty bitmap and skips the loop but
        // still gets its cell and advance.
        for (unsigned row = 0; row < bitmap.rows; row++)
            for (unsigned col = 0; col < bitmap.width; col++) {
                // The baseline lies ascent rows below the cell's top: with an ascent of 17 and a
                // bitmap_top of 13 the glyph begins at row 4. Pixels reaching outside the cell are
                // dropped, so they cannot spill into a neighbour.
                int x = slot->bitmap_left + int(col), y = ascent - slot->bitmap_top + int(row);
                if (x < 0 || x >= cell.width || y < 0 || y >= lineHeight)
                    continue;
                // Rows are pitch bytes apart, which may differ from the bitmap's width. A coverage
                // of 128 gives the word 0x80FFFFFF.
                uint32_t coverage = bitmap.buffer[int(row) * bitmap.pitch + int(col)];
                // The engine's pixel words keep red in the low byte; white with the coverage as alpha.
                page[size_t(cell.y + y) * kPageSide + size_t(cell.x + x)] = (coverage << 24) | 0x00FFFFFFu;
            }
        cells.push_back(cell);
        // Two clear columns separate neighbouring cells, as two clear rows separate the lines.
        penX += cell.width + 2;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    std::string folder = argv[2], base = argv[3];
    KImage image;
    uint32_t* pixels = new uint32_t[page.size()];
    std::copy(page.begin(), page.end(), pixels);
    image.setPixels(kPageSide, kPageSide, true, pixels);
    // Starts null because the failure path below deletes it even when encoding produced nothing.
    unsigned char* png = nullptr;
    size_t pngSize = 0;
    if (!image.encodeImage(KImage::kTypePng, &png, &pngSize) ||
        !WriteFile(folder + "/" + base + ".png", png, pngSize)) {
        std::fprintf(stderr, "cannot write the glyph page\n");
        delete[] png;
        return 1;
    }
    delete[] png;

    // The reader adds 2 to the ascent it reads.
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    xml << "<DezudFont name=\"Kelvara Bitmap\" style=\"regular\" size=\"" << kPixelSize << "\" ascent=\""
        << ascent - 2 << "\" descent=\"" << descent << "\" height=\"" << lineHeight << "\" kerning=\"0\">\n";
    // The path is the bare file name, as the page is written to the same folder as this
    // description.
    xml << "<ImagePlanes>\n  <Plane id=\"0\" path=\"" << base << ".png\"/>\n</ImagePlanes>\n";
    xml << "<FontTable>\n";
    // The right and bottom edges are inclusive: a cell at x 1 and 10 wide has sx1 1 and sx2 10.
    // The code attribute holds the character itself, not its number.
    for (const Cell& cell : cells)
        xml << "  <Char code=\"" << Escape(cell.code) << "\" graphic_id=\"0\" sx1=\"" << cell.x << "\" sy1=\""
            << cell.y << "\" sx2=\"" << cell.x + cell.width - 1 << "\" sy2=\"" << cell.y + lineHeight - 1
            << "\" advance=\"" << cell.advance << "\" x_offset=\"0\" y_offset=\"0\"/>\n";
    xml << "</FontTable>\n</DezudFont>\n";
    std::string text = xml.str();
    if (!WriteFile(folder + "/" + base + ".xml", text.data(), text.size())) {
        std::fprintf(stderr, "cannot write the font description\n");
        return 1;
    }
    return 0;
}
