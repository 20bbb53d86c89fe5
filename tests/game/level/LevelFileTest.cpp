/*
 * Checks how a level file becomes a level record: a test writes a small XML body to a temporary
 * folder, loads it and compares what the getters return. The same LevelData object is loaded again
 * within a test, so the second load also shows which values are reset and which survive from the
 * level before. Further tests cover failed loads, Clear, and the warnings the loader writes, which
 * are read back from a log file.
 */
#include "engine/system/KMiscTools.h"
#include "game/level/LevelData.h"
#include "tests/game/level/LevelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kLevelFileTemplates[] =
    "<templates><different><template name=\"tree_1\" type=\"tree\"/></different></templates>";

class LevelFile : public LevelFiles {
  protected:
    void SetUp() override {
        // The base goes first, because it creates the folder that the templates file is written
        // to.
        LevelFiles::SetUp();
        WriteTemplates(kLevelFileTemplates);
    }
    // Loads a level made of the body; the load must succeed without a fatal error.
    void Load(const std::string& body) {
        WriteLevel("level01", body);
        // A failed assertion here leaves Load and not the test that called it, so that test still
        // runs on.
        ASSERT_TRUE(level.LoadLevelFile("level01"));
        ASSERT_TRUE(fatals.empty()) << fatals.front();
    }
    LevelData level;
};

TEST_F(LevelFile, GridRows) {
    Load("");
    EXPECT_TRUE(level.GetPassabilityRows().empty());
    EXPECT_TRUE(level.GetFogRows().empty());

    // The empty first row is filled with zeros to the 10 columns given. The fog section has no
    // column count and does not borrow that 10: its empty rows become 64 zeros, and a row without
    // the attribute counts as empty.
    Load("<passabilities columns=\"10\" rows=\"2\"><row tiles=\"\"/><row tiles=\"1101\"/></passabilities>"
         "<fog_tiles><row tiles=\"\"/><row/><row tiles=\"012\"/></fog_tiles>");
    EXPECT_EQ(level.GetColumns(), 10);
    EXPECT_EQ(level.GetRows(), 2);
    ASSERT_EQ(level.GetPassabilityRows().size(), 2u);
    EXPECT_EQ(level.GetPassabilityRows()[0], "0000000000");
    // Lengths are the board's to check.
    EXPECT_EQ(level.GetPassabilityRows()[1], "1101");
    ASSERT_EQ(level.GetFogRows().size(), 3u);
    EXPECT_EQ(level.GetFogRows()[0], std::string(64, '0'));
    EXPECT_EQ(level.GetFogRows()[1], std::string(64, '0'));
    EXPECT_EQ(level.GetFogRows()[2], "012");

    // Absent counts fall back to 64 columns and 44 rows, although the load before set 10 and 2.
    // The fog count 0x3 is hexadecimal, so its empty row becomes three zeros.
    Load("<passabilities><row tiles=\"\"/></passabilities><fog_tiles columns=\"0x3\"><row "
         "tiles=\"\"/></fog_tiles>");
    EXPECT_EQ(level.GetColumns(), 64);
    EXPECT_EQ(level.GetRows(), 44);
    EXPECT_EQ(level.GetPassabilityRows()[0], std::string(64, '0'));
    EXPECT_EQ(level.GetFogRows()[0], "000");

    // Without the section the counts stay as the last level left them.
    Load("<passabilities columns=\"010\" rows=\"0x0c\"/>");
    Load("");
    // The leading zero makes 010 octal, hence 8; 0x0c is 12.
    EXPECT_EQ(level.GetColumns(), 8);
    EXPECT_EQ(level.GetRows(), 12);
}

TEST_F(LevelFile, RoadPoints) {
    // A type is matched by its exact text: absent is 1, empty 2, builded 3 and bridge 4. Another
    // spelling, an empty text or no attribute gives 0, so Builded with a capital is 0. The
    // element's name does not matter, and junk is read as a point too.
    Load("<road tag=\"road\" texture_empty=\"E\" texture_normal=\"N\" texture_delim=\"D\">"
         "<point x=\"16.5\" y=\"-32\" type=\"builded\"/>"
         "<junk x=\"5\" y=\"6\" type=\"empty\"/>"
         "<point x=\"1\" y=\"2\" type=\"Builded\"/>"
         "<point x=\"3\" y=\"2\" type=\"absent\"/><point x=\"5\" y=\"2\" type=\"empty\"/>"
         "<point x=\"7\" y=\"2\" type=\"bridge\"/><point x=\"9\" y=\"2\"/><point x=\"11\" y=\"2\" "
         "type=\"\"/></road>");
    EXPECT_EQ(level.GetRoadTag(), "road");
    EXPECT_EQ(level.GetRoadTextureEmpty(), "E");
    EXPECT_EQ(level.GetRoadTextureNormal(), "N");
    EXPECT_EQ(level.GetRoadTextureDelimiter(), "D");
    EXPECT_EQ(level.GetRoadTextureHeight(), "");
    struct Expected {
        float x, y;
        int type;
    } expected[] = {{16.5f, -32.0f, 3}, {5.0f, 6.0f, 2}, {1.0f, 2.0f, 0}, {3.0f, 2.0f, 1},
                    {5.0f, 2.0f, 2},    {7.0f, 2.0f, 4}, {9.0f, 2.0f, 0}, {11.0f, 2.0f, 0}};
    // Stops the test on a mismatch, since the loop below indexes the points by the expected count.
    ASSERT_EQ(level.GetRoadPoints().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_FLOAT_EQ(level.GetRoadPoints()[i].x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(level.GetRoadPoints()[i].y, expected[i].y) << i;
        EXPECT_EQ(level.GetRoadPoints()[i].type, expected[i].type) << i;
    }

    // A point, a child of another name, a point: three points, the middle one of type 0.
    Load("<road><point x=\"1\" y=\"2\"/><other x=\"7\" y=\"8\"/><point x=\"3\" y=\"4\"/></road>");
    ASSERT_EQ(level.GetRoadPoints().size(), 3u);
    EXPECT_FLOAT_EQ(level.GetRoadPoints()[1].x, 7.0f);
    EXPECT_EQ(level.GetRoadPoints()[1].type, 0);
    EXPECT_EQ(level.GetRoadTag(), "");

    // Without a road the textures stay as the last road left them.
    Load("<road texture_empty=\"E2\"/>");
    Load("");
    EXPECT_TRUE(level.GetRoadPoints().empty());
    EXPECT_EQ(level.GetRoadTextureEmpty(), "E2");
}

TEST_F(LevelFile, OverImagesContinueOnlyThroughImgSiblings) {
    // Unlike road points, a sibling of another name is skipped here, and the images after it are
    // still read. The flag is true for yes and T, and false for 0.
    Load("<over_images><img image_id=\"a\" tag=\"ta\" x=\"0x20\" y=\"-5\" over_road=\"yes\"/><other/>"
         "<img image_id=\"b\" over_road=\"0\"/><img image_id=\"c\" over_road=\"T\"/></over_images>");
    const auto& images = level.GetOverImages();
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0]->imageId, "a");
    EXPECT_EQ(images[0]->tag, "ta");
    EXPECT_EQ(images[0]->x, 32);
    EXPECT_EQ(images[0]->y, -5);
    EXPECT_TRUE(images[0]->overRoad);
    EXPECT_EQ(images[0]->alpha, 255);
    EXPECT_FALSE(images[0]->fading);
    EXPECT_EQ(images[0]->image, nullptr);
    EXPECT_EQ(images[1]->imageId, "b");
    EXPECT_FALSE(images[1]->overRoad);
    EXPECT_TRUE(images[2]->overRoad);

    Load("<over_images><img image_id=\"a\"/><other/><img image_id=\"b\"/></over_images>");
    EXPECT_EQ(level.GetOverImages().size(), 2u);
}

TEST_F(LevelFile, GoalsHelpAndAnimals) {
    // The goal for resource_gold tracks the stock and takes its count of 30; resourceful merely
    // begins alike, tracks no stock, and its -4 ends as a target of 1. The animal times use the
    // automatic number base: 0x7530 is 30000 and 010 is 8.
    Load("<taskslist><task text=\"NO_TEXT\" complete_tag=\"t_bridge\"/><x/>"
         "<task complete_tag=\"resource_gold\" complete_count=\"30\"/>"
         "<task complete_tag=\"resourceful\" complete_count=\"-4\"/></taskslist>"
         "<helplist><help item_tag=\"farm\"/><help/></helplist>"
         "<animals animal=\"tree_1\" gen_min_ms=\"20000\" gen_max_ms=\"0x7530\" latency_ms=\"010\" "
         "tooltip=\"TIP_BEAR\" shots_count=\"4\"><cell row=\"25\" column=\"30\"/><cell "
         "column=\"3\"/></animals>");
    const auto& goals = level.GetGoals();
    ASSERT_EQ(goals.size(), 4u);
    EXPECT_EQ(goals[0]->tag, "t_bridge");
    EXPECT_EQ(goals[0]->target, 1);
    EXPECT_EQ(goals[0]->remaining, 1);
    EXPECT_FALSE(goals[0]->done);
    EXPECT_FALSE(goals[0]->tracksStock);
    EXPECT_EQ(goals[1]->target, 1); // the "x" element counts as a task without attributes
    EXPECT_EQ(goals[2]->target, 30);
    EXPECT_TRUE(goals[2]->tracksStock);
    EXPECT_EQ(goals[3]->target, 1);
    EXPECT_FALSE(goals[3]->tracksStock);
    EXPECT_EQ(level.GetHelpTags(), (std::vector<std::string>{"farm", ""}));
    EXPECT_EQ(level.GetAnimal(), "tree_1");
    EXPECT_EQ(level.GetAnimalMinInterval(), 20000);
    EXPECT_EQ(level.GetAnimalMaxInterval(), 30000);
    EXPECT_EQ(level.GetAnimalLatency(), 8);
    EXPECT_EQ(level.GetAnimalTooltip(), "TIP_BEAR");
    EXPECT_EQ(level.GetAnimalShots(), 4);
    // Cells hold the row first, then the column; a missing row reads 0.
    EXPECT_EQ(level.GetAnimalCells(), (std::vector<LevelData::Cell>{{25, 30}, {0, 3}}));

    // A level without animals sets the animal values back to empty and 0, unlike the grid counts
    // and road textures, which outlive the load.
    Load("");
    EXPECT_TRUE(level.GetGoals().empty());
    EXPECT_TRUE(level.GetHelpTags().empty());
    EXPECT_EQ(level.GetAnimal(), "");
    EXPECT_EQ(level.GetAnimalShots(), 0);
    EXPECT_EQ(level.GetAnimalMaxInterval(), 0);
    EXPECT_TRUE(level.GetAnimalCells().empty());
}

TEST_F(LevelFile, SettingsKeepEveryKeyAsATypedView) {
    // The attributes that have getters of their own are kept as settings too, so the seven here
    // make seven entries. An entry can be read as a float, an integer, a flag or text; 0x0A gives
    // 10.
    Load("<settings res_section=\"LEVEL01\" episode_section=\"EP01\" bgimage_id=\"EP01_BG\" "
         "worker_speed=\"0.5\" "
         "road_wood=\"0x0A\" show_tiles=\"yes\" pretext=\"\"/>");
    EXPECT_EQ(level.GetResSection(), "LEVEL01");
    EXPECT_EQ(level.GetEpisodeSection(), "EP01");
    EXPECT_EQ(level.GetBackgroundImageId(), "EP01_BG");
    EXPECT_EQ(level.GetBackgroundAlphaId(), "EP01_BG_ALPHA");
    EXPECT_EQ(level.GetSettings().size(), 7u);
    ASSERT_TRUE(level.GetSetting("worker_speed"));
    EXPECT_FLOAT_EQ(level.GetSetting("worker_speed")->AsFloat(), 0.5f);
    EXPECT_EQ(level.GetSetting("road_wood")->AsInt(), 10);
    EXPECT_TRUE(level.GetSetting("show_tiles")->AsBool());
    EXPECT_EQ(level.GetSetting("episode_section")->AsString(), "EP01");
    // An empty value is still a setting, while a key that is not in the file gives an empty
    // result. Test the result before using it.
    EXPECT_EQ(level.GetSetting("pretext")->AsString(), "");
    EXPECT_FALSE(level.GetSetting("missing"));

    Load("<settings/>");
    // The alpha id is the background id with a suffix, so it is not empty even when there is no
    // background.
    EXPECT_EQ(level.GetBackgroundAlphaId(), "_ALPHA");
    EXPECT_EQ(level.GetResSection(), "");
    EXPECT_TRUE(level.GetSettings().empty());
}

TEST_F(LevelFile, ItemsAreReadInFileOrder) {
    // The decoration element becomes an item as well, in its place between the other two, which
    // puts the item with bounds at index 2.
    Load("<items><item name=\"tree_1\" x=\"3\" y=\"5\" tag=\"t\"><gamevalues visible=\"false\" "
         "need_wood=\"7\"/></item>"
         "<decoration name=\"tree_1\" x=\"4\" y=\"5\"/><item name=\"tree_1\" x=\"5\" y=\"5\"><bounds x=\"10\" "
         "y=\"20\" w=\"33\" "
         "h=\"7\"/></item>"
         "</items>");
    const auto& items = level.GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->GetName(), "tree_1");
    EXPECT_EQ(items[0]->GetAttribute("x"), "3");
    EXPECT_EQ(items[0]->GetAttribute("tag"), "t");
    EXPECT_EQ(items[0]->GetGameValue("visible"), "false");
    EXPECT_EQ(items[0]->needWood, 7);
    // The type tree belongs to the template and is not copied into the item by the load.
    EXPECT_EQ(items[0]->GetType(), "");
    EXPECT_TRUE(items[0]->tiles.empty());
    // The bounds start at x 10 and are 33 wide: half of 33 is 16 in whole numbers, and 10 + 16 =
    // 26. Half of the height 7 is 3.
    EXPECT_EQ(items[2]->centerX, 26);
    EXPECT_EQ(items[2]->halfHeight, 3);
}

TEST_F(LevelFile, LoadResults) {
    // No root element: every section is missing, and that is no error.
    Write("res/xml/levels/level02.xml", "<level><settings res_section=\"X\"/></level>");
    // The file is valid XML, but its outer element is not root, so the settings inside are not
    // found. The templates file is read all the same, hence the one template below.
    EXPECT_TRUE(level.LoadLevelFile("level02"));
    EXPECT_TRUE(fatals.empty());
    EXPECT_TRUE(level.GetSettings().empty());
    EXPECT_EQ(level.GetResSection(), "");
    EXPECT_EQ(level.GetTemplates().size(), 1u);

    Load("<settings res_section=\"LEVEL01\"/><items><item name=\"tree_1\" x=\"1\" y=\"2\"/></items>");
    EXPECT_EQ(level.GetItems().size(), 1u);
    // A broken templates file fails every level, whatever the level holds; the record is left
    // cleared with its old names.
    WriteTemplates("<templates>");
    // The unclosed element makes the templates file fail to parse. The level file on disk is still
    // the good one from the load above, so the failure comes from the templates alone.
    EXPECT_FALSE(level.LoadLevelFile("level01"));
    EXPECT_EQ(fatals.size(), 1u);
    EXPECT_TRUE(level.GetItems().empty());
    EXPECT_TRUE(level.GetSettings().empty());
    EXPECT_TRUE(level.GetTemplates().empty());
    EXPECT_EQ(level.GetResSection(), "LEVEL01");
}

TEST_F(LevelFile, ClearEmptiesTheContainersOnly) {
    // Settings, items, road points, both grids, images, goals and help each get an entry, so that
    // an empty list afterwards is the work of Clear.
    Load("<settings res_section=\"R\" bgimage_id=\"B\"/><items><item name=\"tree_1\" x=\"0\" y=\"0\"/></items>"
         "<road tag=\"road\"><point x=\"0\" y=\"0\"/></road><passabilities columns=\"3\" rows=\"1\"><row "
         "tiles=\"111\"/></passabilities>"
         "<fog_tiles><row/></fog_tiles><over_images><img/></over_images><taskslist><task/></taskslist>"
         "<helplist><help/></helplist><animals animal=\"tree_1\"><cell/></animals>");
    level.Clear();
    EXPECT_TRUE(level.GetSettings().empty());
    EXPECT_TRUE(level.GetTemplates().empty());
    EXPECT_TRUE(level.GetItems().empty());
    EXPECT_TRUE(level.GetRoadPoints().empty());
    EXPECT_TRUE(level.GetPassabilityRows().empty());
    EXPECT_TRUE(level.GetFogRows().empty());
    EXPECT_TRUE(level.GetOverImages().empty());
    EXPECT_TRUE(level.GetGoals().empty());
    EXPECT_TRUE(level.GetHelpTags().empty());
    EXPECT_TRUE(level.GetTutorialSteps().empty());
    // Plain values keep what the last load gave them, so after Clear they still describe the old
    // level.
    EXPECT_EQ(level.GetResSection(), "R");
    EXPECT_EQ(level.GetBackgroundAlphaId(), "B_ALPHA");
    EXPECT_EQ(level.GetRoadTag(), "road");
    EXPECT_EQ(level.GetColumns(), 3);
    EXPECT_EQ(level.GetAnimal(), "tree_1");
}

// Mistakes a level can still be played with: the loader takes the level and logs one line for
// each, naming the file and the element.
TEST_F(LevelFile, PlayableMistakesAreLoggedOnceEach) {
    // The shapes decide the overlap and blocked-cell checks: tree_1 covers its own cell, rock_1
    // and bridge_1 also the cell to the right, and sign_1 has no tiles and covers nothing.
    WriteTemplates("<templates><different>"
                   "<template name=\"tree_1\" type=\"tree\"><tiles><tile pattern=\"1\"/></tiles></template>"
                   "<template name=\"rock_1\" type=\"obstacle\"><tiles><tile pattern=\"11\"/></tiles></template>"
                   "<template name=\"bridge_1\" type=\"bridge\"><tiles><tile pattern=\"11\"/></tiles></template>"
                   "<template name=\"sign_1\" type=\"tree\"/>"
                   "</different></templates>");
    // Row 0 is blocked in columns 2 and 3. The clean level puts the bridge and the sign there
    // without a warning, while a rock at x 1, y 0 reaches column 2 and is reported there.
    const std::string grid = "<passabilities columns=\"4\" rows=\"3\"><row tiles=\"1100\"/><row tiles=\"1111\"/>"
                             "<row tiles=\"1111\"/></passabilities>";
    // Left without its closing tag, so that a case can add points before closing it. Messages
    // count points from 1, which makes the added ones 3 and 4. The second point has no type, and
    // that gives no warning.
    const std::string road = "<road><point x=\"40\" y=\"104\" type=\"builded\"/><point x=\"72\" y=\"104\"/>";
    const std::string prefix = "LevelData::LoadLevelFile: WARNING : res/xml/levels/level01.xml - ";
    // A case pairs a body with the exact lines expected, in order. An overlap names the later item
    // first: rock_1 at x 1 covers columns 1 and 2 and so meets tree_1 at x 2. The stock's cap of
    // 999 may be reached but not passed, and it binds resource_gold but not t_gold.
    const struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> lines;
    } cases[] = {
        {"a clean level",
         grid + "<items><item name=\"tree_1\" x=\"0\" y=\"1\"/><item name=\"rock_1\" x=\"1\" y=\"1\"/>"
                "<item name=\"bridge_1\" x=\"2\" y=\"0\"/><item name=\"sign_1\" x=\"3\" y=\"0\"/></items>" +
             road + "</road><taskslist><task complete_tag=\"resource_gold\" complete_count=\"999\"/></taskslist>",
         {}},
        {"items overlapping",
         grid + "<items><item name=\"tree_1\" x=\"2\" y=\"1\"/><item name=\"rock_1\" x=\"1\" y=\"1\"/>"
                "<item name=\"rock_1\" x=\"1\" y=\"2\"/><item name=\"tree_1\" x=\"1\" y=\"2\"/></items>",
         {"item 'rock_1' (x 1, y 1) overlaps item 'tree_1' (x 2, y 1) on the cell (row 1, column 2)",
          "item 'tree_1' (x 1, y 2) overlaps item 'rock_1' (x 1, y 2) on the cell (row 2, column 1)"}},
        {"items on blocked cells",
         grid + "<items><item name=\"tree_1\" x=\"3\" y=\"0\"/><item name=\"rock_1\" x=\"1\" y=\"0\"/>"
                "</items>",
         {"item 'tree_1' (x 3, y 0) stands on the blocked cell (row 0, column 3)",
          "item 'rock_1' (x 1, y 0) stands on the blocked cell (row 0, column 2)"}},
        {"a road point type spelt otherwise",
         grid + road + "<point x=\"72\" y=\"40\" type=\"Builded\"/><point x=\"40\" y=\"40\" type=\"build\"/></road>",
         {"road point 3 has the type 'Builded', none of \"absent\", \"empty\", \"builded\" and \"bridge\": its "
          "section can never be built",
          "road point 4 has the type 'build', none of \"absent\", \"empty\", \"builded\" and \"bridge\": its "
          "section can never be built"}},
        {"a road point repeated",
         grid + road + "<point x=\"72\" y=\"104\" type=\"empty\"/><point x=\"72\" y=\"40\"/></road>",
         {"road point 3 repeats the point before it (x 72, y 104)"}},
        {"a stock goal beyond the stock's cap",
         grid + "<taskslist><task complete_tag=\"resource_gold\" complete_count=\"1000\"/>"
                "<task complete_tag=\"t_gold\" complete_count=\"5000\"/></taskslist>",
         {"the \"task\" of \"complete_tag\" 'resource_gold' asks for 1000, more than the stock's cap of 999"}},
    };
    // Lines logged before any log is open wait for the first one: they go to a log of their own.
    KMiscTools::enableLog(dir.file("before.txt").c_str(), "level", "test", false);
    KMiscTools::closeLog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps the lines of the case before out of this one; on the first round there is no file
        // to delete, and that is no error.
        Remove("log.txt");
        KMiscTools::enableLog(dir.file("log.txt").c_str(), "level", "test", false);
        Load(c.body);
        KMiscTools::closeLog();
        std::vector<std::string> lines;
        std::string log = testsupport::readFile(dir.file("log.txt"));
        // Keeps the text between the prefix and the end of the line for each hit. Other log lines
        // are ignored, but an unexpected warning makes the lists differ.
        for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1))
            lines.push_back(log.substr(at + prefix.size(), log.find('\n', at) - at - prefix.size()));
        EXPECT_EQ(lines, c.lines) << log;
    }
}

} // namespace
