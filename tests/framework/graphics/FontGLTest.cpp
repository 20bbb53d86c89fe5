/*
 * Draws text with real font files in a GL window and compares the fonts' own measurements with the
 * pixels that light up. Each test measures first, draws at a known point, then captures the screen
 * and counts lit pixels inside and outside the measured box. Light inside shows that glyphs were
 * drawn; none outside shows that the measurements cover them.
 */
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageManager.h"
#include "framework/graphics/PineFont.h"

#include "engine/text/KTextFace.h"
#include "framework/app/PineAppBase.h"
#include "tests/framework/graphics/GLTestWindow.h"

#include <memory>

namespace {

using Pine::PineFont;

class CacheApp : public Pine::PineAppBase {
  public:
    CacheApp() { imageManager = new Pine::ImageManager(); }
    ~CacheApp() override {
        // Deleted and cleared here, before the base destructor runs, so that it finds no stale
        // pointer.
        delete imageManager;
        imageManager = nullptr;
    }
};

class FontGL : public IsolatedGLWindow {
  protected:
    // Pixels lit (any channel above 128) inside and outside a box.
    void CountLit(const std::vector<uint32_t>& screen, int x1, int y1, int x2, int y2, int* inside,
                  int* outside) {
        *inside = *outside = 0;
        // Covers a capture of 1024 by 768. The box is half open: x2 and y2 already lie outside.
        for (int y = 0; y < 768; y++)
            for (int x = 0; x < 1024; x++) {
                uint32_t p = At(screen, x, y);
                bool lit = (p & 0xFF) > 128 || ((p >> 8) & 0xFF) > 128 || ((p >> 16) & 0xFF) > 128;
                if (!lit)
                    continue;
                (x >= x1 && x < x2 && y >= y1 && y < y2 ? *inside : *outside) += 1;
            }
    }

    void Draw(PineFont& font, const std::wstring& text, float x, float y) {
        KTextFace* face = font.GetTextFace();
        // A failed ASSERT here returns from Draw alone; the calling test goes on.
        ASSERT_NE(face, nullptr);
        face->setColor(1, 1, 1, 1);
        std::u16string units = PineFont::ToUtf16(text);
        face->drawStringF(reinterpret_cast<const char*>(units.c_str()), x, y, 0, 1, K_UTF16);
    }
};

TEST_F(FontGL, TrueTypeMeasuresAndDrawsAtItsSizeAndCopiesKeepIt) {
    Isolated([&] {
        PineFont font(L"res/fonts/DejaVuSans.ttf");
        ASSERT_FALSE(font.IsBitmapFont());
        ASSERT_NE(font.GetTextFace(), nullptr);
        font.SetSize(32);
        EXPECT_EQ(font.GetSize(), 32);
        int height = font.GetHeight();
        EXPECT_GE(height, 32);
        EXPECT_LT(height, 64);
        EXPECT_EQ(font.GetAscent(), 0); // TrueType keeps no stored metrics
        int width = font.StringWidth(L"Kelvara");
        // The seven letters have to average more than 10 and less than 32 pixels, a range that
        // leaves room for differences in rasterising.
        EXPECT_GT(width, 7 * 10);
        EXPECT_LT(width, 7 * 32);
        EXPECT_GT(font.CharWidth(L'W'), font.CharWidth(L'i'));
        EXPECT_EQ(font.StringWidth(L"Kel^00FF00^vara"), width);
        EXPECT_GE(font.GetLineHeight(), height);

        // Drawn from the top of its line, a wrapped TrueType text is as high as its lines.
        Pine::Graphics g(nullptr);
        g.SetFont(&font);
        // At a width of 1000 the word fits on one line, so in the second text the line break alone
        // adds a line height.
        EXPECT_EQ(g.DrawStringWordWrapped(Pine::Rect(0, 0, 1000, 0), L"Kelvara", -1, -1, false), height);
        EXPECT_EQ(g.DrawStringWordWrapped(Pine::Rect(0, 0, 1000, 0), L"Kel\nvara", -1, -1, false),
                  height + font.GetLineHeight());

        // Going to 16 and back leaves the font at 32, and the copy below has to take over that
        // size rather than a new font's default.
        font.SetSize(16);
        EXPECT_LT(font.StringWidth(L"Kelvara"), width);
        font.SetSize(32);

        std::unique_ptr<PineFont> copy(font.Duplicate());
        EXPECT_EQ(copy->GetSize(), 32);
        EXPECT_EQ(copy->GetHeight(), height);
        EXPECT_EQ(copy->StringWidth(L"Kelvara"), width);

        Draw(*copy, L"Kelvara", 100, 100);
        int inside = 0, outside = 0;
        CountLit(Capture(), 100, 100, 100 + width + 2, 100 + height + 2, &inside, &outside);
        EXPECT_GT(inside, 100);
        EXPECT_EQ(outside, 0);
    });
}

TEST_F(FontGL, DemoBitmapFontDrawsFromItsGeneratedPage) {
    Isolated([&] {
        // Declared before the font, so it is destroyed after it and the cache outlives the font's
        // hold on the page.
        CacheApp app; // its image cache holds the glyph page
        PineFont font(L"res/fonts/kelvara_bitmap.xml");
        ASSERT_TRUE(font.IsBitmapFont());
        ASSERT_TRUE(font.GetGlyphPage(0));
        EXPECT_EQ(font.GetName(), L"Kelvara Bitmap");
        // One glyph for each code from 32 to 126, both included: 95.
        EXPECT_EQ(font.GetGlyphTable().size(), size_t(126 - 32 + 1));
        int lineHeight = font.GetAscent() - 2 + font.GetDescent();
        EXPECT_GT(lineHeight, 10);
        int width = font.SumCharWidths(L"Road 42");
        EXPECT_GT(width, 30);
        EXPECT_EQ(font.MaxLineWidth(L"Road 42\nRo"), width);

        Draw(font, L"Road 42", 200, 300);
        int inside = 0, outside = 0;
        CountLit(Capture(), 200, 300, 200 + width + 2, 300 + lineHeight + 2, &inside, &outside);
        EXPECT_GT(inside, 60);
        EXPECT_EQ(outside, 0);
    });
}

} // namespace
