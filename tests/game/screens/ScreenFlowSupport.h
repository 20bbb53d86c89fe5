#pragma once

#include "framework/controls/NControl.h"
#include "framework/dialogs/XmlDialogManager.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/Utils.h"
#include "framework/xml/PineProperties.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/hud/BlackWidget.h"
#include "game/levelscreen/Game.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"
#include "tests/framework/graphics/GLTestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace flowtest {

// The game's application object over the demo data, without its start-up screens: the dialogs
// file, the pictures of the menus and tutorials, the string table and the widget tree, driven
// one 10 ms update at a time. Level starts and ends are recorded.
class FlowApp : public Pine::GameApp {
  public:
    explicit FlowApp(KWindow* openWindow, const std::string& dialogsPath = "res/xml/dialogs.xml") {
        window = openWindow;
        previousHandler =
            Pine::SetFatalErrorHandler([this](const std::string& text) { fatals.push_back(text); });
        imageManager = new Pine::ImageManager();
        fontManager = new Pine::FontManager();
        soundManager = new Pine::SoundManager();
        musicManager = new Pine::MusicManager();
        resourceManager = new Pine::ResourceManager();
        resourceManager->ParseResourcesFile(L"res/xml/resources.xml");
        globalValues->ParseGlobalsFile("res/xml/globals.xml");
        // The groups the program loads behind its loading screen that the screens draw from.
        for (const wchar_t* group :
             {L"INIT", L"MAIN_MENU", L"MAIN_MENU_ONLY", L"MAP_MENU", L"LEVEL_LOAD_MENU", L"INGAME_INTERFACE",
              L"LEVELS_SHARED", L"EP01", L"TUTORIAL", L"COMICS", L"LEVEL01"}) {
            if (!resourceManager->LoadGroup(group))
                error += NarrowString(resourceManager->GetErrorText());
        }
        if (!LoadStringTable())
            error += "no string table";
        settings = new Pine::PineProperties(); // in memory only: tests read what the game stores
        widgetManager = new Pine::WidgetManager(this);
        widgetManager->Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
        xmlDialogManager.reset(new Pine::XmlDialogManager(this, dialogsPath));
        profileManager = new Pine::ProfileManager();
        // A player exists, so the first start's name prompt does not come between the screens.
        profileManager->SelectUser(L"PLAYER");
        dialogManager.reset(new Pine::DialogManager(this));
    }
    ~FlowApp() override {
        Pine::SetFatalErrorHandler(previousHandler);
        ShutdownHook();
        ReleaseManagers();
        window = nullptr; // the test's own
    }

    bool HasFocus() override { return true; }
    void ClearShutdown() { shutdownRequested = false; }
    void StartGame(int levelNumber) override {
        levelEvents.push_back("start " + std::to_string(levelNumber));
        // What the level loading screen loads before the level starts: the demo level stands in
        // for every level number.
        if (!levelData->LoadLevel(1, "01"))
            error += "level01 does not load";
        for (const wchar_t* group : {L"EP01", L"LEVEL01"})
            if (!resourceManager->LoadGroup(group))
                error += NarrowString(resourceManager->GetErrorText());
        GameApp::StartGame(levelNumber);
    }
    void EndGame(bool unloadResources) override {
        if (gameScreen)
            levelEvents.push_back(unloadResources ? "end unload" : "end keep");
        GameApp::EndGame(unloadResources);
    }

    // One pass of the main loop: a 10 ms update, the sub-frame step that moves the tweens by the
    // same 10 ms, and the deferred deletions.
    void Tick() {
        UpdateTick();
        UpdateFraction(1.0f);
        FlushDeferredDeletes();
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            Tick();
    }
    // Long enough for a fade to black and back.
    void Settle() { Ticks(60); }

    Pine::DialogManager& Dialogs() { return *dialogManager; }
    Pine::WidgetManager& Widgets() { return *widgetManager; }
    Pine::Game* Level() { return gameScreen; }
    Pine::NDialog* Named(const std::string& name) {
        return dynamic_cast<Pine::NDialog*>(widgetManager->GetNamedDialog(name));
    }

    // The dialog stack as "name:type" entries, bottom first; the level is "level".
    std::string Stack() {
        std::string out;
        const auto& dialogs = dialogManager->GetDialogStack();
        const auto& types = dialogManager->GetTypeStack();
        for (size_t i = 0; i < dialogs.size(); ++i) {
            if (!out.empty())
                out += " ";
            out += (dialogs[i] ? dialogs[i]->name : std::string("level")) + ":" + std::to_string(types[i]);
        }
        return out;
    }

    // A click in the middle of a control of the named dialog, through the widget manager.
    bool Click(const std::string& dialogName, const std::string& controlId) {
        Pine::NDialog* dialog = Named(dialogName);
        Pine::Widget* control =
            dialog ? Pine::NControl::AsWidget(dialog->FindControl(controlId).get()) : nullptr;
        if (!control)
            return false;
        const int x = control->x + control->width / 2;
        const int y = control->y + control->height / 2;
        widgetManager->MouseMove(x, y);
        widgetManager->MouseDown(x, y, 1);
        widgetManager->MouseUp(x, y, 1);
        Tick();
        return true;
    }
    void Key(int key) {
        widgetManager->KeyDown(key);
        widgetManager->KeyUp(key);
        Tick();
    }

    std::string error;
    std::vector<std::string> fatals;
    std::vector<std::string> levelEvents;

  private:
    Pine::FatalErrorHandler previousHandler;
};

constexpr int kEnter = 7;
constexpr int kEscape = 24;

// The log lines written since the mark, without their time stamps.
class LogReader {
  public:
    explicit LogReader(const std::string& path) : path(path) { Mark(); }
    void Mark() { mark = testsupport::readFile(path).size(); }
    std::vector<std::string> Lines() {
        std::string text = testsupport::readFile(path);
        std::vector<std::string> lines;
        size_t start = mark;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            // "hh:mm:ss: " comes first.
            lines.push_back(line.size() > 10 ? line.substr(10) : line);
            start = end + 1;
        }
        return lines;
    }
    bool Has(const std::string& line) {
        for (const std::string& written : Lines())
            if (written == line)
                return true;
        return false;
    }

  private:
    std::string path;
    size_t mark = 0;
};

// Each case in a child process with its own OpenGL window and application.
class ScreenFlow : public IsolatedGLWindow {
  protected:
    template <typename Body> void Run(Body body) {
        Isolated([&] {
            FlowApp app(window.get());
            ASSERT_EQ(app.error, "");
            LogReader log(logPath);
            body(app, log);
            EXPECT_EQ(app.fatals, std::vector<std::string>());
        });
    }
};

} // namespace flowtest
