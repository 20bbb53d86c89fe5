#include "framework/controls/NText.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/board/Game.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"
#include "tests/support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The game as the program runs it, on an off-screen window, with a script that looks at it after
// every update and acts as the rest of the game would, or clicks as a player's hand would.
class ScriptedGame : public Pine::GameApp {
  public:
    using Step = std::function<bool(ScriptedGame&)>;

    void UpdateTick() override {
        GameApp::UpdateTick();
        ++ticks;
        if (next < steps.size() && steps[next](*this)) {
            reached.push_back(int(next));
            ++next;
        }
        if (ticks > kTickLimit && !IsShutdownRequested()) {
            stoppedAt = int(next);
            RequestShutdown();
        }
    }

    Pine::NDialog* Named(const std::string& name) {
        return dynamic_cast<Pine::NDialog*>(widgetManager->GetNamedDialog(name));
    }
    bool Settled(const std::string& name) {
        Pine::NDialog* shown = Named(name);
        return shown && shown->visible && widgetManager->fadeLevel == 0.0f && !dialogManager->IsFading();
    }
    std::wstring Text(const std::string& dialog, const std::string& id) {
        Pine::NDialog* owner = Named(dialog);
        auto* text = owner ? dynamic_cast<Pine::NText*>(owner->FindControl(id).get()) : nullptr;
        return text ? text->GetText() : L"?";
    }
    // A left click in the middle of a control, through the window's input queue.
    bool ClickControl(const std::string& dialog, const std::string& id) {
        Pine::NDialog* owner = Named(dialog);
        Pine::Widget* control = owner ? Pine::NControl::AsWidget(owner->FindControl(id).get()) : nullptr;
        if (!control)
            return false;
        const int x = control->x + control->width / 2;
        const int y = control->y + control->height / 2;
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        SDL_PushEvent(&motion);
        for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
        }
        return true;
    }

    static constexpr int kTickLimit = 6000;
    int ticks = 0;
    std::vector<Step> steps;
    size_t next = 0;
    std::vector<int> reached;
    int stoppedAt = -1;
};

int32_t ReadInt(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
    return int32_t(value);
}

// A player who has won the first level before goes through the program's screens to that level,
// wins it again with a better score, as the level's end records it, sees the statistics and
// goes on to the map; the better score is in the player's file.
TEST(LevelEndProgram, AWonLevelShowsItsStatisticsThenTheMapAndKeepsTheScore) {
    testsupport::TempDir home;
    const std::string result = home.file("result");
    const std::string userFolder = home.path() + "/data/Kelvara/";
    auto child = testsupport::runInChild([&] {
        std::filesystem::create_directories(userFolder);
        std::filesystem::create_directories(home.path() + "/run");
        setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home.path() + "/run").c_str(), 1);
        // A known player, so no name is asked for, who chose the system's pointer in the options.
        testsupport::writeFile(userFolder + "settings.xml",
                               "<Properties><String id=\"UserName\">ANNA</String>"
                               "<Boolean id=\"CustomCursors\">false</Boolean></Properties>");
        std::string out;
        {
            ScriptedGame game;
            game.steps = {
                // The main menu, after the logos and the loading screen: level 1 was won before,
                // and the map has seen it.
                [](ScriptedGame& g) {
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
                [](ScriptedGame& g) {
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
                [](ScriptedGame& g) { return g.Text("StatisticsMenu", "idTotalValue") == L"2345"; },
                [](ScriptedGame& g) {
                    return g.Text("StatisticsMenu", "idTimeBonusValue") == L"02:05" &&
                           g.Text("StatisticsMenu", "idResValue") == L"40" &&
                           g.ClickControl("StatisticsMenu", "idContinueBtn");
                },
                [](ScriptedGame& g) {
                    if (!g.Settled("MapMenu"))
                        return false;
                    g.RequestShutdown();
                    return true;
                },
            };
            if (!game.Init())
                return 1;
            game.RunMainLoop();
            for (int step : game.reached)
                out += std::to_string(step);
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
    EXPECT_EQ(ReadInt(profile, 1 + 4 + 4 + 28), Pine::LevelProgress::kWon);
    EXPECT_EQ(ReadInt(profile, 1 + 4 + 4 + 28 + 4), 2345);
}

} // namespace
