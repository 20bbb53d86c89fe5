#include "framework/app/PineAppBase.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "game/road/Road.h"
#include "game/level/LevelData.h"
#include "tests/framework/graphics/GLTestWindow.h"
#include "tests/game/board/ReferencePicture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Pine::Road;
using Pine::RoadSection;

// The level's road on the real renderer, compared at half the window's size.
constexpr int kShrink = 2;
const char* const kReference = "/tests/game/road/road_level01_reference.png";

// The caches and the demo manifest, drawing into the test's window.
class RoadDrawApp : public Pine::PineAppBase {
  public:
    explicit RoadDrawApp(KWindow* testWindow) {
        window = testWindow;
        imageManager = new Pine::ImageManager();
        fontManager = new Pine::FontManager();
        resourceManager = new Pine::ResourceManager();
    }
    ~RoadDrawApp() override {
        window = nullptr; // the test's
        ReleaseManagers();
    }
    bool Load(std::string* error) {
        if (!resourceManager->ParseResourcesFile(L"res/xml/resources.xml")) {
            *error = NarrowString(resourceManager->GetErrorText());
            return false;
        }
        for (const wchar_t* group : {L"INGAME_INTERFACE", L"LEVELS_SHARED"})
            if (!resourceManager->LoadGroup(group)) {
                *error = NarrowString(resourceManager->GetErrorText());
                return false;
            }
        return true;
    }
};

class RoadDrawGL : public IsolatedGLWindow {};

// The first level's road as the level file gives it, with its second section half built: the
// built section in the built road's texture, half of the second, the buildable ones in the empty
// texture closed by the delimiter, markers where the player can build next, and nothing for the
// section without a type and the one under the bridge that is not there.
// Set KELVARA_WRITE_REFERENCE=1 to write the reference picture anew after a deliberate change.
TEST_F(RoadDrawGL, TheFirstLevelsRoadDrawsLikeItsReference) {
    Isolated([&] {
        RoadDrawApp app(window.get());
        std::string error;
        ASSERT_TRUE(app.Load(&error)) << error;
        LevelData level;
        ASSERT_TRUE(level.LoadLevel(1, "01"));
        Road road;
        level.SetupRoad(&road, nullptr);
        std::vector<int> states;
        for (const Road::SectionPtr& section : road.GetSections())
            states.push_back(section->state);
        ASSERT_EQ(states, (std::vector<int>{3, 2, 0, 2, 4, 2}));
        RoadSection& building = *road.GetSection(1);
        building.busy = true;
        building.workStarted = true;
        building.progress = 0.5f;
        road.Refresh();
        ASSERT_EQ(road.GetFrontierSection().get(), road.GetSection(3).get());

        {
            Pine::Graphics g(nullptr);
            g.SetColor(Pine::Color(40, 70, 40, 255));
            g.FillRect(0, 0, 1024, 768);
            road.DrawSections(&g, true);
            road.Draw(&g);
            Pine::Graphics::EndRenderTarget();
        }
        referencepicture::ExpectLikeReference(referencepicture::Shrink(Capture(), kShrink), kReference);
    });
}

} // namespace
