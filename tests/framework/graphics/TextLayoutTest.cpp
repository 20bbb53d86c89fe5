#include "DrawRecording.h"

#include "engine/system/KMiscTools.h"
#include "engine/text/KTextFace.h"
#include "framework/graphics/PineFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

using namespace drawtest;
using Pine::Color;
using Pine::Rect;

namespace {

// A face that records each line it is asked to draw with its position and colour; glyphs are
// 10 pixels wide, 'i' 1 and 'W' 50.
class RecordingFace : public KTextFace {
  public:
    int32_t getEncoding() override { return K_UTF16; }
    int32_t getHeightPix() override { return 16; }
    void setColor(float r, float g, float b, float a) override {
        rgba = Nums({r * 255, g * 255, b * 255, a * 255});
    }
    void setBlendMode(int32_t mode) override { blend = mode; }
    bool lookupGlyph(int32_t codePoint, KTextGlyphMetrics* glyph) override {
        *glyph = KTextGlyphMetrics();
        glyph->advance = float(Width(wchar_t(codePoint)));
        return true;
    }
    KGraphic* getPagePicture(int32_t) override { return nullptr; }
    bool hasGlyphs() override { return true; }
    void drawStringF(const char* text, float x, float y, float, float, int32_t encoding) override {
        EXPECT_EQ(encoding, K_UTF16);
        std::string narrow;
        for (const char16_t* p = reinterpret_cast<const char16_t*>(text); *p; p++)
            narrow.push_back(char(*p));
        lines.push_back(narrow + " @" + Nums({x, y}) + " " + rgba);
    }

    static int Width(wchar_t c) { return c == L'i' ? 1 : c == L'W' ? 50 : 10; }

    Calls lines;
    std::string rgba;
    int32_t blend = -1;
};

// Fixed metrics over the recording face: ascent 12, descent 4, leading 2, line height 20.
class FakeFont : public Pine::PineFont {
  public:
    KTextFace* GetTextFace() override { return &face; }
    int GetAscent() override { return 12; }
    int GetDescent() override { return 4; }
    int GetLeading() override { return 2; }
    int GetHeight() override { return 16; }
    int GetLineHeight() override { return 20; }
    int CharWidth(wchar_t c) override { return RecordingFace::Width(c); }
    // Colour-code spans are skipped from one '^' to the next, as the font measures them.
    int StringWidth(const std::wstring& text) override {
        int width = 0;
        bool skipping = false;
        for (wchar_t c : text) {
            if (c == L'^')
                skipping = !skipping;
            else if (!skipping)
                width += CharWidth(c);
        }
        return width;
    }

    RecordingFace face;
};

class TextLayout : public ::testing::Test {
  protected:
    void SetUp() override {
        g.SetFont(&font);
        g.SetColor(Color(0, 0, 255, 128));
    }
    Calls Lines() {
        Calls taken;
        taken.swap(font.face.lines);
        return taken;
    }

    Calls calls;
    TestApp app;
    RecordingImage canvas{&calls, "canvas", 1024, 768};
    FakeFont font;
    Pine::Graphics g{&canvas};
};

TEST_F(TextLayout, ColourCodes) {
    g.SetDrawMode(0);
    EXPECT_EQ(g.DrawColorCodedString(L"^FF0000^red ^00ff00^green", 10, 20), 90);
    EXPECT_EQ(Lines(), (Calls{"red  @10 20 255 0 0 128", "green @50 20 0 255 0 128"}));
    EXPECT_EQ(g.GetColor(), Color(0, 255, 0, 128)); // not restored
    EXPECT_EQ(font.face.blend, 0);
    EXPECT_FALSE(g.GetColorCodesEnabled());

    struct Case {
        const wchar_t* text;
        bool codes;
        Calls lines;
        int width;
    };
    const Case cases[] = {
        {L"a^^b", true, {"a^b @0 0 1 2 3 255"}, 10}, // measured by the font, which skips after '^'
        {L"a^^b", false, {"a^^b @0 0 1 2 3 255"}, 20},
        {L"abc^FF00", true, {"abc @0 0 1 2 3 255"}, 30},
        {L"^zzzzzz^x", true, {"x @0 0 0 0 0 255"}, 10},
        {L"^ff0000^r^oldclr^o", true, {"r @0 0 255 0 0 255", "o @10 0 1 2 3 255"}, 20},
        {L"^ok^^^^^q", true, {"q @0 0 0 0 0 255"}, 10},
    };
    for (const Case& c : cases) {
        g.SetColor(Color(1, 2, 3, 255));
        g.SetColorCodesEnabled(c.codes);
        EXPECT_EQ(g.DrawStringJustified(c.text, 0, 0, 0, -1), c.width) << NarrowString(c.text);
        EXPECT_EQ(Lines(), c.lines) << NarrowString(c.text);
    }
}

TEST_F(TextLayout, JustificationMovesByWholePixels) {
    const std::wstring text = L"mmmmi"; // 41 wide
    g.DrawStringJustified(text, 0, 0, 100, -1);
    g.DrawStringJustified(text, 0, 0, 100, 0);
    g.DrawStringJustified(text, 0, 0, 100, 1);
    g.Translate(5, 6);
    g.DrawString(text, 0, 0);
    EXPECT_EQ(Lines(), (Calls{"mmmmi @0 0 0 0 255 128", "mmmmi @29 0 0 0 255 128", "mmmmi @59 0 0 0 255 128",
                              "mmmmi @5 6 0 0 255 128"}));
    // Only part of the text: from index 1, three characters.
    EXPECT_EQ(g.DrawStringJustified(text, 0, 0, 0, -1, false, 1, 3), 30);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(TextLayout, WordWrap) {
    // Lines start at the rectangle's top plus ascent - leading, 20 apart.
    struct Case {
        const wchar_t* text;
        int width;
        Calls lines;
        int height;
    };
    const Case cases[] = {
        {L"aaaaaaaa", 35, {"aaa @0 10", "aaa @0 30", "aa @0 50"}, 54}, // a long word breaks inside itself
        {L"W", 35, {"W @0 10"}, 14},                                   // wider than the rectangle: one line
        {L"ab cd  ef", 55, {"ab cd @0 10", "ef @0 30"}, 34},           // spaces after a break are dropped
        {L"ab\n  cd", 100, {"ab @0 10", "  cd @0 30"}, 34},            // '\n' keeps the spaces after it
        {L"ab\n", 100, {"ab @0 10"}, 34},
        {L"ab\r\ncd\r", 100, {"ab @0 10", "cd @0 30"}, 34},             // a return takes no room
        {L"aaa\r\rbb", 35, {"aaa @0 10", "bb @0 30"}, 34},
        {L"", 100, {}, 4 + 12 - 2 - 20},
    };
    for (const Case& c : cases) {
        int height = g.DrawStringWordWrapped(Rect(0, 0, c.width, 0), c.text);
        Calls lines = Lines();
        for (std::string& line : lines)
            line = line.substr(0, line.rfind(" 0 0 255 128"));
        EXPECT_EQ(lines, c.lines) << NarrowString(c.text);
        EXPECT_EQ(height, c.height) << NarrowString(c.text);
    }

    // Lines broken at a space that lie outside the clip are skipped but still counted.
    g.ClipRect(0, 25, 1024, 10);
    int height = g.DrawStringWordWrapped(Rect(0, 0, 25, 0), L"aa bb cc dd");
    EXPECT_EQ(height, 4 + 10 + 4 * 20 - 20);
    Calls lines = Lines();
    // "aa" at 10 lies above the clip; "bb" at 30 and "cc" at 50 lie in [25, 25 + 10 + 20); the last
    // line always draws.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 8), "bb @0 30");
    EXPECT_EQ(lines[1].substr(0, 8), "cc @0 50");
    EXPECT_EQ(lines[2].substr(0, 8), "dd @0 70");

    // Colour codes inside wrapped text take no room; the colour comes back afterwards.
    g.ClearClipRect();
    g.SetColorCodesEnabled(true);
    g.DrawStringWordWrapped(Rect(0, 0, 35, 0), L"^ff0000^aaa bb");
    EXPECT_EQ(Lines(), (Calls{"aaa @0 10 255 0 0 128", "bb @0 30 255 0 0 128"}));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 255, 128));

    // The first line of DrawStringWrappedAt lies at the given y.
    g.DrawStringWrappedAt(L"ab", 7, 100, 100);
    EXPECT_EQ(Lines(), (Calls{"ab @7 100 0 0 255 128"}));
}

TEST_F(TextLayout, UnknownEmbeddedImagesAreSkipped) {
    testsupport::TempDir dir;
    const std::string log = dir.file("log.txt");
    KMiscTools::enableLog(log.c_str(), "test", "1", false);
    Pine::ResourceManager resources;
    app.SetResourceManager(&resources);
    g.DrawStringWithImages(L"x|nosuch|y", 0, 0);
    EXPECT_EQ(Lines(), (Calls{"x @0 0 0 0 255 128", "y @10 0 0 0 255 128"}));
    EXPECT_EQ(g.DrawStringWordWrapped(Rect(0, 0, 100, 0), L"a|nosuch|b"), 14);
    KMiscTools::closeLog();
    // A typo in a string table is visible in the log, not silently dropped.
    const std::string written = testsupport::readFile(log);
    EXPECT_NE(written.find("Pine::Graphics::DrawStringWithImages: WARNING : "
                           "Pine::ResourceManager::GetImageThrow : ERROR : Image resource not found: nosuch"),
              std::string::npos)
        << written;
}

TEST(TextWithoutFont, MeasuresNothing) {
    Calls calls;
    TestApp app;
    RecordingImage canvas(&calls, "canvas", 64, 64);
    Pine::Graphics g(&canvas);
    EXPECT_EQ(g.DrawString(L"abc", 0, 0), 0);
    EXPECT_EQ(g.DrawColorCodedString(L"abc", 0, 0), 0);
    EXPECT_EQ(g.DrawStringJustified(L"abc", 0, 0, 10, 0), 0);
    EXPECT_EQ(g.GetMultilineHeight(L"abc", 10), 0);
    EXPECT_EQ(g.DrawStringWordWrapped(Rect(0, 0, 10, 0), L"abc"), 0);
}

} // namespace
