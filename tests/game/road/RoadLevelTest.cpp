/*
 * Writes small level files with a road element, loads them through LevelData and checks the Road
 * that SetupRoad builds from them. The cases cover section states, strip textures and the optional
 * height texture, then the two ways a bad road is reported: an exception for an unknown image and
 * a fatal text for points that cannot be cut.
 */
#include "game/road/Road.h"
#include "game/level/LevelData.h"
#include "tests/game/road/RoadTestSupport.h"
#include "tests/game/level/LevelFixture.h"

#include <gtest/gtest.h>

namespace {

using Pine::Road;

// Road elements of fixture levels, read by the real loader and handed to the road.
class RoadFromLevel : public LevelFiles {
  protected:
    void SetUp() override {
        LevelFiles::SetUp();
        WriteTemplates("");
        height = app.resources->AddImage(L"ROAD_HEIGHT", 32, 64);
    }
    // Rewrites the same level file on each call, so one test can load several roads in turn.
    void Load(const std::string& road) {
        WriteLevel("level01", road);
        ASSERT_TRUE(level.LoadLevelFile("level01"));
    }
    std::vector<int> States() {
        std::vector<int> states;
        for (const Road::SectionPtr& section : road.GetSections())
            states.push_back(section->state);
        return states;
    }

    // Must stay ahead of road: members are constructed in declaration order, and constructing a
    // Road throws when the app's images lack its check sign.
    roadtest::RoadApp app;
    Pine::PineImage* height = nullptr;
    Road road;
    LevelData level;
};

// Leaves out texture_height and the closing bracket, so each test can add its own height attribute
// or none.
const char kTextures[] = "tag=\"road_task\" texture_empty=\"ROAD_EMPTY\" texture_normal=\"ROAD_NORMAL\" "
                         "texture_delim=\"ROAD_DELIM\"";

// Every spelling of a point type becomes its section's state; the last point's type is unused.
TEST_F(RoadFromLevel, TheLevelsPointsAndTexturesBuildTheRoad) {
    Load(std::string("<road ") + kTextures + " texture_height=\"\">" +
         "<point x=\"100\" y=\"300\" type=\"builded\"/><point x=\"190\" y=\"250\" type=\"empty\"/>"
         "<point x=\"280\" y=\"300\" type=\"bridge\"/><point x=\"370\" y=\"250\" type=\"absent\"/>"
         "<point x=\"460\" y=\"300\" type=\"Empty\"/><point x=\"550\" y=\"250\"/>"
         "<point x=\"640\" y=\"300\" type=\"empty\"/></road>");
    level.SetupRoad(&road, nullptr);
    EXPECT_TRUE(fatals.empty());
    // Seven points make six sections. "builded" gives 3, "empty" 2, "bridge" 4 and "absent" 1;
    // "Empty" with a capital and a point with no type both give 0.
    EXPECT_EQ(States(), (std::vector<int>{3, 2, 4, 1, 0, 0}));
    EXPECT_EQ(road.GetTaskTag(), "road_task");
    const Pine::TexturedSpline& strip = road.GetStrip();
    EXPECT_EQ(strip.GetTextureWidth(), 32);
    ASSERT_NE(strip.GetEmptyTexture(), nullptr);
    EXPECT_EQ(strip.GetEmptyTexture()->GetHeight(), 128);
    EXPECT_EQ(strip.GetHeightTexture(), nullptr) << "an empty height id means no relief";

    // Refresh is what picks the frontier. Section 0 is built, so section 1, the first empty one,
    // is next.
    road.Refresh();
    EXPECT_EQ(road.GetFrontierSection().get(), road.GetSection(1).get());
}

TEST_F(RoadFromLevel, AHeightTextureIsKeptWhenTheLevelNamesOne) {
    Load(std::string("<road ") + kTextures + " texture_height=\"ROAD_HEIGHT\">" +
         "<point x=\"100\" y=\"300\" type=\"builded\"/><point x=\"300\" y=\"300\" type=\"empty\"/></road>");
    level.SetupRoad(&road, nullptr);
    ASSERT_NE(road.GetStrip().GetHeightTexture(), nullptr);
    // The image was registered 64 high in SetUp; the strip's texture is twice that.
    EXPECT_EQ(road.GetStrip().GetHeightTexture()->GetHeight(), 128);
}

// A texture id the manifest lacks is the resource manager's error; a road whose points cannot
// be cut into sections is the road's fatal error.
TEST_F(RoadFromLevel, UnknownTexturesThrowAndUnmatchedPointsAreFatal) {
    Load("<road texture_empty=\"ROAD_EMPTY\" texture_normal=\"NO_SUCH_IMAGE\" texture_delim=\"ROAD_DELIM\">"
         "<point x=\"100\" y=\"300\" type=\"builded\"/><point x=\"300\" y=\"300\" type=\"empty\"/></road>");
    EXPECT_THROW(level.SetupRoad(&road, nullptr), Pine::ResourceManagerException);

    // The points lie only 5 pixels apart, too close for each to get its own sample on the curve.
    // Here SetupRoad returns after the fatal text, and the road must be left without sections.
    Load(std::string("<road ") + kTextures + "><point x=\"100\" y=\"300\" type=\"builded\"/>" +
         "<point x=\"105\" y=\"300\" type=\"empty\"/></road>");
    level.SetupRoad(&road, nullptr);
    EXPECT_EQ(fatals, std::vector<std::string>{"Road:  (count != points.size())"});
    EXPECT_EQ(road.GetSectionCount(), 0);
}

} // namespace
