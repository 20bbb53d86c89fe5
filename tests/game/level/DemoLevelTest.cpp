/*
 * Loads the demo data through LevelData and compares it with fixed expectations, then sweeps the
 * level files for names that nothing declares. The fixture loads level 2 anew for each of its
 * tests while a recorder collects fatal errors, so its tests share no state. The last test does
 * without the fixture: it reads the manifest and two string tables first, then loads level after
 * level, gathers the ids each one uses and looks them up. Paths are relative, so the working
 * directory must be the one that holds res. A change to the demo level usually means new numbers
 * here.
 */
#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/Utils.h"
#include "framework/xml/PineProperties.h"
#include "framework/xml/PinePropertiesParser.h"
#include "game/creatures/AnimalsManager.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

// The demo data tree beside the test program: the level files, the templates file and the
// tutorial file as the game loads them, and the names they use against the resource manifest
// and both string tables.

namespace {

// Records fatal errors instead of ending the program, for one test.
class FatalRecorder {
  public:
    FatalRecorder() {
        // The handler captures this, so the recorder must stay at one address while it is
        // installed; a copied or moved recorder would leave the handler writing to the old object.
        previous = Pine::SetFatalErrorHandler([this](const std::string& text) { texts.push_back(text); });
    }
    // The earlier handler has to come back here, because a fatal error reported later would
    // otherwise be written into a destroyed vector.
    ~FatalRecorder() { Pine::SetFatalErrorHandler(previous); }
    // One entry for each fatal error, in the order of the reports; the tests read an empty vector
    // as a load without errors.
    std::vector<std::string> texts;

  private:
    Pine::FatalErrorHandler previous;
};

// GoogleTest makes a new object for each test, so the level is loaded again every time. Members
// are built in the order app, fatals, level and destroyed in reverse, which keeps the recorder
// installed for the whole life of the level.
class DemoLevel : public ::testing::Test {
  protected:
    void SetUp() override {
        app.LoadStringTable();
        // The demo tutorial's steps are the second level's.
        ASSERT_TRUE(level.LoadLevel(2, "01"));
        // A fatal failure in SetUp keeps the test body from running on a level that did not load.
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty vector.
        ASSERT_TRUE(fatals.texts.empty()) << fatals.texts.front();
    }
    std::string Name(const ptr::CountedPointer<ItemTemplate>& record) const {
        return record ? record->GetName() : "(none)";
    }
    Pine::PineAppBase app;
    FatalRecorder fatals;
    LevelData level;
};

TEST_F(DemoLevel, SectionCounts) {
    struct Count {
        const char* section;
        size_t count;
    } counts[] = {
        {"settings", level.GetSettings().size()},
        {"templates", level.GetTemplates().size()},
        {"items", level.GetItems().size()},
        {"road points", level.GetRoadPoints().size()},
        {"passability rows", level.GetPassabilityRows().size()},
        {"columns", size_t(level.GetColumns())},
        {"rows", size_t(level.GetRows())},
        {"fog rows", level.GetFogRows().size()},
        {"over images", level.GetOverImages().size()},
        {"goals", level.GetGoals().size()},
        {"help tags", level.GetHelpTags().size()},
        {"animal cells", level.GetAnimalCells().size()},
        {"tutorial steps", level.GetTutorialSteps().size()},
    };
    // Matched to counts by position: 18 belongs to the settings, 83 to the templates, 12 to the
    // tutorial steps. An entry added to one array needs its partner at the same place in the
    // other, because the loop takes its length from counts and uses the index for both.
    const size_t expected[] = {18, 83, 62, 7, 44, 64, 44, 44, 1, 3, 2, 2, 12};
    for (size_t i = 0; i < std::size(counts); ++i)
        EXPECT_EQ(counts[i].count, expected[i]) << counts[i].section;
}

TEST_F(DemoLevel, SampleRecords) {
    EXPECT_EQ(level.GetResSection(), "LEVEL01");
    EXPECT_EQ(level.GetEpisodeSection(), "EP01");
    EXPECT_EQ(level.GetBackgroundImageId(), "IMG_LEVEL01_BG");
    EXPECT_EQ(level.GetBackgroundAlphaId(), "IMG_LEVEL01_BG_ALPHA");
    EXPECT_FLOAT_EQ(level.GetSetting("worker_speed")->AsFloat(), 40.0f);
    EXPECT_EQ(level.GetSetting("road_build_ms")->AsInt(), 2000);

    struct ItemCase {
        // Position in GetItems(), so an item added earlier in the list shifts the ones after it.
        // The cases include both ends, 0 and 61 of 62 items.
        size_t index;
        const char* name;
        const char* x;
        const char* y;
        const char* tag;
        // Left empty where no game value is to be looked at; the loop then skips that comparison.
        const char* gameValue;
        const char* value;
    } items[] = {
        {0, "castle_1", "3", "36", "castle", "", ""},
        {17, "pile_stones", "14", "33", "", "action_complete", "true"},
        {30, "teleport_1", "15", "30", "tp_a", "", ""},
        {48, "tree_1", "33", "43", "", "visible", "false"},
        {52, "teleport_1", "45", "12", "tp_b", "locked", "false"},
        {61, "anim_birds", "45", "39", "flag", "", ""},
    };
    for (const ItemCase& c : items) {
        const ItemTemplate& record = *level.GetItems()[c.index];
        EXPECT_EQ(record.GetName(), c.name) << c.index;
        EXPECT_EQ(record.GetAttribute("x"), c.x) << c.index;
        EXPECT_EQ(record.GetAttribute("y"), c.y) << c.index;
        EXPECT_EQ(record.GetAttribute("tag"), c.tag) << c.index;
        if (*c.gameValue)
            EXPECT_EQ(record.GetGameValue(c.gameValue), c.value) << c.index;
    }
    // Teleports are linked by tag: item 30 is tagged tp_a and leads to tp_b, the tag of item 52 in
    // the table above.
    EXPECT_EQ(level.GetItems()[30]->GetAttribute("dest_tag"), "tp_b");
    // The attribute keeps its two numbers as the one text from the data; nothing has split it at
    // this stage.
    EXPECT_EQ(level.GetItems()[31]->GetAttribute("mpoint1"), "480;536");

    struct TemplateCase {
        const char* name;
        const char* type;
        const char* subtype;
        size_t tiles;
        // Signed, since a centre may lie below zero: tree_1 has centerY -8.
        int centerX, halfWidth, centerY, halfHeight;
        // These columns tell farm_1 from farm_1_broken, whose geometry is the same: the first
        // gives 5 food, the second gives none and needs 3 wood.
        int givesFood, givesWood, needWood, time;
    } templates[] = {
        {"castle_1", "building", "castle", 4, 16, 24, 0, 32, 0, 0, 5, 0},
        {"farm_1", "building", "farm", 4, 16, 20, 8, 24, 5, 0, 0, 0},
        {"farm_1_broken", "building", "farm", 4, 16, 20, 8, 24, 0, 0, 3, 0},
        {"tree_1", "tree", "", 1, 8, 16, -8, 24, 0, 5, 0, 2000},
        {"bridge_1", "bridge", "", 4, 32, 32, 8, 8, 0, 0, 10, 4000},
        {"notify_1", "notify", "", 3, 24, 24, 8, 8, 0, 0, 0, 0},
        {"gate_l_1", "building", "gate_l", 2, 8, 12, 8, 24, 0, 0, 0, 0},
        {"bush_1", "res_generator", "bush", 1, 8, 8, 8, 8, 3, 0, 0, 1000},
        {"octo_1", "animal", "octopuss", 1, 8, 8, 8, 8, 0, 0, 0, 0},
    };
    for (const TemplateCase& c : templates) {
        auto record = level.GetTemplate(c.name);
        // Must stop the test, because the lines below dereference the record.
        ASSERT_TRUE(record) << c.name;
        EXPECT_EQ(record->GetType(), c.type) << c.name;
        EXPECT_EQ(record->GetSubtype(), c.subtype) << c.name;
        EXPECT_EQ(record->tiles.size(), c.tiles) << c.name;
        EXPECT_EQ(record->centerX, c.centerX) << c.name;
        EXPECT_EQ(record->halfWidth, c.halfWidth) << c.name;
        EXPECT_EQ(record->centerY, c.centerY) << c.name;
        EXPECT_EQ(record->halfHeight, c.halfHeight) << c.name;
        EXPECT_EQ(record->givesFood, c.givesFood) << c.name;
        EXPECT_EQ(record->givesWood, c.givesWood) << c.name;
        EXPECT_EQ(record->needWood, c.needWood) << c.name;
        EXPECT_EQ(record->timeForAction, c.time) << c.name;
    }
    // Episode filtering: the shared tree_1 wins over the second episode's, the second episode's
    // own palm is not there, and a template that skips the first episode is left out.
    EXPECT_EQ(level.GetTemplate("tree_1")->GetAttribute("image"), "IMG_EP01_TREE");
    EXPECT_FALSE(level.GetTemplate("palm_1"));
    EXPECT_FALSE(level.GetTemplate("tree_snow"));

    // Gathering the types first lets one comparison cover their number, values and order, and a
    // failure prints the whole list.
    std::vector<int> types;
    for (const RoadPoint& point : level.GetRoadPoints())
        types.push_back(point.type);
    EXPECT_EQ(types, (std::vector<int>{3, 2, 0, 2, 4, 2, 1}));
    EXPECT_FLOAT_EQ(level.GetRoadPoints()[0].x, 88.0f);
    EXPECT_FLOAT_EQ(level.GetRoadPoints()[0].y, 552.0f);
    EXPECT_EQ(level.GetRoadTag(), "road");
    EXPECT_EQ(level.GetRoadTextureNormal(), "IMG_SH_ROAD_NORMAL");
    EXPECT_EQ(level.GetRoadTextureHeight(), "IMG_SH_ROAD_HEIGHT");

    // Columns count from 0: row 20 starts with 27 zeros and has its first 1 in column 27. In row
    // 0, checked next, columns 27 and 32 hold 1 and the four between them hold 0.
    EXPECT_EQ(level.GetPassabilityRows()[20].substr(0, 28), std::string(27, '0') + "1");
    EXPECT_EQ(level.GetPassabilityRows()[0].substr(27, 6), "100001");
    EXPECT_EQ(level.GetFogRows()[0].substr(0, 27), std::string(26, '2') + "1");

    const auto& goals = level.GetGoals();
    EXPECT_EQ(goals[0]->tag, "t_bridge");
    EXPECT_EQ(goals[0]->text, L"Build the bridge");
    EXPECT_EQ(goals[1]->tag, "t_art");
    EXPECT_TRUE(goals[2]->tracksStock);
    EXPECT_EQ(goals[2]->target, 30);
    // Each goal gets the star mark and two spaces before its text. Line breaks stand between goals
    // only, so there is none after the last.
    EXPECT_EQ(level.GetTasksText(), L"|IMAGE_II_STAR|  Build the bridge\n|IMAGE_II_STAR|  Find the "
                                    L"edelweiss\n|IMAGE_II_STAR|  Collect gold");

    EXPECT_EQ(level.GetHelpTags(), (std::vector<std::string>{"farm", "t_bridge"}));
    EXPECT_EQ(level.GetOverImages()[0]->tag, "cave_ov");
    EXPECT_EQ(level.GetOverImages()[0]->x, 880);
    EXPECT_FALSE(level.GetOverImages()[0]->overRoad);

    // The animal data is checked from the receiving side: SetupAnimals fills a new manager, whose
    // fields are then read back.
    ptr::CountedPointer<Pine::AnimalsManager> animals(new Pine::AnimalsManager());
    level.SetupAnimals(animals);
    EXPECT_EQ(animals->animalName, "bear_1");
    EXPECT_EQ(animals->cells, (std::vector<std::pair<int, int>>{{40, 6}, {38, 14}}));
    EXPECT_EQ(animals->GetShotsCount(), 4);
    EXPECT_EQ(animals->latency, 10000);

    const Pine::TutorialTask& first = *level.GetTutorialSteps()[0];
    EXPECT_EQ(first.text, "TUT_ROAD");
    EXPECT_EQ(first.roadTag, "road");
    EXPECT_EQ(first.conditions[0]->type, "on_start");
    const Pine::TutorialTask& second = *level.GetTutorialSteps()[1];
    EXPECT_EQ(second.arrows,
              (std::vector<Pine::TutorialTask::Arrow>{{"farm", "left"}, {"castle", "bottom"}}));
    EXPECT_EQ(level.GetTutorialSteps()[4]->conditions.size(), 4u);
}

TEST_F(DemoLevel, UpgradeChains) {
    EXPECT_EQ(Name(level.FindPreviousLevelTemplate("castle_2")), "castle_1");
    // The ruin names farm_1 as its next level too, but is never part of the chain.
    EXPECT_EQ(Name(level.FindPreviousLevelTemplate("farm_1")), "farm_0");
    EXPECT_EQ(Name(level.FindFirstLevelTemplate("farm_1")), "farm_0");
    EXPECT_EQ(Name(level.FindFirstLevelTemplate("house_1")), "house_0");
    EXPECT_EQ(Name(level.FindFirstLevelTemplate("boat_1")), "boat_0");
    // Nothing comes before castle_1, and for such a start of a chain the answer is null, not the
    // record itself.
    EXPECT_EQ(Name(level.FindFirstLevelTemplate("castle_1")), "(none)");

    // The item is given nothing but a template name, so the expected offset of (-8, -32) has to
    // come from the template data.
    Pine::LevelItem castle;
    castle.templateName = "castle_2";
    Pine::Point offset = level.GetInheritedPoint(castle, "image_spnt");
    EXPECT_EQ(offset.x, -8);
    EXPECT_EQ(offset.y, -32);
}

// Ids the data names, by what they must name.
struct DataNames {
    // Sets, so an id used by many templates or items is looked up, and reported, once for each
    // level.
    std::set<std::string> images;
    std::set<std::string> sounds;
    std::set<std::string> strings;
};

// Sorts the values of one record into names by their key alone. Keys outside the patterns are
// passed over, so a new kind of key that holds an id must be added here or its ids go unchecked.
void CollectTemplateNames(const ItemTemplate& record, DataNames& names) {
    // regex_match needs the whole key to fit: image and image2 to image9 count, while image1,
    // image10 and image_spnt do not. The patterns are static because building a regex is costly
    // and this runs for every record.
    static const std::regex kImageKey("image|image[2-9]|animation|unit_animation|doors_image|dialog_image");
    static const std::regex kSoundKey("sound[2-9]?");
    for (const auto* map : {&record.attributes, &record.gameValues})
        for (const auto& [key, value] : *map) {
            if (value.empty())
                continue;
            if (std::regex_match(key, kImageKey))
                names.images.insert(value);
            else if (std::regex_match(key, kSoundKey))
                names.sounds.insert(value);
            else if (key == "text" || key == "dialog_text" || key == "extra_text")
                names.strings.insert(value);
        }
}

// Lets the test see which ids the manifest declares.
class Manifest : public Pine::ResourceManager {
  public:
    // The manifest maps are keyed by wide strings, so the narrow id is converted first. count()
    // leaves the map as it is, where operator[] would add the missing id.
    bool HasImage(const std::string& id) const { return imageMap.count(WidenString(id)) != 0; }
    bool HasSound(const std::string& id) const { return soundMap.count(WidenString(id)) != 0; }
};

TEST(DemoTree, EveryLevelLoadsAndNamesWhatExists) {
    Pine::PineAppBase app;
    app.LoadStringTable();
    FatalRecorder fatals;
    Manifest manifest;
    ASSERT_TRUE(manifest.ParseResourcesFile(L"res/xml/resources.xml"))
        << NarrowString(manifest.GetErrorText());
    // Both languages are kept apart, so that a string present in only one of them is still found
    // out below.
    Pine::PineProperties tables[2];
    for (int i = 0; i < 2; ++i) {
        Pine::PinePropertiesParser parser(&tables[i]);
        ASSERT_TRUE(parser.ParsePropertiesFile(i == 0 ? L"res/xml/string.xml" : L"res/xml/string_rus.xml"));
    }

    std::vector<std::string> levels;
    for (const auto& entry : std::filesystem::directory_iterator("res/xml/levels")) {
        std::string stem = entry.path().stem().string();
        // Keeps names that begin with level. Other files of the same folder, such as
        // templates.xml, map.xml and load_level.xml, fall out here.
        if (entry.path().extension() == ".xml" && stem.rfind("level", 0) == 0)
            levels.push_back(stem);
    }
    // Without this an empty folder would let the loop below pass with nothing checked.
    ASSERT_FALSE(levels.empty());
    // The loader logs the mistakes a level can be played with; the demo levels make none.
    testsupport::TempDir logFolder;
    // Lines logged before any log is open wait for the first one: they go to a log of their own.
    KMiscTools::enableLog(logFolder.file("before.txt").c_str(), "demo", "test", false);
    KMiscTools::enableLog(logFolder.file("log.txt").c_str(), "demo", "test", false);
    for (const std::string& name : levels) {
        SCOPED_TRACE(name);
        LevelData level;
        std::smatch number;
        // A stem with exactly two digits goes the way of a numbered level: level07 becomes
        // LoadLevel(7, "07"). Any other stem is loaded by its file name. The match refers into
        // name, which must outlive it.
        if (std::regex_match(name, number, std::regex("level([0-9][0-9])")))
            ASSERT_TRUE(level.LoadLevel(std::stoi(number[1].str()), number[1].str()));
        else
            ASSERT_TRUE(level.LoadLevelFile(name));
        // One recorder serves all levels and is not emptied between them, so the test ends at the
        // first fatal text instead of blaming later levels for it.
        ASSERT_TRUE(fatals.texts.empty()) << fatals.texts.front();

        // The board refuses a grid that does not match its counts.
        EXPECT_EQ(level.GetPassabilityRows().size(), size_t(level.GetRows()));
        for (const std::string& row : level.GetPassabilityRows())
            EXPECT_EQ(row.size(), size_t(level.GetColumns()));
        // Fog may be missing altogether, but if present it must be the full 44 rows of 64 cells,
        // whatever counts the level gives for its passability grid.
        EXPECT_TRUE(level.GetFogRows().empty() || level.GetFogRows().size() == 44u);
        for (const std::string& row : level.GetFogRows()) {
            EXPECT_EQ(row.size(), 64u);
            EXPECT_EQ(row.find_first_not_of("012"), std::string::npos);
        }
        EXPECT_GE(level.GetRoadPoints().size(), 2u);
        EXPECT_TRUE(manifest.HasImage(level.GetBackgroundImageId())) << level.GetBackgroundImageId();
        EXPECT_TRUE(manifest.HasGroup(WidenString(level.GetResSection()))) << level.GetResSection();

        // Made afresh for each level, so a missing id is reported under the trace of the level
        // that uses it.
        DataNames names;
        for (const auto& entry : level.GetTemplates())
            CollectTemplateNames(*entry.second, names);
        for (const auto& record : level.GetItems())
            CollectTemplateNames(*record, names);
        // Takes addresses to avoid copying the four ids. An empty one means the road has no such
        // texture and is left out of the lookup.
        for (const std::string* id : {&level.GetRoadTextureEmpty(), &level.GetRoadTextureNormal(),
                                      &level.GetRoadTextureDelimiter(), &level.GetRoadTextureHeight()})
            if (!id->empty())
                names.images.insert(*id);
        for (const auto& overImage : level.GetOverImages())
            names.images.insert(overImage->imageId);
        for (const auto& goal : level.GetGoals())
            EXPECT_FALSE(goal->text.empty()) << goal->tag;
        // The setting is optional, so it is tested for null before its text is read.
        for (const char* setting : {"pretext"})
            if (level.GetSetting(setting))
                names.strings.insert(level.GetSetting(setting)->AsString());
        if (!level.GetAnimalTooltip().empty())
            names.strings.insert(level.GetAnimalTooltip());
        // Picture and text go in without a test for emptiness, so every step is expected to name
        // both.
        for (const auto& step : level.GetTutorialSteps()) {
            names.images.insert(step->image);
            names.strings.insert(step->text);
        }
        for (const std::string& id : names.images)
            EXPECT_TRUE(manifest.HasImage(id)) << "image " << id;
        for (const std::string& id : names.sounds)
            EXPECT_TRUE(manifest.HasSound(id)) << "sound " << id;
        for (const std::string& id : names.strings)
            for (const auto& table : tables)
                EXPECT_TRUE(table.HasString(WidenString(id))) << "string " << id;
    }
    // The log is closed before it is read, so that all its lines are in the file.
    KMiscTools::closeLog();
    const std::string log = testsupport::readFile(logFolder.file("log.txt"));
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
    // The episode map's decorations come from the same file.
    LevelData map;
    EXPECT_TRUE(map.LoadMapTemplates());
    // The recorder was empty after the last level, so a text found here comes from the map's
    // templates.
    EXPECT_TRUE(fatals.texts.empty());
}

} // namespace
