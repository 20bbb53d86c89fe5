/*
 * Provides the fixtures that let board tests run without the full game: an application object with
 * real demo resources, a graphics context that turns draw calls into text, and helpers for
 * expected tween values and blank images. A test builds the application around its window, or
 * null, and calls its loader before using anything that needs strings or resource groups. For
 * drawing checks, it registers images under short names in the recorder, passes the recorder to
 * the drawing code and compares the collected lines. The two halves share no state.
 */
#pragma once

#include "framework/app/PineAppBase.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageManager.h"
#include "framework/graphics/PineImage.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "platform/tween/Easing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace boardtest {

// The application with the demo data's string table and the groups the board's effects, tips
// and bars use, drawing into the given window (none for tests that only step time).
class DemoApp : public Pine::PineAppBase {
  public:
    explicit DemoApp(KWindow* testWindow) {
        window = testWindow;
        imageManager = new Pine::ImageManager();
        fontManager = new Pine::FontManager();
        // The base gets a borrowed pointer; the unique_ptr member keeps ownership. Its initializer
        // has already run here, although it is declared at the end of the class.
        resourceManager = resources.get();
    }
    ~DemoApp() override {
        // Every pointer set here is cleared before the base destructor runs, so that destructor
        // sees null rather than the test's window or a deleted manager. The resources go first,
        // while the font and image managers still exist.
        window = nullptr; // the test's
        resourceManager = nullptr;
        resources.reset();
        delete fontManager;
        delete imageManager;
        fontManager = nullptr;
        imageManager = nullptr;
    }
    // False with the failure reported.
    bool LoadDemoData() {
        // Stops at the first step that fails. ADD_FAILURE records the failure without ending the
        // test, so the caller has to check the result.
        if (!LoadStringTable()) {
            ADD_FAILURE() << "no string table";
            return false;
        }
        if (!resources->ParseResourcesFile(L"res/xml/resources.xml")) {
            ADD_FAILURE() << NarrowString(resources->GetErrorText());
            return false;
        }
        for (const wchar_t* group : {L"INIT", L"INGAME_INTERFACE", L"TUTORIAL"})
            if (!resources->LoadGroup(group)) {
                ADD_FAILURE() << NarrowString(resources->GetErrorText());
                return false;
            }
        return true;
    }
    std::unique_ptr<Pine::ResourceManager> resources = std::make_unique<Pine::ResourceManager>();
};

// The value a tween of the kit gives after elapsed of duration milliseconds.
inline float Tweened(short transition, short equation, float from, float to, float elapsed, float duration) {
    // The fraction is clamped to 0..1 before easing: 50 of 200 ms gives 0.25, 250 of 200 gives 1.
    // A zero duration never reaches the division, since any elapsed time matches one of the first
    // two cases.
    const float fraction = elapsed <= 0 ? 0.0f : elapsed >= duration ? 1.0f : elapsed / duration;
    return from + (to - from) * tween::ease(transition, equation, fraction);
}

// A drawing context that writes the draws the bars make, one line each, and draws nothing.
class RecordingGraphics : public Pine::Graphics {
  public:
    RecordingGraphics() : Pine::Graphics(nullptr) {}
    void DrawImageCelColRow(Pine::PineImage* image, int x, int y, int column, int row) override {
        calls.push_back("cel " + Name(image) + " " + std::to_string(x) + "," + std::to_string(y) + " c" +
                        std::to_string(column) + " r" + std::to_string(row));
    }
    void DrawImageCel(Pine::PineImage* image, int x, int y, int cel) override {
        calls.push_back("cel " + Name(image) + " " + std::to_string(x) + "," + std::to_string(y) + " #" +
                        std::to_string(cel));
    }
    void DrawImageSrc(Pine::PineImage* image, int x, int y, const Pine::Rect& src) override {
        calls.push_back("src " + Name(image) + " " + std::to_string(x) + "," + std::to_string(y) + " " +
                        RectText(src));
    }
    // The transform itself is not recorded, and the position is cut toward zero: 12.9 is written
    // as 12.
    void DrawImageTransformSrc(Pine::PineImage* image, const Pine::Transform&, const Pine::Rect& src, float x,
                               float y) override {
        calls.push_back("transform " + Name(image) + " " + std::to_string(int(x)) + "," +
                        std::to_string(int(y)) + " " + RectText(src));
    }
    void DrawTrianglesTex(Pine::PineImage* image, const Pine::PineTriVertex* vertices, int count) override {
        calls.push_back("triangles " + Name(image) + " " + std::to_string(count));
        // The count is in triangles, three vertices each, so 2 triangles copy 6 vertices. Unlike
        // the call lines, which accumulate, this keeps only the latest call's vertices.
        triangles.assign(vertices, vertices + 3 * count);
    }
    std::string Name(Pine::PineImage* image) const {
        for (const auto& [known, name] : names)
            if (known == image)
                return name;
        return "?";
    }
    static std::string RectText(const Pine::Rect& r) {
        return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
               std::to_string(r.height);
    }
    // Filled by the test before drawing; an image not listed is written as "?", and the first
    // entry wins if one is listed twice.
    std::vector<std::pair<Pine::PineImage*, std::string>> names;
    std::vector<std::string> calls;
    std::vector<Pine::PineTriVertex> triangles;
};

// An image of a size and cel grid, with no pixels.
inline std::unique_ptr<Pine::PineImage> Sized(int width, int height, int rows = 1, int columns = 1) {
    auto image = std::make_unique<Pine::PineImage>(false);
    image->Create(width, height);
    image->SetNumRows(rows);
    image->SetNumCols(columns);
    return image;
}

} // namespace boardtest
