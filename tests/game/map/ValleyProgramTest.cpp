#include "framework/resources/ResourceManager.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/map/ValleysDlg.h"
#include "tests/game/screens/ProgramScript.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using programtest::ProgramScript;

struct ProgramCase {
    const char* name;
    int wonBefore;   // levels 1..wonBefore won earlier
    int expertsUpTo; // of them, 1..expertsUpTo before the evening
    bool bonusWon;   // level 41 won earlier too
    int level;       // the level won now, before the evening
    const char* comic;
};

// The second row has won every level, so the count of levels won in a row is at its end (41) and
// differs from the one the map stored: the valley's news never reaches past the last list.
const ProgramCase kCases[] = {
    {"theTenthLevel", 9, 9, false, 10, "Open Comics dialog"},
    {"everyLevelWon", 39, 0, true, 40, "Open Comics dialog"},
};

void PrintTo(const ProgramCase& row, std::ostream* out) {
    *out << row.name;
}

int ReadByte(const std::string& bytes, size_t offset) {
    return offset < bytes.size() ? uint8_t(bytes[offset]) : -1;
}

// One case a test: where a test has no fork (Windows), a later case's child runs the test's
// earlier cases again from their recorded results, whose folders the parent has removed by then.
class ValleyProgram : public ::testing::TestWithParam<ProgramCase> {};

// A player wins the last level of an episode before the evening: the statistics lead on to the
// valleys, where the tutorial comes first, the scene plays, and Next opens the episode's comic.
TEST_P(ValleyProgram, StatisticsLeadToTheValleysAndNextToTheEpisodesComic) {
    const ProgramCase& row = GetParam();
    testsupport::TempDir home;
    const std::string result = home.file("result");
    const std::string userFolder = home.path() + "/data/Kelvara/";
    auto child = testsupport::runInChild([&] {
        programtest::MoveHomeTo(home);
        programtest::KnownPlayer(userFolder, "ANNA", true);
        std::string out;
        {
            ProgramScript game;
            game.steps = {
                // The main menu: the earlier wins, which the map has seen; then the level.
                [&row](ProgramScript& g) {
                    if (!g.IsLoaded() || !g.Settled("MainMenu"))
                        return false;
                    Pine::ProfileManager* profiles = g.GetProfileManager();
                    Pine::LevelTable& table = profiles->GetLevelTable();
                    for (int level = 1; level <= row.wonBefore; ++level) {
                        table.levels[level].state = level <= row.expertsUpTo
                                                        ? Pine::LevelProgress::kWonExpert
                                                        : Pine::LevelProgress::kWon;
                        table.levels[level].score = 500;
                    }
                    if (row.bonusWon)
                        table.levels[41].state = Pine::LevelProgress::kWon;
                    profiles->StoreMapProgress();
                    profiles->SaveProfile();
                    if (!g.GetLevelData()->LoadLevel(1, "01") ||
                        !g.GetResourceManager()->LoadGroup(L"LEVEL01"))
                        return false;
                    g.GetDialogManagerPointer()->StartLevel(row.level);
                    return true;
                },
                // Won before the evening; the level's end records it and opens the tally.
                [&row](ProgramScript& g) {
                    if (!g.GetGameScreen() || g.GetDialogManagerPointer()->IsFading())
                        return false;
                    Pine::ProfileManager* profiles = g.GetProfileManager();
                    profiles->SetCurrentLevel(row.level);
                    Pine::LevelProgress& last = profiles->GetLastResult();
                    last = profiles->GetLevelTable().levels[row.level];
                    last.state = Pine::LevelProgress::kWonExpert;
                    last.score = 900;
                    last.elapsedMs = 60000;
                    profiles->SaveLevelResult();
                    g.GetDialogManagerPointer()->OpenStatistics(row.level);
                    return true;
                },
                // The tally runs to the total of every won level's score.
                [&row](ProgramScript& g) {
                    return g.Text("StatisticsMenu", "idTotalValue") ==
                               std::to_wstring(row.wonBefore * 500 + 900) &&
                           g.ClickControl("StatisticsMenu", "idContinueBtn");
                },
                // The valleys, with the tutorial over them on this first visit.
                [](ProgramScript& g) {
                    return g.Settled("ValleysMenu") && g.Named("ValleyTutorialMenu") &&
                           g.ClickControl("ValleyTutorialMenu", "idContinueBtn");
                },
                // Next comes with the end of the scene.
                [](ProgramScript& g) {
                    return !g.Named("ValleyTutorialMenu") && g.ClickControl("ValleysMenu", "idNext");
                },
                [](ProgramScript& g) {
                    if (!g.Settled("ComicsMenu"))
                        return false;
                    g.RequestShutdown();
                    return true;
                },
            };
            if (!game.Init())
                return 1;
            game.RunMainLoop();
            out = game.reached;
        }
        testsupport::writeFile(result, out);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    const std::string log = testsupport::readFile(userFolder + "log.txt");
    EXPECT_EQ(testsupport::readFile(result), "012345") << log;
    size_t position = 0;
    for (const char* line :
         {"Open Statistics dialog", "Open Valleys", "Open Valley tutorial dialog", row.comic}) {
        const size_t found = log.find(line, position);
        EXPECT_NE(found, std::string::npos) << line << "\n" << log;
        position = found == std::string::npos ? position : found;
    }
    EXPECT_EQ(log.find("FATAL"), std::string::npos) << log;
    // profile_ANNA.dat: the version byte, then the mode and its padding, then the normal
    // table, whose flags follow its 42 level records and five counts: the tutorial at 1201,
    // the comics after episode e at 1202 + e.
    const std::string profile = testsupport::readFile(userFolder + "profile_ANNA.dat");
    ASSERT_EQ(profile.size(), 6517u);
    EXPECT_EQ(ReadByte(profile, 1 + 4 + 1201), 1);
    EXPECT_EQ(ReadByte(profile, 1 + 4 + 1202 + row.level / 10), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ValleyProgram, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
