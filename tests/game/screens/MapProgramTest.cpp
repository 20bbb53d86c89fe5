#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/board/Game.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/screens/Dot.h"
#include "game/screens/LoadLevelDlg.h"
#include "game/screens/MapDlg.h"
#include "game/screens/NMapField.h"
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

// The real program on an off-screen window; after every update a script looks at the screens
// and acts with the player's hand, through the window's input queue.
class MapScript : public Pine::GameApp {
  public:
    using Step = std::function<bool(MapScript&)>;

    bool Init() override {
        const bool ready = GameApp::Init();
        // Paced by the clock, every update comes after the input that the script sent.
        SetWaitForVSync(false);
        return ready;
    }

    void UpdateTick() override {
        GameApp::UpdateTick();
        ++ticks;
        if (next < steps.size() && steps[next](*this)) {
            reached += std::to_string(next);
            ++next;
        }
        if (ticks > kTickLimit && !IsShutdownRequested())
            RequestShutdown();
    }

    Pine::NDialog* Named(const std::string& name) {
        return dynamic_cast<Pine::NDialog*>(widgetManager->GetNamedDialog(name));
    }
    bool Settled(const std::string& name) {
        Pine::NDialog* shown = Named(name);
        return shown && shown->visible && widgetManager->fadeLevel == 0.0f && !dialogManager->IsFading();
    }
    // Presses of the left button at a point: a second press within the double-click time
    // counts two clicks.
    static void Press(int x, int y, int clicks) {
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
            event.button.clicks = uint8_t(clicks);
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
        }
    }
    static void Key(SDL_Keycode key, SDL_Scancode scancode) {
        for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = key;
            event.key.keysym.scancode = scancode;
            SDL_PushEvent(&event);
        }
    }
    bool ClickControl(const std::string& dialog, const std::string& id) {
        Pine::NDialog* owner = Named(dialog);
        Pine::Widget* control = owner ? Pine::NControl::AsWidget(owner->FindControl(id).get()) : nullptr;
        if (!control)
            return false;
        Press(control->x + control->width / 2, control->y + control->height / 2, 1);
        return true;
    }

    static constexpr int kTickLimit = 6000;
    int ticks = 0;
    std::vector<Step> steps;
    size_t next = 0;
    std::string reached;
};

// A player who has seen the opening comics starts from the main menu, picks the first level on
// the map with a double click, waits on the loading screen until it asks for a click, and starts
// the first level with a click on its overlay; leaving it for the map through the game menu lets
// its resources go.
TEST(MapProgram, FromTheMainMenuOverTheMapAndTheLoadingScreenIntoTheFirstLevel) {
    testsupport::TempDir home;
    const std::string result = home.file("result");
    const std::string userFolder = home.path() + "/data/Kelvara/";
    auto child = testsupport::runInChild([&] {
        std::filesystem::create_directories(userFolder);
        std::filesystem::create_directories(home.path() + "/run");
        setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home.path() + "/run").c_str(), 1);
        testsupport::writeFile(userFolder + "settings.xml",
                               "<Properties><String id=\"UserName\">ANNA</String></Properties>");
        std::string out;
        {
            MapScript game;
            int readyAt = 0;
            int levelTicks = 0;
            game.steps = {
                [](MapScript& g) {
                    if (!g.IsLoaded() || !g.Settled("MainMenu"))
                        return false;
                    g.GetProfileManager()->GetLevelTable().openingComicsShown = 1;
                    g.GetProfileManager()->SaveProfile();
                    return g.ClickControl("MainMenu", "idStartGame");
                },
                [](MapScript& g) {
                    if (!g.Settled("MapMenu"))
                        return false;
                    auto* map = dynamic_cast<Pine::MapDlg*>(g.Named("MapMenu"));
                    Pine::NMapField::DotPtr dot = map->GetMapField()->GetDot(0);
                    if (!dot || !dot->visible)
                        return false;
                    MapScript::Press(dot->centreX, dot->centreY, 1);
                    MapScript::Press(dot->centreX, dot->centreY, 2);
                    return true;
                },
                // Clicks before the bar is full do nothing.
                [&](MapScript& g) {
                    if (!g.Settled("LoadLevelMenu"))
                        return false;
                    MapScript::Press(500, 400, 1);
                    return true;
                },
                [&](MapScript& g) {
                    auto* loading = dynamic_cast<Pine::LoadLevelDlg*>(g.Named("LoadLevelMenu"));
                    if (g.GetGameScreen() || !loading || !loading->IsReady())
                        return false;
                    readyAt = g.ticks;
                    MapScript::Press(500, 400, 1);
                    MapScript::Press(500, 400, 1);
                    return true;
                },
                // The first level is on the screen, played, its resources loaded.
                [&](MapScript& g) {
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
                [&](MapScript&) {
                    if (++levelTicks < 150)
                        return false;
                    MapScript::Press(500, 400, 1);
                    return true;
                },
                [&](MapScript& g) {
                    Pine::Game* level = g.GetGameScreen();
                    const bool running = level && level->GetLevel() == 1 && !level->IsPaused() &&
                                         level->GetBoard() && level->GetBoard()->IsRunning();
                    if (!running && ++levelTicks < 450)
                        return false;
                    out += running ? " running" : " never running";
                    MapScript::Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
                    return true;
                },
                [](MapScript& g) {
                    return g.Settled("GameMenu") && g.ClickControl("GameMenu", "idBackToMapBtn");
                },
                // Back on the map the level is over and its resources are let go.
                [&](MapScript& g) {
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
    size_t at = 0;
    for (const char* line :
         {"Open Map", "Open loading level dialog (level=1)", "Loading level resources", "Loading complete"}) {
        const size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << log;
        if (found == std::string::npos)
            break;
        at = found;
    }
    const size_t first = log.find("Open loading level dialog");
    EXPECT_EQ(log.find("Open loading level dialog", first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("Loading complete", log.find("Loading complete") + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("StartLevel : WARNING"), std::string::npos) << log;
}

} // namespace
