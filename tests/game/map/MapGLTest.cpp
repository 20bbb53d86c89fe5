#include "tests/game/map/MapSupport.h"

#include "framework/graphics/Graphics.h"
#include "tests/game/board/ReferencePicture.h"

namespace {

using maptest::MapApp;

// The whole window at half its size, labels and the tooltip's words included.
constexpr int kShrink = 2;
// A channel may differ this much (edges of scaled pictures, text and particles)...
constexpr int kChannelTolerance = 32;
// ...in this many blocks at most: a short word is several times more.
constexpr int kBlocksAllowed = 12;

class MapGL : public maptest::MapFlow {
  protected:
    // The screen as the widget tree draws it now, against the reference picture in the source
    // tree. Set KELVARA_WRITE_REFERENCE=1 to write it anew after a deliberate change (and look).
    void CompareWithReference(MapApp& app, const std::string& name) {
        app.Widgets().MarkAllDirty();
        {
            Pine::Graphics g(nullptr);
            app.Widgets().DrawScreen(&g);
            Pine::Graphics::EndRenderTarget();
        }
        const referencepicture::Picture shrunk = referencepicture::Shrink(Capture(), kShrink);
        if (std::getenv("KELVARA_FULL_CAPTURE"))
            referencepicture::Write(std::getenv("KELVARA_FULL_CAPTURE"), referencepicture::Shrink(Capture(), 1));
        const std::string path = testsupport::sourceDir() + "/tests/game/map/" + name + "_reference.png";
        if (std::getenv("KELVARA_WRITE_REFERENCE")) {
            ASSERT_TRUE(referencepicture::Write(path, shrunk));
            return;
        }
        referencepicture::Picture expected;
        ASSERT_TRUE(referencepicture::Read(path, &expected)) << path;
        ASSERT_EQ(expected.width, shrunk.width);
        ASSERT_EQ(expected.height, shrunk.height);
        int differing = 0;
        for (size_t i = 0; i < shrunk.pixels.size(); ++i) {
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(int((shrunk.pixels[i] >> (8 * c)) & 0xFF) -
                                          int((expected.pixels[i] >> (8 * c)) & 0xFF));
                if (diff > kChannelTolerance) {
                    if (differing < 10)
                        ADD_FAILURE() << "block " << i % size_t(shrunk.width) << "," << i / size_t(shrunk.width)
                                      << " channel " << c << " differs by " << diff;
                    ++differing;
                    break;
                }
            }
        }
        EXPECT_LE(differing, kBlocksAllowed) << name;
    }
};

// A player who has finished the first four levels, the second as an expert, points at the
// second level: the sea and the land, the finished marks, the open fifth level with the arrow,
// the ribbon, the volcano, the buttons and the level's tooltip.
TEST_F(MapGL, TheMapLooksLikeItsReference) {
    Run([&](MapApp& app, flowtest::LogReader&) {
        app.SetLevels(1, 4, Pine::LevelProgress::kWon, 2350, 125400);
        app.SetLevels(2, 2, Pine::LevelProgress::kWonExpert, 3100, 98000);
        ASSERT_NE(app.OpenMap(), nullptr);
        int x = 0, y = 0;
        ASSERT_TRUE(app.DotCentre(1, &x, &y));
        app.MoveTo(x, y);
        app.Ticks(30); // the tooltip has faded in
        CompareWithReference(app, "map");
    });
}

// A player who has finished the first six levels, all before the evening, looks at the valleys
// from the map: the ground and the river, the sculptures' places, the houses, the workers about
// them and the Back button.
TEST_F(MapGL, TheValleysLookLikeTheirReference) {
    Run([&](MapApp& app, flowtest::LogReader&) {
        if (app.Profiles().GetAchievements(1).empty())
            app.Profiles().LoadAchievements();
        app.SetLevels(1, 6, Pine::LevelProgress::kWonExpert, 3000);
        app.Table().wonLevelsCount = 6;
        app.Table().storedBestCounts[0] = 6;
        app.Table().valleyTutorialShown = 1;
        app.Profiles().SaveProfile();
        app.Dialogs().OpenValleys(0, false);
        app.Settle();
        ASSERT_NE(app.Named("ValleysMenu"), nullptr);
        app.Ticks(300); // the workers have walked a while
        CompareWithReference(app, "valleys");
    });
}

} // namespace
