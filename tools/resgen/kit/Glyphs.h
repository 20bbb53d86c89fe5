#pragma once

#include "tools/resgen/kit/Style.h"

#include <cairo.h>

#include <string>

// Pictures taken from fonts: the colour emoji font's glyphs (animals, fish, birds, fruit and the
// like, drawn into our own scenes) and DejaVu's letters for the few pictures whose job is text.
namespace art {

// Opens the fonts once, before any painting; false when the emoji font cannot be read.
bool OpenGlyphFonts(const std::string& emojiFont, const std::string& sansBold, const std::string& serifBold);

struct EmojiStyle {
    // The style's soft dark rim round the glyph, so it sits among the drawn pictures.
    bool outline = true;
    bool mirror = false;
    // Degrees, clockwise, about the glyph's centre.
    double angle = 0;
    double alpha = 1;
    // Squeezes the glyph vertically (1 keeps its shape).
    double squash = 1;
};

// The colour glyph of a code point, `size` pixels wide, centred on (cx, cy). False when the font
// has no such glyph (nothing is drawn).
bool Emoji(cairo_t* cr, char32_t codePoint, double cx, double cy, double size, const EmojiStyle& style = {});

enum class Typeface { SansBold, SerifBold };

struct TextStyle {
    Typeface face = Typeface::SansBold;
    double size = 16;
    Colour fill = {1, 1, 1, 1};
    Colour edge = {0, 0, 0, 0};
    double edgeWidth = 0;
    // Fill from top to this colour (the fill colour alone when its alpha is 0).
    Colour fillBottom = {0, 0, 0, 0};
};

// Text centred on (cx, baseline).
void Text(cairo_t* cr, const std::string& utf8, double cx, double baseline, const TextStyle& style);

} // namespace art
