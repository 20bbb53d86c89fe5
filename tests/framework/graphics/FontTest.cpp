/*
 * Checks font loading and measuring against small font files written to a temporary folder, with
 * images decoded by fakes and no renderer. The fixture sets the user folder, opens a log, and
 * writes a glyph page and a font XML. Fonts then load that page through FontApp's image cache,
 * while embedded images come from its IconResources. The application object has to exist before a
 * font loads and outlive it, which holds because it is a fixture member and a test's locals go
 * first.
 */
#include "framework/graphics/FontManager.h"
#include "framework/graphics/PineFont.h"

#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "engine/text/KText.h"
#include "framework/app/PineAppBase.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "tests/framework/graphics/FakePicture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Pine::PineFont;
using Pine::PineImage;
using Pine::SharedItemRef;

// Knows one embedded image, "icon", 13 pixels wide.
class IconResources : public Pine::ResourceManager {
  public:
    IconResources() {
        icon = new fwtest::FakeImage();
        icon->Create(13, 4);
    }
    // Decides what |icon| means in a measured text; other ids go to the base, and the tests expect
    // an unknown one to add no width.
    SharedItemRef<PineImage> GetImageThrow(const std::wstring& id) override {
        if (id == L"icon")
            return SharedItemRef<PineImage>(icon, false);
        return Pine::ResourceManager::GetImageThrow(id);
    }
    ~IconResources() override { delete icon; }
    PineImage* icon;
};

class FontApp : public Pine::PineAppBase {
  public:
    FontApp() {
        imageManager = new fwtest::FakeImageManager();
        resourceManager = new IconResources();
    }
    ~FontApp() override {
        // The managers go while the base is still intact, and the pointers are cleared so that the
        // base destructor finds none.
        delete resourceManager;
        delete imageManager;
        resourceManager = nullptr;
        imageManager = nullptr;
    }
    Pine::ImageManager* Images() { return imageManager; }
};

// The odd entries each exercise a rule. The planes with id 8 and without an id name a file that
// does not exist, yet must not fail the load. The fractional values show the rounding, "AB" shows
// that a code's first character counts, and the last glyph has no code and a coordinate that is
// not a number.
const char* kFontXml = R"(<?xml version="1.0"?>
<DezudFont name="Test Face" style="bold" size="16" ascent="20" descent="5" height="30" kerning="2">
  <ImagePlanes>
    <Plane id="0" path="page.png"/>
    <Plane id="8" path="nowhere.png"/>
    <Plane path="nowhere.png"/>
  </ImagePlanes>
  <FontTable>
    <Char code="AB" graphic_id="0" sx1="1.5" sy1="2.7" sx2="10.2" sy2="20" advance="7.2" x_offset="-2.5" y_offset="1.1"/>
    <Char code="B" graphic_id="0" sx1="12" sy1="0" sx2="20" sy2="20" advance="9" x_offset="0" y_offset="0"/>
    <Char graphic_id="0" sx1="oops" advance="4"/>
  </FontTable>
</DezudFont>
)";

class BitmapFont : public ::testing::Test {
  protected:
    void SetUp() override {
        KResource::setUserFolder(dir.path().c_str());
        KMiscTools::enableLog(dir.file("log.txt").c_str(), "test", "1", false);
        ASSERT_TRUE(
            fwtest::WriteImageFile(dir.file("page.png"), 32, 32, std::vector<uint32_t>(1024, 0xFFFFFFFF)));
        // The upper-case extension also has to be accepted as a font XML.
        testsupport::writeFile(dir.file("Main.XML"), kFontXml);
    }
    void TearDown() override { KMiscTools::closeLog(); }
    std::wstring path(const std::string& name) { return WidenString(dir.file(name)); }
    testsupport::TempDir dir;
    FontApp app;
};

TEST_F(BitmapFont, ReadsMetricsGlyphsAndPages) {
    PineFont font(path("Main.XML"));
    ASSERT_TRUE(font.IsBitmapFont());
    // The file's 20 comes out as 22, and the leading of 3 is what the height of 30 leaves after 22
    // and 5.
    EXPECT_EQ(font.GetAscent(), 22);
    EXPECT_EQ(font.GetDescent(), 5);
    EXPECT_EQ(font.GetLeading(), 3);
    EXPECT_EQ(font.GetKerning(), 2);
    EXPECT_EQ(font.GetKerningPair(L'A', L'B'), 2);
    EXPECT_EQ(font.GetName(), L"Test Face");
    EXPECT_EQ(font.GetStyle(), L"bold");
    EXPECT_EQ(font.GetSize(), 16);
    font.SetSize(40); // ignored by a bitmap font
    EXPECT_EQ(font.GetSize(), 16);

    const std::vector<KTextGlyph>& glyphs = font.GetGlyphTable();
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[0].codePoint, 'A');
    // Source left and top round down (1.5 to 1, 2.7 to 2); right, advance and offsets round up
    // (10.2 to 11, 7.2 to 8, -2.5 to -2, 1.1 to 2).
    EXPECT_EQ(glyphs[0].x1, 1);
    EXPECT_EQ(glyphs[0].y1, 2);
    EXPECT_EQ(glyphs[0].x2, 11);
    EXPECT_EQ(glyphs[0].y2, 20);
    EXPECT_EQ(glyphs[0].advance, 8);
    EXPECT_EQ(glyphs[0].offsetX, -2);
    EXPECT_EQ(glyphs[0].offsetY, 2);
    EXPECT_EQ(glyphs[2].codePoint, 0);
    EXPECT_EQ(glyphs[2].x1, 0); // not a number
    EXPECT_EQ(glyphs[2].advance, 4);

    // The page named relative to the font's folder was found there; the others were skipped.
    ASSERT_TRUE(font.GetGlyphPage(0));
    EXPECT_EQ(font.GetGlyphPage(0)->GetWidth(), 32);
    for (int i = 1; i < PineFont::kMaxPages; i++)
        EXPECT_FALSE(font.GetGlyphPage(i)) << i;

    EXPECT_EQ(font.CharWidth(L'A'), 10); // advance + character spacing
    EXPECT_EQ(font.CharWidth(L'B'), 11);
    EXPECT_EQ(font.SumCharWidths(L"AB"), 21);
    // Line feed and carriage return both end a line. The lines measure 10, 21 and 11, and the
    // widest counts.
    EXPECT_EQ(font.MaxLineWidth(L"A\nAB\rB"), 21);
    EXPECT_EQ(font.MaxLineWidth(L"A^FF0000^B|icon|"), 21 + 13);
    EXPECT_GE(font.GetHeight(), 30);
    EXPECT_NE(font.GetTextFace(), nullptr);

    // Colour codes are not measured; embedded images add their width; unknown ids are left out.
    int plain = font.StringWidth(L"AB");
    EXPECT_GT(plain, 0);
    EXPECT_EQ(font.StringWidth(L"A^FF0000^B"), plain);
    EXPECT_EQ(font.StringWidth(L"A|icon|B"), plain + 13);
    EXPECT_EQ(font.StringWidth(L"A|unknown|B"), plain);

    font.SetKerning(5);
    // The new spacing applies at once: the advance of 8 plus 5.
    EXPECT_EQ(font.CharWidth(L'A'), 13);
}

TEST_F(BitmapFont, CopiesShareThePages) {
    auto font = std::make_unique<PineFont>(path("Main.XML"));
    int before = font->GetGlyphPage(0).GetCount();
    std::unique_ptr<PineFont> copy(font->Duplicate());
    EXPECT_EQ(font->GetGlyphPage(0).GetCount(), before + 1);
    EXPECT_EQ(copy->GetGlyphPage(0).GetObject(), font->GetGlyphPage(0).GetObject());
    // With the original gone, the copy's own reference is what keeps the page in the cache through
    // DeleteUnused.
    font.reset();
    app.Images()->DeleteUnused(false); // the copy still holds the page
    ASSERT_TRUE(copy->GetGlyphPage(0));
    EXPECT_EQ(copy->GetAscent(), 22);
    EXPECT_EQ(copy->CharWidth(L'A'), 10);
}

TEST_F(BitmapFont, FailuresLeaveNoFace) {
    testsupport::writeFile(dir.file("lost.xml"),
                           "<DezudFont ascent=\"3\"><ImagePlanes>"
                           "<Plane id=\"1\" path=\"lost_page.png\"/></ImagePlanes></DezudFont>");
    // A page with a usable id whose file is missing fails the whole font, and widths then read -1
    // rather than 0.
    PineFont lost(path("lost.xml"));
    EXPECT_EQ(lost.GetTextFace(), nullptr);
    EXPECT_EQ(lost.CharWidth(L'A'), -1);
    EXPECT_EQ(lost.StringWidth(L"A"), -1);
    EXPECT_EQ(lost.MaxLineWidth(L"A"), -1);
    // Closed before reading so that the log is complete on disk; TearDown closes it a second time.
    KMiscTools::closeLog();
    EXPECT_NE(testsupport::readFile(dir.file("log.txt"))
                  .find("Pine::PineFont::ParseXMLFile :XML Font Loading Error:Could not load Glyph Page: "
                        "lost_page.png"),
              std::string::npos);

    testsupport::writeFile(dir.file("broken.xml"), "<DezudFont ascent=\"3\"><FontTable></DezudFont>");
    PineFont broken;
    EXPECT_FALSE(broken.LoadFont(path("broken.xml")));
    EXPECT_FALSE(broken.LoadFont(path("missing.xml")));
    EXPECT_FALSE(broken.LoadFontFromStrings("a", "b"));
    EXPECT_EQ(broken.GetTextFace(), nullptr);

    PineFont empty;
    EXPECT_EQ(empty.GetSize(), 12);
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_EQ(empty.GetLineHeight(), 0);
    std::unique_ptr<PineFont> emptyCopy(empty.Duplicate());
    EXPECT_EQ(emptyCopy->GetTextFace(), nullptr);
}

TEST_F(BitmapFont, FontCacheSharesFonts) {
    Pine::FontManager fonts;
    bool isNew = false;
    SharedItemRef<PineFont> a = fonts.GetFont(path("Main.XML"), L"16", &isNew);
    EXPECT_TRUE(isNew);
    SharedItemRef<PineFont> b = fonts.GetFont(path("Main.XML"), L"16", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(a.GetObject(), b.GetObject());
    // The size text is part of the cache key: "20" makes a new entry even though a bitmap font
    // ignores its size.
    SharedItemRef<PineFont> other = fonts.GetFont(path("Main.XML"), L"20", &isNew);
    EXPECT_NE(other.GetObject(), a.GetObject());
    SharedItemRef<PineFont> blank = fonts.GetFont(L"!debug", L"", &isNew);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->GetTextFace(), nullptr);
    a.Release();
    fonts.DeleteUnused(false);
    // Three entries remain, for 16, 20 and !debug: releasing a leaves b holding the font they
    // share.
    EXPECT_EQ(fonts.GetEntryCount(), 3u);
    b.Release();
    other.Release();
    blank.Release();
    fonts.DeleteUnused(false);
    EXPECT_EQ(fonts.GetEntryCount(), 0u);
}

} // namespace
