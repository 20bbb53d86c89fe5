#include "engine/graphics/KGraphic.h"
#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/text/KText.h"
#include "engine/text/KTrueText.h"
#include "engine/window/KWindow.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cmath>
#include <memory>

namespace {

uint32_t channel(uint32_t pixel, int index) {
    return (pixel >> (8 * index)) & 0xFF;
}

// The expected image: coverage in the red channel, black elsewhere.
struct Expected {
    std::vector<uint8_t> red = std::vector<uint8_t>(size_t(1024) * 768, 0);
    void put(int32_t x, int32_t y, uint8_t value) {
        if (x >= 0 && y >= 0 && x < 1024 && y < 768)
            red[size_t(y) * 1024 + size_t(x)] = value;
    }
};

// Compares the captured red channel with the expectation; green and blue must stay dark.
void expectImage(const std::vector<uint32_t>& pixels, const Expected& expected, int32_t tolerance) {
    ASSERT_EQ(pixels.size(), expected.red.size());
    int32_t wrong = 0, lit = 0;
    for (size_t i = 0; i < pixels.size(); i++) {
        int32_t r = int32_t(channel(pixels[i], 0)), g = int32_t(channel(pixels[i], 1));
        if (std::abs(r - int32_t(expected.red[i])) > tolerance || g > tolerance) {
            if (wrong++ < 5)
                ADD_FAILURE() << "pixel " << i % 1024 << "," << i / 1024 << " is " << r << "/" << g
                              << ", expected " << int32_t(expected.red[i]);
        }
        lit += expected.red[i] > 0;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(lit, 50);
}

// An OpenGL game window of 1024x768 made through the renderer factory, so that fonts get
// pictures and the batch of the same renderer.
class TextGL : public testing::Test {
  protected:
    void SetUp() override {
        logPath = temp.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
        window.reset(KRendererFactory::createWindow(K_RENDERER_OPENGL, false));
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->createGameWindow(1024, 768, 32, true, "Kelvara text"));
        window->setClearColor(0, 0, 0, 1);
        window->setWorldView(0, 0, 0, 1, true);
    }

    void TearDown() override {
        window.reset();
        KMiscTools::closeLog();
    }

    std::vector<uint32_t> captureBackBuffer() {
        std::string path = temp.file("capture.png");
        EXPECT_TRUE(window->saveBackBuffer(path.c_str(), KImage::kTypePng, 0, 0));
        std::string bytes = testsupport::readFile(path);
        KImage image;
        EXPECT_TRUE(image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size()));
        if (!image.getPixels() || image.getWidth() != 1024 || image.getHeight() != 768)
            return {};
        return std::vector<uint32_t>(image.getPixels(), image.getPixels() + size_t(1024) * 768);
    }

    testsupport::TempDir temp;
    std::string logPath;
    std::unique_ptr<KWindow> window;
};

} // namespace

TEST_F(TextGL, DrawsTrueTypeTextLikeFreeType) {
    // Greek and Cyrillic push the euro sign and U+FFFD onto the second cache picture.
    std::vector<int32_t> extra;
    for (int32_t c = 0x391; c <= 0x3C9; c++)
        extra.push_back(c);
    for (int32_t c = 0x400; c <= 0x45F; c++)
        extra.push_back(c);
    extra.push_back(0x20AC);
    extra.push_back(0);
    const char* texts[] = {reinterpret_cast<const char*>(extra.data())};
    ASSERT_TRUE(KTrueText::buildCharacterSet(1, texts, K_UTF32));

    const int32_t pixels = 30;
    KTrueText font("res/fonts/DejaVuSans.ttf");
    font.setHeightPix(pixels);
    font.setColor(1, 0, 0, 1);
    ASSERT_EQ(font.getPageSide(), 512);
    ASSERT_EQ(font.getPictureCount(), 2);

    // A, a Greek and a Cyrillic letter, the euro sign from the second picture, and U+4E00,
    // which is not in the set and draws as U+FFFD.
    const std::vector<int32_t> line = {'A', 0x3A9, 0x416, 0x20AC, 0x4E00, 'g', 0};
    font.drawString(reinterpret_cast<const char*>(line.data()), 100, 200, 0, K_UTF32);
    font.drawStringF(reinterpret_cast<const char*>(line.data()), 100, 400, 3, 1, K_UTF32);
    std::vector<uint32_t> captured = captureBackBuffer();

    // The same glyphs straight from FreeType: placed as the light-hinted pass measures them,
    // drawn as the normal pass renders them.
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, "res/fonts/DejaVuSans.ttf", 0, &face), 0);
    ASSERT_EQ(FT_Set_Char_Size(face, pixels * 64, pixels * 64, 96, 96), 0);
    const int32_t ascender = int32_t(face->size->metrics.ascender >> 6);
    const int32_t extraAscent = font.getHeightPix() - int32_t(face->size->metrics.height >> 6);
    Expected expected;
    for (int32_t lineY : {200, 400}) {
        int32_t pen = 100;
        for (size_t i = 0; line[i]; i++) {
            int32_t c = line[i] == 0x4E00 ? 0xFFFD : line[i];
            FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
            ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT), 0);
            const int32_t left = face->glyph->bitmap_left,
                          top = ascender - face->glyph->bitmap_top + extraAscent;
            const int32_t width = int32_t(face->glyph->bitmap.width),
                          rows = int32_t(face->glyph->bitmap.rows);
            const int32_t advance = int32_t(face->glyph->advance.x >> 6);
            ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER), 0);
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            for (int32_t y = 0; y < std::min(rows, int32_t(bitmap.rows)); y++)
                for (int32_t x = 0; x < std::min(width, int32_t(bitmap.width)); x++)
                    expected.put(pen + left + x, lineY + top + y, bitmap.buffer[y * bitmap.pitch + x]);
            pen += advance + (lineY == 400 ? 3 : 0);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    expectImage(captured, expected, 3);
}

TEST_F(TextGL, DrawsBitmapTextFromItsPages) {
    KText::setDefaultEncoding(K_UTF8);
    // Two pages of 16x16: page 0 holds a 4x6 block of full coverage at (2,2), page 1 a 3x3
    // block of half coverage at (8,8).
    std::vector<uint32_t> page0(256, 0), page1(256, 0);
    for (int32_t y = 2; y < 8; y++)
        for (int32_t x = 2; x < 6; x++)
            page0[size_t(y) * 16 + size_t(x)] = 0xFFFFFFFF;
    for (int32_t y = 8; y < 11; y++)
        for (int32_t x = 8; x < 11; x++)
            page1[size_t(y) * 16 + size_t(x)] = 0x80FFFFFF;
    std::unique_ptr<KGraphic> picture0(KRendererFactory::createGraphic());
    std::unique_ptr<KGraphic> picture1(KRendererFactory::createGraphic());
    ASSERT_TRUE(picture0 && picture1);
    ASSERT_TRUE(picture0->makePictureFromArray(page0.data(), 16, 16, true, true, false, nullptr));
    ASSERT_TRUE(picture1->makePictureFromArray(page1.data(), 16, 16, true, true, false, nullptr));

    KTextGlyph table[3] = {};
    table[0] = {'a', 2, 2, 5, 7, 6, 12, 0, 0, 0};
    table[1] = {'b', 8, 8, 10, 10, 5, 12, 1, 2, 3}; // x offset 2, y offset 3
    table[2] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    KText font;
    font.setFontTable(table);
    font.setFontGraphic(picture0.get(), 0);
    font.setFontGraphic(picture1.get(), 1);
    font.setColor(1, 0, 0, 1);
    ASSERT_NE(KText::getSharedBatch(), nullptr);
    font.drawString("abab", 300, 100);
    // Cut to the clip rectangle, with the cursor on the first b.
    std::vector<std::array<float, 5>> cursorCalls;
    auto cursor = [](KTextFace*, void* user, int32_t phase, float left, float top, float right,
                     float bottom) {
        static_cast<std::vector<std::array<float, 5>>*>(user)->push_back(
            {float(phase), left, top, right, bottom});
    };
    font.drawStringClipped("abab", 302, 300, 316, 304, -2, 0, 0, 1, cursor, &cursorCalls);
    font.drawStringFromRight("ab", 400, 500);

    Expected expected;
    auto block = [&](int32_t x0, int32_t y0, int32_t w, int32_t h, uint8_t value) {
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                expected.put(x0 + x, y0 + y, value);
    };
    // Pen: a at 300, b at 306 + 2, a at 313 + 0, b at 319 + 2.
    block(300, 100, 4, 6, 255);
    block(308, 103, 3, 3, 128);
    block(313, 100, 4, 6, 255);
    block(321, 103, 3, 3, 128);
    // Clipped: the first a loses its left and bottom, the b all but its top row, the second a
    // its right column; the last b starts right of the clip.
    block(302, 300, 2, 4, 255);
    block(308, 303, 3, 1, 128);
    block(313, 300, 3, 4, 255);
    // From the right: b ends at 400, a ends where b's offset leaves the pen.
    block(395, 503, 3, 3, 128);
    block(387, 500, 4, 6, 255);
    expectImage(captureBackBuffer(), expected, 3);

    // The cursor box spans the b's picture and the font's height, cut to the clip rectangle.
    ASSERT_EQ(cursorCalls.size(), 3u);
    for (int32_t phase = 0; phase < 3; phase++)
        EXPECT_EQ(cursorCalls[phase], (std::array<float, 5>{float(phase), 308, 300, 311, 304}));
}
