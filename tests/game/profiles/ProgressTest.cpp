/*
 * Checks how ProfileManager answers questions about level progress, decides whether a new result
 * replaces an old one, and loads the level list files. Progress lives in one LevelTable for normal
 * mode and one for relax mode; the tests fill a table directly, call the manager and compare.
 * Where saving matters, a user is selected first and LoadProfile runs before the last checks, so
 * they see what was written. The list tests switch to a temporary working folder because the lists
 * are opened by relative path, while the demo test reads the tree in the real one.
 */
#include "framework/xml/PineProperties.h"
#include "framework/xml/PinePropertiesParser.h"
#include "game/profiles/ProfileManager.h"
#include "tests/game/profiles/ProfilesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>

namespace {

using namespace profiletest;
using Pine::LevelProgress;
using Pine::ProfileManager;
using Counts = std::array<int, 4>;

class Progress : public ::testing::Test {
  protected:
    // The app member is already constructed here, as gtest builds the fixture before calling
    // SetUp. Clearing the folder keeps profiles saved by an earlier test out of this one.
    void SetUp() override { clearUserFolder(); }
    ProfilesApp app;
};

// level -> (state, score)
using Levels = std::map<int, std::pair<int, int>>;

// Writes state and score in place; levels that are not listed keep what the table already held.
void fill(Pine::LevelTable& table, const Levels& levels) {
    for (const auto& [level, result] : levels) {
        table.levels[level].state = result.first;
        table.levels[level].score = result.second;
    }
}

// Both ends are included, so range(1, 41, 2, 1) gives 41 levels with a total score of 41. A start
// above the end gives an empty map.
Levels range(int from, int to, int state, int score) {
    Levels levels;
    for (int level = from; level <= to; ++level)
        levels[level] = {state, score};
    return levels;
}

TEST_F(Progress, QueriesOnTheCurrentModesTable) {
    const struct {
        const char* name;
        bool relax;
        Levels levels;
        Counts stored;
        // The first level not won, held at 41. With levels 1 to 3 won and 7 won beyond the gap it
        // is 4; with all 41 won it stays 41.
        int next;
        // The length of the unbroken run from level 1: level 7 after the gap is not counted, and
        // winning level 10 without level 1 gives 0.
        int won;
        // Levels with state 2, in blocks of ten. Level 41 lies past the last block, so 41 such
        // levels still give 10 in each.
        Counts best;
        // Compares the counts with the stored ones by episode: in the split case episode 3 has 1
        // against a stored 0, which is enough although episode 1 has 1 against a stored 2.
        bool newBest;
        bool anyBest;
        // The sum over levels whose state is not 0, gaps or not: 10 + 20 + 30 + 70 = 130, without
        // the 500 of level 5, whose state is 0.
        int total;
    } cases[] = {
        {"fresh", false, {}, {}, 1, 0, {0, 0, 0, 0}, false, false, 0},
        {"a gap stops the run",
         false,
         {{1, {1, 10}}, {2, {2, 20}}, {3, {1, 30}}, {7, {1, 70}}, {5, {0, 500}}},
         {},
         4,
         3,
         {1, 0, 0, 0},
         true,
         true,
         130},
        {"level 41 counts, but for no episode",
         false,
         range(1, 41, 2, 1),
         {10, 10, 10, 10},
         41,
         41,
         {10, 10, 10, 10},
         false,
         true,
         41},
        {"episodes split at 10/11, 20/21 and 40",
         false,
         {{10, {2, 0}}, {11, {2, 0}}, {21, {1, 0}}, {40, {2, 0}}},
         {1, 2, 0, 0},
         1,
         0,
         {1, 1, 0, 1},
         true,
         true,
         0},
        {"relax mode reads its own table", true, range(1, 2, 1, 5), {}, 3, 2, {0, 0, 0, 0}, false, false, 10},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        ProfileManager profiles;
        // The mode not under test gets 41 expert levels of 1000 points, so a query that read the
        // wrong table would miss the expected figures by far.
        fill(test.relax ? profiles.GetProgress().normal : profiles.GetProgress().relax,
             range(1, 41, 2, 1000));
        // Mode 0 is relax and 1 is normal. This has to come before GetLevelTable, which returns
        // the table of the mode set last.
        profiles.SetMode(test.relax ? 0 : 1);
        fill(profiles.GetLevelTable(), test.levels);
        for (int episode = 0; episode < 4; ++episode)
            profiles.GetLevelTable().storedBestCounts[episode] = test.stored[size_t(episode)];
        EXPECT_EQ(profiles.GetNextLevel(), test.next);
        EXPECT_EQ(profiles.CountWonLevels(), test.won);
        EXPECT_EQ(profiles.CountBestByEpisode(), test.best);
        EXPECT_EQ(profiles.GetStoredBestCounts(), test.stored);
        EXPECT_EQ(profiles.HasNewBestResults(), test.newBest);
        EXPECT_EQ(profiles.HasAnyBestResult(), test.anyBest);
        EXPECT_EQ(profiles.GetTotalScore(), test.total);
    }
}

// The state is compared first and the score only breaks a tie: state 2 with 100 points beats state
// 1 with 500, and state 1 with 900 does not beat state 2 with 100. An equal score keeps the old
// record.
TEST_F(Progress, ALevelResultIsKeptOnlyWhenBetter) {
    const struct {
        const char* name;
        LevelProgress stored;
        LevelProgress result;
        bool replaced;
    } cases[] = {
        {"lower score, same state", {1, 500, 1, 1, 1, 1, 7}, {1, 400, 2, 2, 2, 2, 7}, false},
        {"equal score, same state", {1, 500, 1, 1, 1, 1, 7}, {1, 500, 2, 2, 2, 2, 7}, false},
        {"higher score, same state", {1, 500, 1, 1, 1, 1, 7}, {1, 600, 2, 2, 2, 2, 7}, true},
        {"expert with a lower score", {1, 500, 1, 1, 1, 1, 7}, {2, 100, 2, 2, 2, 2, 7}, true},
        {"plain win after an expert one", {2, 100, 1, 1, 1, 1, 7}, {1, 900, 2, 2, 2, 2, 7}, false},
        {"first win", {}, {1, 5, 6, 7, 8, 9, 3}, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case selects BOB again, so the profile saved by the case before must be gone.
        clearUserFolder();
        ProfileManager profiles;
        profiles.SelectUser(L"BOB");
        profiles.GetLevelTable().levels[12] = test.stored;
        // SaveLevelResult takes the result from this slot and the level number from
        // SetCurrentLevel, so both are set before the call.
        profiles.GetLastResult() = test.result;
        profiles.SetCurrentLevel(12);
        profiles.SaveLevelResult();
        const LevelProgress& expected = test.replaced ? test.result : test.stored;
        const LevelProgress& kept = profiles.GetLevelTable().levels[12];
        // Comparing all seven fields shows that the record is kept or replaced as a whole: the 600
        // points bring their own 2, 2, 2, 2 along, not the better value of each field.
        EXPECT_EQ(std::vector<int>({kept.state, kept.score, kept.resources, kept.builtSites, kept.artefacts,
                                    kept.elapsedMs, kept.flags}),
                  std::vector<int>({expected.state, expected.score, expected.resources, expected.builtSites,
                                    expected.artefacts, expected.elapsedMs, expected.flags}));
        // Saved either way, with the highscore table.
        profiles.LoadProfile();
        EXPECT_EQ(profiles.GetLevelTable().levels[12].score, expected.score);
        EXPECT_TRUE(userFileExists("scores.dat"));
    }
}

TEST_F(Progress, MapProgressAndTheNextLevelCheatAreSaved) {
    ProfileManager profiles;
    profiles.SelectUser(L"BOB");
    fill(profiles.GetLevelTable(), {{1, {2, 0}}, {2, {1, 0}}, {11, {2, 0}}});
    // Records the present figures in the table, 2 won levels and best counts of 1, 1, 0, 0, so
    // nothing counts as new right after it.
    profiles.StoreMapProgress();
    EXPECT_FALSE(profiles.HasNewBestResults());
    // Levels 1 and 2 are won, so this completes level 3, with state 2. It saves by itself:
    // LoadProfile follows with no other save in between.
    profiles.CompleteNextLevel();
    profiles.LoadProfile();
    const Pine::LevelTable& table = profiles.GetLevelTable();
    // Still 2 while CountWonLevels gives 3 below, because the cheat leaves the recorded figures
    // alone. The best counts are now 2, 1, 0, 0 against the stored 1, 1, 0, 0.
    EXPECT_EQ(table.wonLevelsCount, 2);
    EXPECT_EQ(profiles.GetStoredBestCounts(), (Counts{1, 1, 0, 0}));
    EXPECT_EQ(table.levels[3].state, 2);
    EXPECT_EQ(profiles.CountWonLevels(), 3);
    EXPECT_TRUE(profiles.HasNewBestResults()); // level 3 is a second expert level of episode 0
}

// --- level list files -----------------------------------------------------------------------

// A working folder holding res/xml/levels/, so fixture level lists load by their names.
class LevelListFolder {
  public:
    // The old path is read in the initializer list, before the body changes the working folder,
    // which is shared by the whole process.
    LevelListFolder() : saved(std::filesystem::current_path()) {
        std::filesystem::create_directories(dir.path() + "/res/xml/levels");
        std::filesystem::current_path(dir.path());
    }
    // A destructor's body runs before its members are destroyed, so the process has left the
    // temporary folder by the time dir goes.
    ~LevelListFolder() { std::filesystem::current_path(saved); }
    void write(const std::string& name, const std::string& xml) {
        testsupport::writeFile(dir.path() + "/res/xml/levels/" + name, xml);
    }

  private:
    testsupport::TempDir dir;
    std::filesystem::path saved;
};

using Pairs = Pine::AchievementList;

TEST_F(Progress, AchievementsFillFortyTwoListsAndSkipWhatHasNoPlace) {
    LevelListFolder folder;
    ProfileManager profiles;
    // Two elements with index 3 add to the same list in file order. Pairs with an empty side,
    // elements other than a, and levels whose index is absent, not a plain number or outside 0 to
    // 41 are dropped.
    folder.write("achievements.xml", R"(<root><levels>
        <level index="3"><a base="house_1" new="house_2"/><a base="farm_1" new=""/><a base="" new="x"/>
                         <b base="no" new="no"/><a base="mill_1" new="mill_2"/></level>
        <level index="41"><a base="castle_1" new="castle_2"/></level>
        <level index="3"><a base="pit_1" new="pit_2"/></level>
        <level index="42"><a base="past" new="end"/></level>
        <level index="-1"><a base="before" new="start"/></level>
        <level index="4x"><a base="not" new="number"/></level>
        <level><a base="no" new="index"/></level>
        <other index="5"><a base="wrong" new="element"/></other>
      </levels></root>)");
    profiles.LoadAchievements();
    EXPECT_EQ(profiles.GetAchievements(3),
              (Pairs{{"house_1", "house_2"}, {"mill_1", "mill_2"}, {"pit_1", "pit_2"}}));
    EXPECT_EQ(profiles.GetAchievements(41), (Pairs{{"castle_1", "castle_2"}}));
    // 0 would show a missing index read as 0, 4 would show "4x" read as 4, and 5 the element that
    // is not a level. The counts -1, 42 and 43 are out of range and must give an empty list too.
    for (int count : {-1, 0, 4, 5, 40, 42, 43})
        EXPECT_TRUE(profiles.GetAchievements(count).empty()) << count;

    // A file that does not parse leaves the lists as they were.
    folder.write("achievements.xml", "<root><levels><level index=\"1\">");
    profiles.LoadAchievements();
    EXPECT_EQ(profiles.GetAchievements(41), (Pairs{{"castle_1", "castle_2"}}));
}

TEST_F(Progress, MissingLevelListsGiveEmptyLists) {
    LevelListFolder folder;
    ProfileManager profiles;
    profiles.LoadAchievements();
    profiles.LoadLevelInfo();
    for (int count = 0; count <= 41; ++count)
        EXPECT_TRUE(profiles.GetAchievements(count).empty());
    // Without its file the level info has no entries at all, whereas a loaded file yields all 42,
    // so at() on a level is valid only after a successful load.
    EXPECT_TRUE(profiles.GetLevelInfo().empty());
}

TEST_F(Progress, LevelInfoHoldsEveryIndexAndTheLastEntryWins) {
    LevelListFolder folder;
    folder.write("load_level.xml", R"(<root><levels>
        <level index="1" image="IMG_A" text="TEXT_A"/>
        <level index="1" image="IMG_B" text="TEXT_B"/>
        <level index="41" image="IMG_C"/>
        <level index="99" image="IMG_D" text="TEXT_D"/>
      </levels></root>)");
    ProfileManager profiles;
    profiles.LoadLevelInfo();
    const auto& info = profiles.GetLevelInfo();
    // Indexes 0 to 41 get an entry whether the file names them or not, and 99 is dropped. The
    // assertion stops the test before begin() and rbegin() are dereferenced on an empty map.
    ASSERT_EQ(info.size(), 42u);
    EXPECT_EQ(info.begin()->first, 0);
    EXPECT_EQ(info.rbegin()->first, 41);
    EXPECT_EQ(info.at(1).image, "IMG_B");
    EXPECT_EQ(info.at(1).text, "TEXT_B");
    EXPECT_EQ(info.at(41).image, "IMG_C");
    EXPECT_EQ(info.at(41).text, "");
    EXPECT_EQ(info.at(2).image, "");
}

// The demo tree beside the test program: the demo episode's lists and texts exist.
TEST_F(Progress, DemoLevelListsCoverTheDemoEpisode) {
    ProfileManager profiles;
    profiles.LoadAchievements();
    profiles.LoadLevelInfo();
    // Both language tables must hold the texts the level info names, since the same text key is
    // looked up in either.
    for (const char* table : {"res/xml/string.xml", "res/xml/string_rus.xml"}) {
        Pine::PineProperties strings;
        Pine::PinePropertiesParser parser(&strings);
        ASSERT_TRUE(parser.ParsePropertiesFile(WidenString(table)));
        EXPECT_TRUE(strings.HasString(L"DEFAULT_L")) << table;
        for (int level = 1; level <= 10; ++level) {
            SCOPED_TRACE(level);
            EXPECT_FALSE(profiles.GetAchievements(level).empty());
            const Pine::LevelInfo& info = profiles.GetLevelInfo().at(level);
            EXPECT_EQ(info.image, "IMG_EP01_BG");
            EXPECT_TRUE(strings.HasString(WidenString(info.text))) << table << " " << info.text;
        }
    }
}

} // namespace
