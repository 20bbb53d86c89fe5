#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "game/levelscreen/Game.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "tests/game/screens/ProgramScript.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using programtest::ProgramScript;

// A player who has won the first level before goes through the program's screens to that level,
// wins it again with a better score, as the level's end records it, sees the statistics and
// goes on to the map; the better score is in the player's file.
TEST(LevelEndProgram, AWonLevelShowsItsStatisticsThenTheMapAndKeepsTheScore) {
    testsupport::TempDir home;
    const std::string result = home.file("result");
    const std::string userFolder = home.path() + "/data/Kelvara/";
    auto child = testsupport::runInChild([&] {
        programtest::MoveHomeTo(home);
        programtest::KnownPlayer(userFolder, "ANNA", true);
        std::string out;
        {
            ProgramScript game;
            game.tickLimit = 6000;
            game.steps = {
                // The main menu, after the logos and the loading screen: level 1 was won before,
                // and the map has seen it.
                [](ProgramScript& g) {
                    if (!g.IsLoaded() || !g.Settled("MainMenu"))
                        return false;
                    Pine::ProfileManager* profiles = g.GetProfileManager();
                    profiles->GetLevelTable().levels[1].state = Pine::LevelProgress::kWon;
                    profiles->GetLevelTable().levels[1].score = 500;
                    profiles->StoreMapProgress();
                    // What the level loading screen does: the level's record and its pictures.
                    if (!g.GetLevelData()->LoadLevel(1, "01") ||
                        !g.GetResourceManager()->LoadGroup(L"LEVEL01"))
                        return false;
                    g.GetDialogManagerPointer()->StartLevel(1);
                    return true;
                },
                // Playing: the level is won, and its end records the result and opens the tally.
                [](ProgramScript& g) {
                    if (!g.GetGameScreen() || g.GetDialogManagerPointer()->IsFading())
                        return false;
                    Pine::ProfileManager* profiles = g.GetProfileManager();
                    profiles->SetCurrentLevel(1);
                    Pine::LevelProgress& last = profiles->GetLastResult();
                    last = profiles->GetLevelTable().levels[1];
                    last.state = Pine::LevelProgress::kWon;
                    last.score = 2345;
                    last.resources = 40;
                    last.builtSites = 3;
                    last.elapsedMs = 125400;
                    profiles->SaveLevelResult();
                    g.GetDialogManagerPointer()->OpenStatistics(1);
                    return true;
                },
                // The tally runs to its end; then the player clicks Continue.
                [](ProgramScript& g) { return g.Text("StatisticsMenu", "idTotalValue") == L"2345"; },
                [](ProgramScript& g) {
                    return g.Text("StatisticsMenu", "idTimeBonusValue") == L"02:05" &&
                           g.Text("StatisticsMenu", "idResValue") == L"40" &&
                           g.ClickControl("StatisticsMenu", "idContinueBtn");
                },
                [](ProgramScript& g) {
                    if (!g.Settled("MapMenu"))
                        return false;
                    g.RequestShutdown();
                    return true;
                },
            };
            if (!game.Init())
                return 1;
            game.RunMainLoop();
            out += game.reached;
            out += game.GetGameScreen() ? " in level" : " level ended";
            out += game.IsCustomCursorsEnabled() ? " game cursor" : " system pointer";
            if (game.stoppedAt >= 0)
                out += " stopped at " + std::to_string(game.stoppedAt);
        }
        testsupport::writeFile(result, out);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    const std::string log = testsupport::readFile(userFolder + "log.txt");
    EXPECT_EQ(testsupport::readFile(result), "01234 level ended system pointer") << log;
    size_t statistics = log.find("Open Statistics dialog");
    size_t map = log.find("Open Map(from_game)");
    EXPECT_NE(statistics, std::string::npos) << log;
    EXPECT_NE(map, std::string::npos) << log;
    EXPECT_LT(statistics, map);
    // profile_ANNA.dat: the version byte, the mode and its padding, the normal table's reserved
    // int, then 28 bytes a level from record 0: level 1's state and score.
    const std::string profile = testsupport::readFile(userFolder + "profile_ANNA.dat");
    ASSERT_EQ(profile.size(), 6517u);
    EXPECT_EQ(programtest::ReadInt(profile, 1 + 4 + 4 + 28), Pine::LevelProgress::kWon);
    EXPECT_EQ(programtest::ReadInt(profile, 1 + 4 + 4 + 28 + 4), 2345);
}

} // namespace
