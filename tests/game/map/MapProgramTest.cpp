#include "framework/resources/ResourceManager.h"
#include "game/levelscreen/Game.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/map/Dot.h"
#include "game/map/LoadLevelDlg.h"
#include "game/map/MapDlg.h"
#include "game/map/NMapField.h"
#include "tests/game/screens/ProgramScript.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using programtest::ProgramScript;

// A player who has seen the opening comics starts from the main menu, picks the first level on
// the map with a double click, waits on the loading screen until it asks for a click, and starts
// the first level with a click on its overlay; leaving it for the map through the game menu lets
// its resources go.
TEST(MapProgram, FromTheMainMenuOverTheMapAndTheLoadingScreenIntoTheFirstLevel) {
    testsupport::TempDir home;
    const std::string result = home.file("result");
    const std::string userFolder = home.path() + "/data/Kelvara/";
    auto child = testsupport::runInChild([&] {
        programtest::MoveHomeTo(home);
        programtest::KnownPlayer(userFolder, "ANNA", false);
        std::string out;
        {
            ProgramScript game;
            game.tickLimit = 6000;
            int readyAt = 0;
            int levelTicks = 0;
            game.steps = {
                [](ProgramScript& g) {
                    if (!g.IsLoaded() || !g.Settled("MainMenu"))
                        return false;
                    g.GetProfileManager()->GetLevelTable().openingComicsShown = 1;
                    g.GetProfileManager()->SaveProfile();
                    return g.ClickControl("MainMenu", "idStartGame");
                },
                [](ProgramScript& g) {
                    if (!g.Settled("MapMenu"))
                        return false;
                    auto* map = dynamic_cast<Pine::MapDlg*>(g.Named("MapMenu"));
                    Pine::NMapField::DotPtr dot = map->GetMapField()->GetDot(0);
                    if (!dot || !dot->visible)
                        return false;
                    ProgramScript::Press(dot->centreX, dot->centreY, 1);
                    ProgramScript::Press(dot->centreX, dot->centreY, 2);
                    return true;
                },
                // Clicks before the bar is full do nothing.
                [&](ProgramScript& g) {
                    if (!g.Settled("LoadLevelMenu"))
                        return false;
                    ProgramScript::Press(500, 400, 1);
                    return true;
                },
                [&](ProgramScript& g) {
                    auto* loading = dynamic_cast<Pine::LoadLevelDlg*>(g.Named("LoadLevelMenu"));
                    if (g.GetGameScreen() || !loading || !loading->IsReady())
                        return false;
                    readyAt = g.ticks;
                    ProgramScript::Press(500, 400, 1);
                    ProgramScript::Press(500, 400, 1);
                    return true;
                },
                // The first level is on the screen, played, its resources loaded.
                [&](ProgramScript& g) {
                    Pine::Game* level = g.GetGameScreen();
                    if (!level || g.GetDialogManagerPointer()->IsFading() || level->GetLevel() != 1)
                        return false;
                    out += " level 1 " + g.GetLevelData()->GetResSection();
                    out += g.GetResourceManager()->IsGroupLoaded(L"LEVEL01") ? " loaded" : " not loaded";
                    if (level->IsPaused() || !level->GetBoard() || !level->GetBoard()->visible)
                        out += " but not shown";
                    return true;
                },
                // Once the bar has slid in, the player's click on the overlay starts the level.
                [&](ProgramScript&) {
                    if (++levelTicks < 150)
                        return false;
                    ProgramScript::Press(500, 400, 1);
                    return true;
                },
                [&](ProgramScript& g) {
                    Pine::Game* level = g.GetGameScreen();
                    const bool running = level && level->GetLevel() == 1 && !level->IsPaused() &&
                                         level->GetBoard() && level->GetBoard()->IsRunning();
                    if (!running && ++levelTicks < 450)
                        return false;
                    out += running ? " running" : " never running";
                    ProgramScript::Key("Escape");
                    return true;
                },
                [](ProgramScript& g) {
                    return g.Settled("GameMenu") && g.ClickControl("GameMenu", "idBackToMapBtn");
                },
                // Back on the map the level is over and its resources are let go.
                [&](ProgramScript& g) {
                    if (!g.Settled("MapMenu"))
                        return false;
                    out += "; map, level " +
                           std::to_string(g.GetGameScreen() ? g.GetGameScreen()->GetLevel() : -1);
                    out += g.GetResourceManager()->IsGroupLoaded(L"LEVEL01") ? " LEVEL01 kept"
                                                                             : " LEVEL01 unloaded";
                    g.RequestShutdown();
                    return true;
                },
            };
            if (!game.Init())
                return 1;
            game.RunMainLoop();
            out = game.reached + out + (readyAt > 0 ? " ready" : " never ready");
        }
        testsupport::writeFile(result, out);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    const std::string log = testsupport::readFile(userFolder + "log.txt");
    EXPECT_EQ(testsupport::readFile(result),
              "012345678 level 1 LEVEL01 loaded running; map, level -1 LEVEL01 unloaded ready")
        << log;
    // In this order, and the level is opened and loaded once.
    EXPECT_EQ(programtest::MissingInOrder(log, {"Open Map", "Open loading level dialog (level=1)",
                                                "Loading level resources", "Loading complete"}),
              "")
        << log;
    const size_t first = log.find("Open loading level dialog");
    EXPECT_EQ(log.find("Open loading level dialog", first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("Loading complete", log.find("Loading complete") + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("StartLevel : WARNING"), std::string::npos) << log;
}

} // namespace
