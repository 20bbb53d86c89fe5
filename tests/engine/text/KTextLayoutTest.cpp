/*
 * Checks how KTextFace wraps, aligns, measures, clips and hit-tests text, using a font whose
 * metrics are simple enough to work out each result by hand. FixedFace supplies the glyph widths
 * and the line height; the layout code of the base class then calls back into its overridden
 * per-line drawing methods, which record text, position and spacing. The multi-line drawing tests
 * read those records, while the measuring, caret and hit tests compare returned values. Each test
 * gets a new fixture, so a line spacing set in one does not reach the next.
 */
#include "engine/text/KTextFace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A font of fixed metrics: every character from 32 up is 10 pixels wide, lines are 20 high.
// Lines handed to the per-line operations are recorded instead of drawn.
class FixedFace : public KTextFace {
  public:
    struct Line {
        std::string text;
        int32_t x, y;
        float spacing;
        // Copied from the face at the moment the line is drawn: justification widens blanks
        // through this member, not through an argument, and it is back to normal once the layout
        // call ends.
        float spaceExtra;
        // Stays -1 for lines that come through drawString(), which has no cursor.
        int32_t cursor = -1;
    };

    int32_t getEncoding() override { return K_UTF8; }
    int32_t getHeightPix() override { return 20; }
    void setColor(float, float, float, float) override {}
    void setBlendMode(int32_t) override {}

    void drawString(const char* text, int32_t x, int32_t y, float spacing, int32_t encoding) override {
        lines.push_back({narrow(text, encoding), x, y, spacing, spaceExtra});
    }
    void drawStringClipped(const char* text, int32_t clipX1, int32_t clipY1, int32_t clipX2, int32_t clipY2,
                           int32_t x, int32_t y, float spacing, int32_t cursorIndex,
                           KTextCursorCallback callback, void* user, int32_t encoding) override {
        lines.push_back({narrow(text, encoding), x, y, spacing, spaceExtra, cursorIndex});
        // The base method still has to run after the recording, because it is what calls the
        // cursor callback.
        KTextFace::drawStringClipped(text, clipX1, clipY1, clipX2, clipY2, x, y, spacing, cursorIndex,
                                     callback, user, encoding);
    }

    std::vector<Line> lines;

  protected:
    // Returning false below 32 is what makes tabs and carriage returns vanish from a line. The
    // glyph height of 16 differs from the line height of 20 on purpose of the checks: a box 20
    // high can only come from getHeightPix().
    bool lookupGlyph(int32_t codePoint, KTextGlyphMetrics* glyph) override {
        if (codePoint < 32)
            return false;
        glyph->srcX1 = 0;
        glyph->srcY1 = 0;
        glyph->srcX2 = 10;
        glyph->srcY2 = 16;
        glyph->advance = 10;
        return true;
    }
    KGraphic* getPagePicture(int32_t) override { return nullptr; }
    bool hasGlyphs() override { return true; }

  private:
    // Turns each decoded character into one byte, with '#' for anything beyond ASCII, so recorded
    // lines can be compared with short literals and their length equals the character count.
    static std::string narrow(const char* text, int32_t encoding) {
        std::string out;
        int32_t position = 0;
        for (int32_t c = decodeChar(encoding, text, &position, true); c;
             c = decodeChar(encoding, text, &position, true))
            out += c < 128 ? static_cast<char>(c) : '#';
        return out;
    }
};

struct LayoutCase {
    const char* name;
    std::string text;
    int32_t width; // the box runs from x 0
    int32_t style;
    std::vector<std::string> lines;
};

class KTextLayout : public testing::Test {
  protected:
    std::vector<std::string> drawnLines(const std::string& text, int32_t width, int32_t style) {
        // One face serves all cases of a test, so lines of the previous call have to go first.
        face.lines.clear();
        KTextMultilineParams params;
        params.text = text.c_str();
        params.x1 = 0;
        params.x2 = width;
        params.y = 0;
        params.style = style;
        face.drawMultiline(params);
        std::vector<std::string> out;
        for (const auto& line : face.lines)
            out.push_back(line.text);
        return out;
    }

    FixedFace face;
};

} // namespace

TEST_F(KTextLayout, WrapsLines) {
    const std::string cjk = "\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80"; // five U+4E00
    // A width of 50 holds five characters. "aaa bbb" needs 70 and breaks at its blank, while
    // "abcdefgh" has no blank and overhangs on its own line. Breaking anywhere cuts it after
    // "abcde", and the next line fills up to "fgh x", the blank counting as a character. An empty
    // text, or nothing after a final line feed, still yields one empty line.
    const LayoutCase cases[] = {
        {"fits", "aaa bbb", 100, K_TEXT_LEFT, {"aaa bbb"}},
        {"breaks at blanks", "aaa bbb ccc", 50, K_TEXT_LEFT, {"aaa", "bbb", "ccc"}},
        {"blanks dropped at breaks", "aa     bb", 40, K_TEXT_LEFT, {"aa", "bb"}},
        {"long word stands alone", "abcdefgh xy", 50, K_TEXT_LEFT, {"abcdefgh", "xy"}},
        {"long word broken anywhere",
         "abcdefgh xy",
         50,
         K_TEXT_JUSTIFIED_BREAK_ANYWHERE,
         {"abcde", "fgh x", "y"}},
        {"blanks kept", "aa  bb", 30, K_TEXT_JUSTIFIED_KEEP_BLANKS, {"aa ", " bb"}},
        {"paragraphs", "a\n\nb", 100, K_TEXT_LEFT, {"a", "", "b"}},
        {"final line feed", "a\n", 100, K_TEXT_LEFT, {"a", ""}},
        {"control characters dropped", "a\tb\rc", 100, K_TEXT_LEFT, {"abc"}},
        {"wide characters break anywhere", cjk, 30, K_TEXT_LEFT, {"###", "##"}},
        {"empty", "", 100, K_TEXT_LEFT, {""}},
    };
    for (const LayoutCase& c : cases)
        EXPECT_EQ(drawnLines(c.text, c.width, c.style), c.lines) << c.name;
}

TEST_F(KTextLayout, AlignsAndJustifies) {
    // Right: 100 - 20 = 80. Centred: (101 - 30) / 2 = 35.5, rounded to 36. Justified: "aa bb" is
    // 50 wide in 60, so its single blank grows by 10; "a b c" in 70 leaves 20 for two blanks,
    // again 10 each. "abcd" fills its 40 exactly, so nothing is spread.
    struct Case {
        const char* name;
        std::string text;
        int32_t width;
        int32_t style;
        std::vector<int32_t> xs;
        std::vector<float> spaceExtras;
        std::vector<float> spacings;
    } cases[] = {
        {"left", "ab", 100, K_TEXT_LEFT, {0}, {0}, {0}},
        {"right", "ab", 100, K_TEXT_RIGHT, {80}, {0}, {0}},
        {"centred, halves up", "abc", 101, K_TEXT_CENTER, {36}, {0}, {0}},
        // The last line of each paragraph stays as it is.
        {"justified", "aa bb cc dd\nee ff", 60, K_TEXT_JUSTIFIED, {0, 0, 0}, {10, 0, 0}, {0, 0, 0}},
        {"justified by character", "abcdefg", 40, K_TEXT_JUSTIFIED_BREAK_ANYWHERE, {0, 0}, {0, 0}, {0, 0}},
        {"justified two spaces", "a b c dddd", 70, K_TEXT_JUSTIFIED, {0, 0}, {10, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        drawnLines(c.text, c.width, c.style);
        ASSERT_EQ(face.lines.size(), c.xs.size()) << c.name;
        for (size_t i = 0; i < c.xs.size(); i++) {
            EXPECT_EQ(face.lines[i].x, c.xs[i]) << c.name << " line " << i;
            EXPECT_FLOAT_EQ(face.lines[i].spaceExtra, c.spaceExtras[i]) << c.name << " line " << i;
            EXPECT_FLOAT_EQ(face.lines[i].spacing, c.spacings[i]) << c.name << " line " << i;
            EXPECT_EQ(face.lines[i].y, static_cast<int32_t>(i) * 20) << c.name;
        }
    }
    // Break-anywhere lines spread the rest over the gaps between characters.
    drawnLines("abcdefgh", 35, K_TEXT_JUSTIFIED_BREAK_ANYWHERE);
    // Three characters take 30 of 35, and the remaining 5 goes over two gaps as 2.5 each. The last
    // line, "gh", is not stretched.
    ASSERT_EQ(face.lines.size(), 3u);
    EXPECT_EQ(face.lines[0].text, "abc");
    EXPECT_FLOAT_EQ(face.lines[0].spacing, 2.5f);
    EXPECT_FLOAT_EQ(face.lines[2].spacing, 0);
    // No justification is left behind.
    EXPECT_EQ(face.getStringWidth("a b", 0, 1, K_UTF8), 30);
}

TEST_F(KTextLayout, MeasuresHeightAndWidth) {
    face.setLineSpacing(4);
    KTextMultilineParams params;
    params.x1 = 10;
    params.x2 = 60;
    params.y = 100;
    params.text = "a\n\nb";
    // Spacing counts only between lines, so three lines have two gaps: 60 + 8 = 68. The empty
    // paragraph counts as a full line, and the start at y 100 adds nothing.
    EXPECT_EQ(face.getMultilineHeight(params), 3 * 20 + 2 * 4);
    params.text = "aaa bbbbbb c";
    EXPECT_EQ(face.getMultilineWidth(params), 60); // the over-wide word
    EXPECT_EQ(face.getMultilineHeight(params), 3 * 20 + 2 * 4);
    // A line height given here replaces the font's 20, while the spacing of 4 is still added: 90 +
    // 8 = 98.
    params.lineHeight = 30;
    EXPECT_EQ(face.getMultilineHeight(params), 3 * 30 + 2 * 4);

    // A paragraph keeps its first 4094 characters.
    std::string longText(5000, 'a');
    params.text = longText.c_str();
    // Wide enough that no wrapping happens, so the width shows the cut alone: 4094 * 10 = 40940.
    params.x2 = 1000000;
    EXPECT_EQ(face.getMultilineWidth(params), 40940);
}

TEST_F(KTextLayout, FindsCaretPositions) {
    face.setLineSpacing(4);
    // Lines "aaa" (0-2), "bbb" (4-6), then "cc" after the line feed (8-9).
    const std::string text = "aaa bbb\ncc";
    // Lines start every 24 pixels, 20 of height plus 4 of spacing. Left and right include x1, but
    // top and bottom count from the top of the text and leave out y. Index 5 is the second b of
    // the second line: left 10 + 10 = 20, top 24. Indices 7 and 10 stand behind a line's last
    // character and get a box as wide as a space.
    struct Case {
        int32_t index;
        bool found;
        int32_t left, top, right, bottom;
    } cases[] = {
        {0, true, 10, 0, 20, 20},   {2, true, 30, 0, 40, 20},  {3, false, 0, 0, 0, 0}, // the dropped blank
        {5, true, 20, 24, 30, 44},  {7, true, 40, 24, 50, 44}, {8, true, 10, 48, 20, 68},
        {10, true, 30, 48, 40, 68}, {11, false, 0, 0, 0, 0},   {-1, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        KTextCaretParams params;
        params.text = text.c_str();
        params.x1 = 10;
        params.y = 50;
        params.x2 = 50;
        params.bottom = 500;
        params.charIndex = c.index;
        params.leftOut = &left;
        params.topOut = &top;
        params.rightOut = &right;
        params.bottomOut = &bottom;
        EXPECT_EQ(face.getMultilineCharPosition(params), c.found) << c.index;
        EXPECT_EQ((std::vector<int32_t>{left, top, right, bottom}),
                  (std::vector<int32_t>{c.left, c.top, c.right, c.bottom}))
            << c.index;
    }
}

TEST_F(KTextLayout, FindsCharactersAtPoints) {
    face.setLineSpacing(4);
    const std::string text = "aaa bbb\ncc";
    // The query's x includes x1, its y counts from the top of the text. Each line owns 24 rows
    // with its gap: y 22 is still the first line, and x 39 is 29 into it, giving index 2. The last
    // line starts at 48 and owns its gap too, so y 70 hits and y 72 gives -1.
    struct Case {
        int32_t x, y;
        int32_t expected;
    } cases[] = {
        {15, 5, 0},  {25, 5, 1},   {0, 5, 0},    // left of the text: its first index
        {39, 22, 2}, {45, 5, 3},   {200, 5, 3},  // right of it: after its end
        {25, 24, 5}, {5, 30, 4},   {35, 50, 10}, // the gap between lines belongs to the line above
        {15, 70, 8}, {15, 72, -1}, {15, -1, -1}, // below the last line, above the first
    };
    for (const Case& c : cases) {
        KTextHitParams params;
        params.text = text.c_str();
        params.x1 = 10;
        params.y = 50;
        params.x2 = 50;
        params.bottom = 500;
        params.queryX = c.x;
        params.queryY = c.y;
        EXPECT_EQ(face.getMultilineCharIndexAt(params), c.expected) << c.x << "," << c.y;
    }
    // Scrolling moves the lines under the point.
    KTextHitParams params;
    params.text = text.c_str();
    params.x1 = 10;
    params.x2 = 50;
    // Moves the text up by exactly one line step, so y 5 falls 29 below its top, on the line
    // starting at index 4.
    params.scrollY = -24;
    params.queryX = 15;
    params.queryY = 5;
    EXPECT_EQ(face.getMultilineCharIndexAt(params), 4);
}

namespace {

struct CursorCall {
    int32_t phase;
    float left, top, right, bottom;
};

// The user pointer must be a vector of CursorCall, as the cast cannot check it.
void recordCursor(KTextFace*, void* user, int32_t phase, float left, float top, float right, float bottom) {
    static_cast<std::vector<CursorCall>*>(user)->push_back({phase, left, top, right, bottom});
}

} // namespace

TEST_F(KTextLayout, ClipsLinesAndPlacesTheCursor) {
    // Five lines of 20 in a box 30 high, scrolled up by 25: only lines 1 and 2 reach into it.
    std::vector<CursorCall> calls;
    KTextClippedParams params;
    params.text = "l0\nl1\nl2\nl3\nl4";
    params.x1 = 10;
    params.y = 100;
    params.x2 = 60;
    params.bottom = 130;
    params.scrollX = 3;
    params.scrollY = -25;
    params.cursorIndex = 5; // after "l1"
    params.cursorCallback = recordCursor;
    params.cursorUser = &calls;
    face.drawMultilineClipped(params);
    ASSERT_EQ(face.lines.size(), 2u);
    EXPECT_EQ(face.lines[0].text, "l1");
    EXPECT_EQ(face.lines[0].x, 3);
    EXPECT_EQ(face.lines[0].y, -5);
    // The index is handed on relative to the line: "l1" begins at index 3, so 5 becomes 2, one
    // past its last character.
    EXPECT_EQ(face.lines[0].cursor, 2);
    EXPECT_EQ(face.lines[1].text, "l2");
    EXPECT_EQ(face.lines[1].cursor, -1);
    // Before, after the glyph, after the string; the box is the space there, cut to the clip rows.
    ASSERT_EQ(calls.size(), 3u);
    for (int32_t phase = 0; phase < 3; phase++) {
        EXPECT_EQ(calls[phase].phase, phase);
        // Box edge 10, scroll 3 and two characters of 10 give 33. The line spans 95 to 115 on
        // screen, and the clip edge lifts its top to 100.
        EXPECT_FLOAT_EQ(calls[phase].left, 33);
        EXPECT_FLOAT_EQ(calls[phase].right, 43);
        EXPECT_FLOAT_EQ(calls[phase].top, 100);
        EXPECT_FLOAT_EQ(calls[phase].bottom, 115);
    }
}

TEST_F(KTextLayout, HitsAndCaretsOnOneLine) {
    const char* text = "abc";
    // The text starts at 90 + 10 = 100 and ends at 130. One space's width behind it, 130 to 139,
    // still answers with the end index 3; beyond that, or left of 100, only clamping gives an
    // index.
    struct Case {
        int32_t query;
        bool clamp;
        int32_t expected;
    } cases[] = {
        {99, true, 0},   {99, false, -1}, {100, false, 0}, {125, false, 2},
        {130, false, 3}, {139, false, 3}, {140, true, 3},  {140, false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(face.getCharIndexAt(text, 90, 200, 10, 0, c.query, c.clamp), c.expected)
            << c.query << c.clamp;

    int32_t left = 0, right = 0;
    EXPECT_TRUE(face.getCharPosition(text, 90, 200, 10, 2, 1, &left, &right));
    // Start 100, plus one character of 10 and its spacing of 2.
    EXPECT_EQ(left, 112);
    EXPECT_EQ(right, 122);
    EXPECT_TRUE(face.getCharPosition(text, 90, 200, 10, 0, 3, &left, &right));
    EXPECT_EQ(left, 130); // after the end: a space's box
    // Index 4 lies past the end position 3: the call fails and sets both edges to the left bound,
    // 90.
    EXPECT_FALSE(face.getCharPosition(text, 90, 200, 10, 0, 4, &left, &right));
    EXPECT_EQ(left, 90);
    EXPECT_EQ(right, 90);

    float leftF = 0, rightF = 0;
    EXPECT_TRUE(face.getCharPositionF(text, 90.25f, 200, 10, 0.5f, 1, &leftF, &rightF));
    // 90.25 + 10 + 10 + 0.5: the float variant keeps the fractions of both start and spacing.
    EXPECT_FLOAT_EQ(leftF, 110.75f);
}
