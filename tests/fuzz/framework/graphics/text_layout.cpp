// Texts from string tables go through the colour-code, embedded-image and word-wrap layout.

#include "engine/text/KTextFace.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A face with 7-pixel glyphs that draws nothing.
class QuietFace : public KTextFace {
  public:
    int32_t getEncoding() override { return K_UTF16; }
    int32_t getHeightPix() override { return 12; }
    void setColor(float, float, float, float) override {}
    void setBlendMode(int32_t) override {}
    // Finds a glyph for any character, with all metrics at their defaults except the advance.
    bool lookupGlyph(int32_t, KTextGlyphMetrics* glyph) override {
        *glyph = KTextGlyphMetrics();
        glyph->advance = 7;
        return true;
    }
    KGraphic* getPagePicture(int32_t) override { return nullptr; }
    bool hasGlyphs() override { return true; }
    void drawStringF(const char*, float, float, float, float, int32_t) override {}
    void drawStringClippedF(const char*, float, float, float, float, float, float, float, int32_t,
                            KTextCursorCallback, void*, int32_t) override {}
    void drawMultiline(KTextMultilineParams) override {}
    int32_t getMultilineHeight(KTextMultilineParams) override { return 12; }
};

class QuietFont : public Pine::PineFont {
  public:
    KTextFace* GetTextFace() override { return &face; }
    int GetAscent() override { return 10; }
    int GetDescent() override { return 3; }
    int GetLeading() override { return 1; }
    int GetHeight() override { return 12; }
    // Equals ascent, descent and leading added up: 10 + 3 + 1.
    int GetLineHeight() override { return 14; }
    // A W is wider than many of the widths tried: at width 30 even a single one does not fit on a
    // line.
    int CharWidth(wchar_t c) override { return c == L'W' ? 40 : 7; }
    int StringWidth(const std::wstring& text) override { return int(text.size()) * 7; }
    QuietFace face;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    // Rich in carets, bars, line breaks and hex digits, so that random bytes often form colour
    // codes and other markup.
    static const wchar_t alphabet[] = L"ab ^|\n^Ff0o^W ^cldr9|x";
    // Runs from -10 to 109, so zero and negative widths occur; a byte of 130 gives 0.
    const int width = data[0] % 120 - 10;
    const int justification = int(data[1] % 4) - 1;
    // The start lies between -5 and 34 and the length between -5 and 44, regardless of how long
    // the text is.
    const int first = int(data[2] % 40) - 5;
    const int length = int(data[3] % 50) - 5;
    std::wstring text;
    // Bytes below 128 pick from the 22 letters, leaving out the closing zero: 25 gives index 3, a
    // caret. Higher bytes are used directly as characters 128 to 255.
    for (size_t i = 4; i < size; i++)
        text.push_back(data[i] < 128 ? alphabet[data[i] % (sizeof(alphabet) / sizeof(wchar_t) - 1)]
                                     : wchar_t(data[i]));

    // Declared before g, which is given its address, so the font is destroyed after it.
    QuietFont font;
    Pine::Graphics g(nullptr);
    g.SetFont(&font);
    // Uses the top bit of a byte whose low two bits set the justification, so the two vary
    // independently.
    g.SetColorCodesEnabled((data[1] & 0x80) != 0);
    g.DrawStringWordWrapped(Pine::Rect(0, 0, width, 0), text, -1, justification, true);
    g.DrawStringJustified(text, 0, 0, width, justification, true, first, length, -1);
    g.DrawColorCodedString(text, 0, 0, int(data[2]) << 16);
    g.DrawStringWithImages(text, 0, 0);
    g.DrawStringMultiline(text, 0, 0, width, -1, justification, true);
    return 0;
}
