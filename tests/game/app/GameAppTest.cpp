/*
 * Runs the game's start-up, main loop and shutdown for real, each time in a child process with
 * folders of its own. The child points the data folders into a temporary directory, lets the test
 * game run and collects short words about what it saw in a string. That string goes to a result
 * file once the game object is gone, and the parent compares it and then looks into the log and
 * the settings the run left behind. The test game steers the run from two hooks: one swaps in the
 * scripted resources before the normal set-up, the other asks for shutdown when the main menu is
 * up.
 */
#include "engine/system/KMiscTools.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/levelscreen/Game.h"
#include "game/screens/DialogManager.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

// The demo data's resources, except that one group of the loader fails.
class ScriptedResources : public Pine::ResourceManager {
  public:
    bool LoadGroup(const std::wstring& group) override {
        // Forgets the group of an earlier StartLoadGroup, so that its name can no longer make
        // LoadNextResource fail.
        current.clear();
        return ResourceManager::LoadGroup(group);
    }
    void StartLoadGroup(const std::wstring& group) override {
        current = group;
        ResourceManager::StartLoadGroup(group);
    }
    bool LoadNextResource() override {
        // An empty failing group switches the script off: current is either empty, which the first
        // test rejects, or a real name, which differs from "".
        if (!current.empty() && current == failingGroup) {
            Fail(L"Cannot load image res/images/missing.png");
            return false;
        }
        return ResourceManager::LoadNextResource();
    }
    std::wstring failingGroup;
    std::wstring current;
};

// Both ids start as the id of no thread. Since the test sets g_mainThread before the game exists,
// a run that shows no box leaves the two different and reports "other", not "main".
std::thread::id g_boxThread;
std::thread::id g_mainThread;

// The game on an off-screen window, with scripted resources; message boxes record the thread
// that shows them.
class TestGame : public Pine::GameApp {
  public:
    explicit TestGame(const std::wstring& failingGroup) : failingGroup(failingGroup) {}
    void InitHook() override {
        auto* resources = new ScriptedResources();
        resources->failingGroup = failingGroup;
        // The manager already in place is owned here and must go before its pointer is
        // overwritten. The swap comes before GameApp::InitHook, so whatever that hook loads
        // already goes through the script.
        delete resourceManager;
        resourceManager = resources;
        KMiscTools::setCurrentWindow(window);
        KMiscToolsWindowHooks hooks;
        hooks.suspendFullScreen = [](KWindow*) { g_boxThread = std::this_thread::get_id(); };
        KMiscTools::setWindowHooks(hooks);
        GameApp::InitHook();
    }
    void UpdateTick() override {
        GameApp::UpdateTick();
        // The dialog manager can still be empty in early ticks, and using an empty pointer throws,
        // hence the get() test before GetMainMenu. sawMenu keeps the progress of the first tick
        // with a menu and requests the shutdown once.
        if (loaded && dialogManager.get() && dialogManager->GetMainMenu() && !sawMenu) {
            sawMenu = true;
            progressAtMenu = GetLoadingProgress();
            RequestShutdown();
        }
    }
    std::wstring failingGroup;
    bool sawMenu = false;
    float progressAtMenu = 0;
};

void useFolders(const testsupport::TempDir& home) {
    mkdir((home.path() + "/data").c_str(), 0700);
    mkdir((home.path() + "/run").c_str(), 0700);
    // The last argument replaces a value inherited from the real session. Call this inside the
    // child and before the game is made: the parent's environment stays as it was, and the game's
    // files land under home.
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home.path() + "/run").c_str(), 1);
}

// Logo, loading screen with the loader, then the main menu; the settings are written at the end.
TEST(GameApp, StartsThroughLogoAndLoadingToTheMainMenu) {
    testsupport::TempDir home;
    std::string result = home.file("result");
    auto child = testsupport::runInChild([&] {
        useFolders(home);
        g_mainThread = std::this_thread::get_id();
        std::string out;
        {
            TestGame game(L"");
            if (!game.Init())
                return 1;
            out += game.GetLogoScreen() ? "logo " : "- ";
            out += game.IsFirstStart() ? "first " : "known ";
            game.RunMainLoop();
            out += game.sawMenu ? "menu " : "- ";
            // Compared exactly: progress must have reached 1 by the time the menu is first seen,
            // not merely come close.
            out += game.progressAtMenu == 1.0f ? "full " : "- ";
            out += game.IsLoaded() ? "loaded " : "- ";
            out += game.GetLoadingScreen() || game.GetLogoScreen() ? "screens" : "gone";
        }
        // Written after the block has destroyed the game, so a crash during its teardown leaves no
        // result to match.
        testsupport::writeFile(result, out);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    std::string log = testsupport::readFile(home.path() + "/data/Kelvara/log.txt");
    EXPECT_EQ(testsupport::readFile(result), "logo first menu full loaded gone") << log;
    // A missing loading line makes find return npos, the largest value, which fails this
    // comparison too.
    EXPECT_LT(log.find("Starting loading screen"), log.find("Open MainMenu"));
    EXPECT_NE(testsupport::readFile(home.path() + "/data/Kelvara/settings.xml").find("WaitForVSync"),
              std::string::npos);
}

// A failing group ends the run: its error box comes up on the main thread, and the normal
// shutdown still writes the settings.
TEST(GameApp, AFailingGroupEndsTheRunWithItsErrorShownOnTheMainThread) {
    testsupport::TempDir home;
    std::string result = home.file("result");
    auto child = testsupport::runInChild([&] {
        useFolders(home);
        g_mainThread = std::this_thread::get_id();
        std::string out;
        {
            TestGame game(L"EP01");
            if (!game.Init())
                return 1;
            // Nothing in TestGame requests a shutdown here, as the menu never opens; the loop
            // returns because the loading failed.
            game.RunMainLoop();
            out += game.IsLoadingFailed() ? "failed " : "- ";
            out += game.sawMenu ? "menu " : "- ";
            out += g_boxThread == g_mainThread ? "main" : "other";
        }
        testsupport::writeFile(result, out);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // The middle "-" stands for the menu that was not seen.
    EXPECT_EQ(testsupport::readFile(result), "failed - main");
    std::string log = testsupport::readFile(home.path() + "/data/Kelvara/log.txt");
    EXPECT_NE(log.find("Cannot load image res/images/missing.png"), std::string::npos) << log;
    EXPECT_NE(testsupport::readFile(home.path() + "/data/Kelvara/settings.xml").find("MusicVolume"),
              std::string::npos);
}

// The saved player is selected at start; ending a game before any level changes nothing. (A
// level needs the level's data and pictures, which these scripted resources do not load: the
// level screen's reuse is tested with the board, in tests/game/board.)
TEST(GameApp, SavedPlayerAndLevelScreen) {
    testsupport::TempDir home;
    std::string result = home.file("result");
    auto child = testsupport::runInChild([&] {
        useFolders(home);
        // useFolders makes only data and run, so the game's own folder has to exist before the
        // settings can be placed in it.
        mkdir((home.path() + "/data/Kelvara").c_str(), 0700);
        // The file starts with the UTF-8 byte order mark. The stored UserName is what turns
        // "first" of the start-up test into "known" here.
        testsupport::writeFile(home.path() + "/data/Kelvara/settings.xml",
                               "\xEF\xBB\xBF<Properties><String id=\"UserName\">Ann</String></Properties>");
        std::string out;
        {
            TestGame game(L"");
            if (!game.Init())
                return 1;
            out += game.IsFirstStart() ? "first " : "known ";
            game.EndGame(true); // no level screen yet: nothing happens
            out += game.IsInLevel() || game.GetGameScreen() ? "in" : "out";
            // Requested before the loop starts, so the run goes straight to its normal end without
            // waiting for the menu.
            game.RequestShutdown();
            game.RunMainLoop();
        }
        testsupport::writeFile(result, out);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(testsupport::readFile(result), "known out");
    EXPECT_NE(testsupport::readFile(home.path() + "/data/Kelvara/settings.xml").find(">Ann<"),
              std::string::npos);
}

} // namespace
