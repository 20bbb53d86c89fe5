/*
 * Draws colour glyphs and outlined text through cairo, using faces opened with FreeType.
 * OpenGlyphFonts fills one shared Fonts object, and must run before Emoji or Text, which only read
 * what it opened. Emoji gets its bitmap from LoadGlyph, which renders a code point once and keeps
 * the result, then paints a dark rim and the picture itself. Text turns the string into a path
 * with one of two cairo faces, strokes its edge and fills it. The shared lock covers the glyph
 * cache and the use of the faces.
 */
#include "tools/resgen/kit/Glyphs.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace art {

namespace {

// A glyph as premultiplied BGRA rows, which is cairo's ARGB32 on the machines we build on.
struct Glyph {
    int width = 0;
    int height = 0;
    // Bytes from one row to the next, as cairo asks for the width; the row count times this is the
    // size of pixels.
    int stride = 0;
    std::vector<unsigned char> pixels;
};

struct Fonts {
    FT_Library library = nullptr;
    FT_Face emoji = nullptr;
    cairo_font_face_t* faces[2] = {nullptr, nullptr};
    std::mutex lock;
    // A null entry records a code point that could not be rendered, so it is not tried again.
    std::map<char32_t, std::shared_ptr<const Glyph>> glyphs;
};

Fonts& Shared() {
    static Fonts fonts;
    return fonts;
}

// Returns null when the font is not open, has no such glyph, or does not yield a BGRA bitmap. The
// shared pointer lets the caller go on reading the pixels after the lock is released.
std::shared_ptr<const Glyph> LoadGlyph(char32_t codePoint) {
    Fonts& fonts = Shared();
    std::lock_guard<std::mutex> hold(fonts.lock);
    auto found = fonts.glyphs.find(codePoint);
    if (found != fonts.glyphs.end())
        return found->second;
    std::shared_ptr<Glyph> glyph;
    // FreeType's index 0 means the character is missing, so it also serves for a font that is not
    // open.
    const FT_UInt index = fonts.emoji ? FT_Get_Char_Index(fonts.emoji, FT_ULong(codePoint)) : 0;
    if (index && FT_Load_Glyph(fonts.emoji, index, FT_LOAD_COLOR) == 0 &&
        FT_Render_Glyph(fonts.emoji->glyph, FT_RENDER_MODE_NORMAL) == 0 &&
        fonts.emoji->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
        const FT_Bitmap& bitmap = fonts.emoji->glyph->bitmap;
        glyph = std::make_shared<Glyph>();
        glyph->width = int(bitmap.width);
        glyph->height = int(bitmap.rows);
        glyph->stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, glyph->width);
        glyph->pixels.resize(size_t(glyph->stride) * size_t(glyph->height));
        // Copied row by row because FreeType's pitch and cairo's stride may differ; the glyph
        // slot's bitmap is overwritten by the next load, so the cache needs its own copy.
        for (int row = 0; row < glyph->height; row++)
            std::memcpy(glyph->pixels.data() + size_t(row) * size_t(glyph->stride),
                        bitmap.buffer + ptrdiff_t(row) * bitmap.pitch, size_t(glyph->width) * 4);
    }
    fonts.glyphs[codePoint] = glyph;
    return glyph;
}

} // namespace

// Takes no lock, so it must finish before other threads paint. Lookups made before it would leave
// null entries in the cache.
bool OpenGlyphFonts(const std::string& emojiFont, const std::string& sansBold, const std::string& serifBold) {
    Fonts& fonts = Shared();
    if (!fonts.library && FT_Init_FreeType(&fonts.library) != 0)
        return false;
    const std::string paths[2] = {sansBold, serifBold};
    // The text faces are optional: one that fails to open stays null and does not change the
    // result, and Text then draws nothing with it.
    for (int i = 0; i < 2; i++) {
        FT_Face face = nullptr;
        if (!fonts.faces[i] && !paths[i].empty() &&
            FT_New_Face(fonts.library, paths[i].c_str(), 0, &face) == 0)
            fonts.faces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
    }
    if (!fonts.emoji && FT_New_Face(fonts.library, emojiFont.c_str(), 0, &fonts.emoji) != 0) {
        fonts.emoji = nullptr;
        return false;
    }
    // The colour font holds bitmaps of one size only.
    if (fonts.emoji->num_fixed_sizes > 0)
        FT_Select_Size(fonts.emoji, 0);
    return true;
}

bool Emoji(cairo_t* cr, char32_t codePoint, double cx, double cy, double size, const EmojiStyle& style) {
    const std::shared_ptr<const Glyph> glyph = LoadGlyph(codePoint);
    if (!glyph || size <= 0)
        return false;
    // The surface borrows the glyph's pixels rather than copying them, so the glyph must outlive
    // it.
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(const_cast<unsigned char*>(glyph->pixels.data()),
                                            CAIRO_FORMAT_ARGB32, glyph->width, glyph->height, glyph->stride);
    // Scaled by width alone: a glyph 128 wide and 120 high drawn at size 32 comes out 32 by 30.
    const double scale = size / glyph->width;
    // Cairo applies the last transform to the glyph first: its centre moves to the origin, then it
    // is scaled, turned and put in place. Each call needs its own save and restore.
    auto place = [&](double dx, double dy) {
        cairo_translate(cr, cx + dx, cy + dy);
        cairo_rotate(cr, style.angle * M_PI / 180.0);
        cairo_scale(cr, style.mirror ? -scale : scale, scale * style.squash);
        cairo_translate(cr, -glyph->width / 2.0, -glyph->height / 2.0);
    };
    if (style.outline) {
        // The rim: the glyph's shape in the outline colour, nudged round its edge.
        const double reach = std::max(0.7, size / 44.0);
        // The eight opaque copies are gathered in a group and faded once; painted translucent one
        // by one, they would darken where they overlap.
        cairo_push_group(cr);
        for (int step = 0; step < 8; step++) {
            const double angle = step * M_PI / 4;
            cairo_save(cr);
            place(std::cos(angle) * reach, std::sin(angle) * reach);
            cairo_set_source_rgba(cr, 0.16, 0.11, 0.08, 1);
            cairo_mask_surface(cr, source, 0, 0);
            cairo_restore(cr);
        }
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.55 * style.alpha);
    }
    cairo_save(cr);
    place(0, 0);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, style.alpha);
    cairo_restore(cr);
    cairo_surface_destroy(source);
    return true;
}

void Text(cairo_t* cr, const std::string& utf8, double cx, double baseline, const TextStyle& style) {
    Fonts& fonts = Shared();
    // The font faces share one FreeType face each, which is not safe to use from two threads.
    std::lock_guard<std::mutex> hold(fonts.lock);
    cairo_font_face_t* face = fonts.faces[style.face == Typeface::SansBold ? 0 : 1];
    if (!face)
        return;
    cairo_save(cr);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, style.size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, utf8.c_str(), &extents);
    // Centres by the advance, not the inked extents.
    cairo_move_to(cr, cx - extents.x_advance / 2, baseline);
    cairo_text_path(cr, utf8.c_str());
    // The edge goes first so that the fill covers its inner half; a width of 4 shows about 2
    // outside the letters.
    if (style.edgeWidth > 0) {
        SetColour(cr, style.edge);
        cairo_set_line_width(cr, style.edgeWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    if (style.fillBottom.a > 0) {
        // At size 16 the blend runs from 12 above the baseline down to it; descenders take the
        // bottom colour.
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, baseline - style.size * 0.75, 0, baseline);
        cairo_pattern_add_color_stop_rgba(fill, 0, style.fill.r, style.fill.g, style.fill.b, style.fill.a);
        cairo_pattern_add_color_stop_rgba(fill, 1, style.fillBottom.r, style.fillBottom.g, style.fillBottom.b,
                                          style.fillBottom.a);
        cairo_set_source(cr, fill);
        cairo_fill(cr);
        cairo_pattern_destroy(fill);
    } else {
        SetColour(cr, style.fill);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

} // namespace art
