/*
 * Checks KText's measuring, centring and hit testing on small glyph tables whose widths can be
 * summed by hand. A record with code point 0 ends each table. The default encoding is static and
 * outlasts a font, so the fixture sets it back to ANSI before each of its tests. RecordingText
 * keeps the coordinates it is handed, which lets centring be checked without drawing.
 */
#include "engine/text/KText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The box corners are inclusive: an advance of 10 gives x2 = 9 and a height of 16 gives y2 = 15.
KTextGlyph glyph(int32_t codePoint, int16_t advance, int32_t offsetX = 0, int32_t page = 0,
                 int16_t height = 16) {
    KTextGlyph g{};
    g.codePoint = codePoint;
    g.x2 = static_cast<int16_t>(advance - 1);
    g.y2 = static_cast<int16_t>(height - 1);
    g.advance = advance;
    g.height = height;
    g.page = page;
    g.offsetX = offsetX;
    return g;
}

// Records where lines are drawn instead of drawing them.
class RecordingText : public KText {
  public:
    void drawString(const char* text, int32_t x, int32_t y, float spacing, int32_t encoding) override {
        std::string narrow;
        int32_t position = 0;
        // A negative encoding means the font's current one, so such text follows the default the
        // test has set.
        int32_t e = encoding < 0 ? getEncoding() : encoding;
        for (int32_t c = decodeChar(e, text, &position, true); c; c = decodeChar(e, text, &position, true))
            narrow += static_cast<char>(c);
        drawn.push_back({narrow, x, y, spacing});
    }
    struct Call {
        std::string text;
        int32_t x, y;
        float spacing;
    };
    std::vector<Call> drawn;
};

} // namespace

// Needs a fresh process, as ctest gives every test: the extended fields stay on once switched on.
TEST(KText, IgnoresExtendedFieldsUntilAnEncodingIsSet) {
    std::vector<KTextGlyph> table = {glyph('a', 10), glyph('b', 10, 3, 1), glyph(0, 0)};
    KText font;
    font.setFontTable(table.data());
    font.setPageSpacing(1, 5);
    EXPECT_FLOAT_EQ(font.getStringWidth("ab"), 20);
    EXPECT_EQ(font.getEncoding(), K_ANSI);
    KText::setDefaultEncoding(K_UTF8);
    // Now b's offset of 3 and the 5 pixels of page 1 count: 10 + 3 + 10 + 5 = 28, against 10 + 10
    // before.
    EXPECT_FLOAT_EQ(font.getStringWidth("ab"), 28);
    EXPECT_EQ(font.getEncoding(), K_UTF8);
}

class KTextFont : public testing::Test {
  protected:
    void SetUp() override { KText::setDefaultEncoding(K_ANSI); }
};

TEST_F(KTextFont, MeasuresUnderThePenRules) {
    std::vector<KTextGlyph> table = {glyph('a', 10), glyph('b', 10, 3),    glyph(' ', 4),
                                     glyph('a', 20), glyph('c', 10, 0, 1), glyph(0, 0)};
    KText font;
    font.setFontTable(table.data());
    font.setPageSpacing(1, 1);
    EXPECT_FLOAT_EQ(font.getStringWidth("a"), 10); // the first record of a code point wins
    // An x offset moves the pen before every character but the first.
    EXPECT_FLOAT_EQ(font.getStringWidth("ab"), 23);
    EXPECT_FLOAT_EQ(font.getStringWidth("b"), 10);
    // Asked for by itself, b includes its offset: 3 + 10 = 13, where the one-character string gave
    // 10.
    EXPECT_FLOAT_EQ(font.getCharWidth('b'), 13);
    EXPECT_FLOAT_EQ(font.getCharOffsetX('b'), 3);
    // Spacing 2 and page spacing 1 on three 10-pixel glyphs.
    EXPECT_FLOAT_EQ(font.getStringWidth("ccc", 2), 39);
    // The scale covers the spacings too: 3 * (10 + 2 + 1) * 0.5 = 19.5.
    EXPECT_FLOAT_EQ(font.getStringWidth("ccc", 2, 0.5f), 19.5f);
    EXPECT_FLOAT_EQ(font.getNCharWidth("ccc", 2, 2), 26);
    EXPECT_FLOAT_EQ(font.getNCharWidth("ccc", 0, 2), 0);
    // Characters without a glyph measure nothing but still count.
    EXPECT_FLOAT_EQ(font.getStringWidth("axa"), 20);
    EXPECT_FALSE(font.hasChar('x'));
    EXPECT_FLOAT_EQ(font.getCharWidth(0), 0);
    // Justify spacing goes after every space.
    font.setJustifySpacing(6);
    // 10 + 4 + 6 + 10 = 30; the count-limited width below leaves the 6 out.
    EXPECT_FLOAT_EQ(font.getStringWidth("a a"), 30);
    EXPECT_FLOAT_EQ(font.getNCharWidth("a a", 3), 24);
    EXPECT_EQ(font.getHeightPix(), 16);
}

TEST_F(KTextFont, EmptyTableHasNoGlyphs) {
    // The ending record supplies the line height, 23, even with no glyph before it.
    std::vector<KTextGlyph> table = {glyph(0, 0, 0, 0, 23)};
    KText font;
    EXPECT_EQ(font.getHeightPix(), 0);
    font.setFontTable(table.data());
    EXPECT_EQ(font.getHeightPix(), 23);
    EXPECT_FLOAT_EQ(font.getStringWidth("abc"), 0);
    EXPECT_FALSE(font.hasChar('a'));
    font.drawString("abc", 0, 0); // nothing to draw, no batch needed
}

TEST_F(KTextFont, CentresAndFormatsNumbers) {
    std::vector<KTextGlyph> table = {glyph('a', 10), glyph('-', 10), glyph('4', 10), glyph('2', 10),
                                     glyph(0, 0)};
    RecordingText font;
    font.setFontTable(table.data());
    // Four glyphs make 40 pixels: (101 - 40) / 2 = 30.5 is cut to 30, the same x as for 100.
    font.drawStringCentered("aaaa", 0, 101, 7);
    font.drawStringCentered("aaaa", 0, 100, 7);
    // Under a UTF-16 default, "-42" is recorded correctly only if the digits match the encoding
    // they are drawn with. Its x is (50 - 30) / 2 = 10.
    KText::setDefaultEncoding(K_UTF16);
    font.drawLongCentered(-42, 0, 50, 1);
    ASSERT_EQ(font.drawn.size(), 3u);
    EXPECT_EQ(font.drawn[0].x, 30);
    EXPECT_EQ(font.drawn[1].x, 30);
    EXPECT_EQ(font.drawn[2].text, "-42");
    EXPECT_EQ(font.drawn[2].x, 10);
}

TEST_F(KTextFont, HitTestsAndPlacesCarets) {
    std::vector<KTextGlyph> table = {glyph('a', 10), glyph('b', 10, 3), glyph(' ', 4), glyph(0, 0)};
    KText font;
    font.setFontTable(table.data());
    KText::setDefaultEncoding(K_ANSI);
    // The text starts at x = 5: a covers 5 to 15, the gap runs to 18, b to 28 and the space box to
    // 32. A point at 4 lies before it all, and the last argument chooses between the first index
    // and -1.
    EXPECT_EQ(font.getCharIndexAt("ab", 0, 100, 5, 0, 4, true), 0);
    EXPECT_EQ(font.getCharIndexAt("ab", 0, 100, 5, 0, 4, false), -1);
    EXPECT_EQ(font.getCharIndexAt("ab", 0, 100, 5, 0, 17, false), 1); // the offset's gap goes to b
    EXPECT_EQ(font.getCharIndexAt("ab", 0, 100, 5, 0, 30, false), 2); // the space box after the end
    int32_t left = 0, right = 0;
    EXPECT_TRUE(font.getCharPosition("ab", 0, 100, 5, 0, 1, &left, &right));
    EXPECT_EQ(left, 18);
    EXPECT_EQ(right, 28);
}
