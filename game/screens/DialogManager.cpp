#include "game/screens/DialogManager.h"

#include "engine/system/KMiscTools.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace Pine {

namespace {

constexpr int kKeyEscape = 24;

// KELVARA_TEST_CLOSE_AT_MAIN_MENU=1 (tests only) closes the program as a termination signal
// would, a few frames after the main menu first showed.
bool closeAtMainMenu() {
    const char* value = getenv("KELVARA_TEST_CLOSE_AT_MAIN_MENU");
    return value && strcmp(value, "1") == 0;
}

class MainMenuPlaceholder : public Widget {
  public:
    explicit MainMenuPlaceholder(GameApp* application) : application(application) { wantsFocus = true; }

    void Update() override {
        Widget::Update();
        MarkDirty();
        if (++ticks == 10 && closeAtMainMenu())
            raise(SIGTERM);
    }
    void Draw(Graphics* g) override {
        g->SetColor(Color(30, 90, 40));
        g->FillRect(0, 0, width, height);
        g->SetColor(Color(200, 170, 90));
        for (int i = 0; i < 4; ++i)
            g->FillRect(width / 2 - 150, height / 3 + i * 70, 300, 50);
    }
    void KeyDown(int key) override {
        Widget::KeyDown(key);
        if (key == kKeyEscape)
            application->RequestShutdown();
    }

  private:
    GameApp* application;
    int ticks = 0;
};

} // namespace

DialogManager::~DialogManager() {
    if (mainMenu) {
        if (WidgetManager* widgets = application->GetWidgetManager())
            widgets->RemoveWidget(mainMenu);
        delete mainMenu;
    }
}

void DialogManager::OpenMainMenu(bool) {
    if (mainMenu)
        return;
    mainMenu = new MainMenuPlaceholder(application);
    mainMenu->Resize(0, 0, application->GetScreenWidth(), application->GetScreenHeight());
    if (WidgetManager* widgets = application->GetWidgetManager()) {
        widgets->AddWidget(mainMenu);
        widgets->SetFocus(mainMenu);
    }
    KMiscTools::logMessage("Main menu opened");
}

} // namespace Pine
