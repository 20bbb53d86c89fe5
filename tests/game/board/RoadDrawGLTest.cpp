/*
 * Draws a level's road with the real renderer and holds the result against a stored picture, so a
 * change in what the road looks like fails the test. The application object loads the images, the
 * level data fills a road, and the road is drawn into the test window. The captured window is
 * averaged down to half size, then either compared channel by channel with the reference or
 * written out as the new one.
 */
#include "engine/image/KImage.h"
#include "framework/app/PineAppBase.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "game/board/Road.h"
#include "game/level/LevelData.h"
#include "tests/framework/graphics/GLTestWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using Pine::Road;
using Pine::RoadSection;

// The level's road on the real renderer, compared at half the window's size.
constexpr int kShrink = 2;
// Appended directly to the source directory, hence the leading slash.
const char* const kReference = "/tests/game/board/road_level01_reference.png";

// The caches and the demo manifest, drawing into the test's window.
class RoadDrawApp : public Pine::PineAppBase {
  public:
    explicit RoadDrawApp(KWindow* testWindow) {
        window = testWindow;
        imageManager = new Pine::ImageManager();
        fontManager = new Pine::FontManager();
        resourceManager = new Pine::ResourceManager();
    }
    // The window is only borrowed from the fixture, so the pointer is cleared before the base
    // class destructor runs.
    ~RoadDrawApp() override {
        window = nullptr; // the test's
        ReleaseManagers();
    }
    // The manifest has to be parsed before its groups can load. Stops at the first failure, and
    // error is written only then.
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

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // red in the low byte
};

// Expects 1024 x 768 pixels, row by row. With kShrink 2 the result is 512 x 384, and block 1,0
// averages screen pixels 2, 3, 1026 and 1027.
Picture Shrink(const std::vector<uint32_t>& screen) {
    Picture out{1024 / kShrink, 768 / kShrink, {}};
    for (int by = 0; by < out.height; by++)
        for (int bx = 0; bx < out.width; bx++) {
            int sum[3] = {0, 0, 0};
            for (int y = 0; y < kShrink; y++)
                for (int x = 0; x < kShrink; x++) {
                    uint32_t p = screen[size_t(by * kShrink + y) * 1024 + size_t(bx * kShrink + x)];
                    for (int c = 0; c < 3; c++)
                        sum[c] += int((p >> (8 * c)) & 0xFF);
                }
            uint32_t packed = 0xFF000000u;
            // Integer division rounds down: a sum of 43 over four pixels gives 10. Alpha is not
            // averaged but set to opaque.
            for (int c = 0; c < 3; c++)
                packed |= uint32_t(sum[c] / (kShrink * kShrink)) << (8 * c);
            out.pixels.push_back(packed);
        }
    return out;
}

// An empty file or one that does not decode returns false and leaves picture untouched.
bool ReadPicture(const std::string& path, Picture* picture) {
    std::string bytes = testsupport::readFile(path);
    KImage image;
    if (bytes.empty() ||
        !image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size()))
        return false;
    picture->width = image.getWidth();
    picture->height = image.getHeight();
    // Copied out, because the image goes away on return.
    picture->pixels.assign(image.getPixels(),
                           image.getPixels() + size_t(picture->width) * size_t(picture->height));
    return true;
}

bool WritePicture(const std::string& path, const Picture& picture) {
    auto* pixels = new uint32_t[picture.pixels.size()];
    std::copy(picture.pixels.begin(), picture.pixels.end(), pixels);
    KImage image;
    image.setPixels(picture.width, picture.height, true, pixels);
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!image.encodeImage(KImage::kTypePng, &data, &size))
        return false;
    testsupport::writeFile(path, std::string(reinterpret_cast<char*>(data), size));
    delete[] data;
    return true;
}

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
        // Checked before anything is changed, so different level data fails here and not as a
        // puzzling picture difference.
        ASSERT_EQ(states, (std::vector<int>{3, 2, 0, 2, 4, 2}));
        RoadSection& building = *road.GetSection(1);
        building.busy = true;
        building.workStarted = true;
        building.progress = 0.5f;
        // The fields above are set directly, so the road is refreshed before its frontier is read.
        // The frontier is then expected at index 3, past the section under construction and the
        // one in state 0.
        road.Refresh();
        ASSERT_EQ(road.GetFrontierSection().get(), road.GetSection(3).get());

        {
            Pine::Graphics g(nullptr);
            g.SetColor(Pine::Color(40, 70, 40, 255));
            // Covers the whole window, so no compared pixel depends on what was there before.
            g.FillRect(0, 0, 1024, 768);
            road.DrawSections(&g, true);
            road.Draw(&g);
            Pine::Graphics::EndRenderTarget();
        }
        Picture shrunk = Shrink(Capture());
        const std::string referencePath = testsupport::sourceDir() + kReference;
        // Any value counts, even an empty one, and such a run compares nothing.
        if (std::getenv("KELVARA_WRITE_REFERENCE")) {
            ASSERT_TRUE(WritePicture(referencePath, shrunk));
            return;
        }
        Picture reference;
        ASSERT_TRUE(ReadPicture(referencePath, &reference)) << referencePath;
        // The loop below uses one index for both pictures, so their sizes must match first.
        ASSERT_EQ(reference.width, shrunk.width);
        ASSERT_EQ(reference.height, shrunk.height);
        int failures = 0;
        for (size_t i = 0; i < shrunk.pixels.size(); i++)
            for (int c = 0; c < 3; c++) {
                // Converted to int before subtracting, as unsigned values would wrap when the
                // reference is brighter.
                int diff = std::abs(int((shrunk.pixels[i] >> (8 * c)) & 0xFF) -
                                    int((reference.pixels[i] >> (8 * c)) & 0xFF));
                // A difference of 8 passes and 9 fails. Only the first ten are reported; at width
                // 512, index 515 is named block 3,1.
                if (diff > 8 && failures++ < 10)
                    ADD_FAILURE() << "block " << i % size_t(shrunk.width) << "," << i / size_t(shrunk.width)
                                  << " channel " << c << " differs by " << diff;
            }
    });
}

} // namespace
