/*
 * Checks KTrueText against a real font file: which characters get glyphs, how they are measured,
 * and how pages are sized and filled. The character set is shared by the whole process, so a test
 * that depends on a particular set builds it before it makes its font. Building also selects the
 * encoding that fonts then report. The font path is relative, so the tests must run from the
 * folder that holds res.
 */
#include "engine/system/KMiscTools.h"
#include "engine/text/KTrueText.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* const kFont = "res/fonts/DejaVuSans.ttf";

// Copies the code points in the machine's own byte order and ends them with a four-byte zero. The
// length is passed explicitly because the bytes of a code point may themselves be zero.
std::string utf32(const std::vector<int32_t>& codePoints) {
    std::string out(reinterpret_cast<const char*>(codePoints.data()), codePoints.size() * 4);
    out.append(4, '\0');
    return out;
}

} // namespace

// Needs a fresh process, as ctest gives every test: the character set is process-wide.
TEST(KTrueText, RendersTheDefaultSetWithoutABuiltOne) {
    KTrueText font(kFont);
    EXPECT_EQ(KTrueText::getCharacterCount(), 225);
    EXPECT_EQ(font.getEncoding(), K_ANSI);
    EXPECT_GT(font.getStringWidth("\xE9t\xE9"), 0); // Latin-1 in the default encoding
    EXPECT_EQ(font.getGlyphCount(), 225);
    EXPECT_EQ(font.getPageSide(), 256); // 12 points at 96 dpi: lines under 20 pixels
    EXPECT_EQ(font.getPictureCount(), 1);
}

TEST(KTrueText, BuildsTheCharacterSet) {
    // The null entry is passed over, and the signature that opens the third text adds no
    // character. U+FFFD appears there too but is counted once: 96 + 2 + 1 = 99.
    const char* texts[] = {"caf\xC3\xA9 \xCE\xA9", nullptr, "\xEF\xBB\xBF\xEF\xBF\xBDz"};
    EXPECT_TRUE(KTrueText::buildCharacterSet(3, texts, K_UTF8));
    const int32_t* set = KTrueText::getCharacterSet();
    std::vector<int32_t> characters(set, set + KTrueText::getCharacterCount());
    ASSERT_EQ(characters.size(), 99u); // U+FFFD, 32-127, é and Ω
    EXPECT_TRUE(std::is_sorted(characters.begin(), characters.end()));
    // Codes 32 to 127 fill indexes 0 to 95, so the first character beyond them is at 96.
    EXPECT_EQ(characters[96], 0xE9);
    EXPECT_EQ(characters[97], 0x3A9);
    EXPECT_EQ(characters[98], 0xFFFD);

    KTrueText font(kFont);
    EXPECT_EQ(font.getEncoding(), K_UTF8);
    font.setHeightPix(16);
    EXPECT_EQ(font.getGlyphCount(), 99);
    EXPECT_TRUE(font.hasChar(0x3A9));
}

TEST(KTrueText, KeepsTheFirstCharactersOfAnOverfullSet) {
    std::vector<int32_t> codePoints;
    // 7919 and 3000 share no factor, so no value repeats. The scrambled order tells keeping the
    // first characters met apart from keeping the lowest ones.
    for (int32_t i = 0; i < 3000; i++)
        codePoints.push_back(0x4E00 + (i * 7919) % 3000); // distinct, not in order
    std::string text = utf32(codePoints);
    const char* texts[] = {text.c_str()};
    EXPECT_FALSE(KTrueText::buildCharacterSet(1, texts, K_UTF32));
    ASSERT_EQ(KTrueText::getCharacterCount(), 2048);
    const int32_t* set = KTrueText::getCharacterSet();
    std::vector<int32_t> characters(set, set + 2048);
    std::vector<int32_t> expected;
    for (int32_t c = 32; c <= 127; c++)
        expected.push_back(c);
    // The 96 codes from 32 to 127 and U+FFFD take 97 places, which leaves 1951 for the text.
    expected.insert(expected.end(), codePoints.begin(), codePoints.begin() + 2048 - 97);
    expected.push_back(0xFFFD);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(characters, expected);
}

TEST(KTrueText, DrawsMissingCharactersWithTheReplacementGlyph) {
    KTrueText::buildCharacterSet(0, nullptr, K_UTF8);
    KTrueText font(kFont);
    font.setHeightPix(20);
    EXPECT_TRUE(font.hasChar(0x4E00)); // not in the set
    EXPECT_FALSE(font.hasChar(0xFEFF));
    // U+FFFD must differ in width from a narrow letter, or the equal widths below would prove
    // little.
    EXPECT_GT(font.getCharWidth(0xFFFD), font.getCharWidth('i'));
    EXPECT_FLOAT_EQ(font.getCharWidth(0x4E00), font.getCharWidth(0xFFFD));
    EXPECT_FLOAT_EQ(font.getCharWidth(0x4E00, 2), font.getCharWidth(0xFFFD) + 2);
    EXPECT_FLOAT_EQ(font.getCharWidth(0), 0);
    EXPECT_FLOAT_EQ(font.getCharOffsetX('W'), 0);
    // The signature is skipped, and justify spacing is not part of a width.
    EXPECT_FLOAT_EQ(font.getStringWidth("\xEF\xBB\xBFi i"), font.getStringWidth("i i"));
    font.setJustifySpacing(10);
    // Unlike the table font in KTextTest, this one leaves the 10 out of the string's width.
    EXPECT_FLOAT_EQ(font.getStringWidth("i i"), 2 * font.getCharWidth('i') + font.getCharWidth(' '));
}

TEST(KTrueText, ChoosesPagesByLineHeight) {
    KTrueText::buildCharacterSet(0, nullptr, K_UTF8);
    KTrueText font(kFont);
    bool saw19 = false, saw20 = false;
    for (int32_t pixels = 10; pixels <= 20; pixels++) {
        // The height obtained can differ from the one asked for, so the page side is judged by the
        // height read back. The two flags make sure that both sides of the limit, 19 and 20, were
        // really met.
        font.setHeightPix(pixels);
        int32_t height = font.getHeightPix();
        EXPECT_EQ(font.getPageSide(), height >= 20 ? 512 : 256) << pixels;
        saw19 |= height == 19;
        saw20 |= height == 20;
    }
    EXPECT_TRUE(saw19 && saw20);
    // Zero asks for the smallest size, one point.
    font.setHeightPix(1);
    int32_t smallest = font.getHeightPix();
    // Moves away from the smallest size first; otherwise a call with 0 that did nothing would
    // pass.
    font.setHeightPix(20);
    font.setHeightPix(0);
    EXPECT_EQ(font.getHeightPix(), smallest);
}

TEST(KTrueText, ClipsGlyphsLargerThanAPage) {
    testsupport::TempDir folder;
    std::string logPath = folder.file("log.txt");
    KMiscTools::enableLog(logPath.c_str(), "text", "test", false);
    KTrueText::buildCharacterSet(0, nullptr, K_UTF8);
    KTrueText font(kFont);
    // A line taller than the largest page side, 512, makes glyphs use up the eight pictures before
    // all 97 characters have a place.
    font.setHeightPix(600);
    EXPECT_GT(font.getHeightPix(), 512);
    EXPECT_EQ(font.getPageSide(), 512);
    EXPECT_LE(font.getTextureSide(), 512);
    EXPECT_EQ(font.getPictureCount(), 8);
    EXPECT_LT(font.getGlyphCount(), 97);
    // What did not fit draws as the first glyph.
    EXPECT_TRUE(font.hasChar('z'));
    // Closed before the file is read back, so that the log is complete by then.
    KMiscTools::closeLog();
    EXPECT_NE(
        testsupport::readFile(logPath).find("KTrueText: res/fonts/DejaVuSans.ttf: maximum graphics per font "
                                            "reached, some characters will be missing, WARNING."),
        std::string::npos);
}

TEST(KTrueText, FontsThatCannotBeReadDrawNothing) {
    // The process id keeps test processes running side by side in one folder from sharing the
    // file.
    std::string garbage = "text-test-" + std::to_string(getpid()) + ".ttf";
    testsupport::writeFile(garbage, std::string(4096, 'x'));
    KTrueText font;
    EXPECT_FALSE(font.loadFontFile("res/fonts/missing.ttf"));
    EXPECT_FALSE(font.loadFontFile(garbage.c_str()));
    EXPECT_FALSE(font.loadFontFile(nullptr));
    EXPECT_EQ(font.getHeightPix(), 0);
    EXPECT_FLOAT_EQ(font.getStringWidth("abc"), 0);
    EXPECT_FALSE(font.hasChar('a'));
    // With no font loaded, sizing, drawing and multiline measuring must all simply return.
    font.setHeightPix(20);
    font.drawString("abc", 0, 0);
    KTextMultilineParams params;
    params.text = "abc";
    params.x2 = 100;
    EXPECT_EQ(font.getMultilineHeight(params), 0);
    // A good file after a bad one works.
    EXPECT_TRUE(font.loadFontFile(kFont));
    EXPECT_GT(font.getStringWidth("abc"), 0);
    // The checks above are EXPECTs, which let the test go on after a failure, so the file is still
    // removed.
    std::remove(garbage.c_str());
}
