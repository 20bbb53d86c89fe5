/*
 * Loads the fuzz input as a bitmap font description and, if that succeeds, measures some text with
 * the font and with a copy of it. The application object is created once and supplies an image
 * manager that needs no picture files.
 */
#include "framework/app/PineAppBase.h"
#include "framework/graphics/ImageManager.h"
#include "framework/graphics/PineFont.h"
#include "framework/util/Utils.h"
#include "tests/fuzz/framework/xml/FuzzInput.h"

namespace {

// Glyph pages come back as empty images, so every plane path is accepted without file access.
class EmptyPages : public Pine::ImageManager {
  public:
    Pine::PineImage* LoadImageFileW(const std::wstring&, bool, bool) override { return new Pine::PineImage(); }
};

class FuzzApp : public Pine::PineAppBase {
  public:
    FuzzApp() { imageManager = &pages; }
    // Cleared here because pages is destroyed before the base destructor runs.
    ~FuzzApp() override { imageManager = nullptr; }
    EmptyPages pages;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzApp* app = new FuzzApp();
    std::string path = writeFuzzInput(data, size, ".xml");
    if (path.empty())
        return 0;
    {
        Pine::PineFont font;
        if (font.LoadFont(WidenString(path))) {
            font.GetTextFace();
            font.CharWidth(L'A');
            font.MaxLineWidth(L"AB^FF0000^C\nD");
            font.GetLineHeight();
            Pine::PineFont copy(font);
            copy.CharWidth(L'B');
        }
    }
    // Both fonts are gone by now, as their block has ended.
    app->pages.DeleteUnused(false);
    return 0;
}
