#pragma once

namespace Pine {

class GameApp;
class Widget;

// Stand-in for the screen-flow manager until the game screens are built: the main menu is a
// plain screen that Escape closes.
class DialogManager {
  public:
    explicit DialogManager(GameApp* application) : application(application) {}
    virtual ~DialogManager();
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    virtual void OpenMainMenu(bool showHighscores = false);
    Widget* GetMainMenu() const { return mainMenu; }

  private:
    GameApp* application;
    Widget* mainMenu = nullptr;
};

} // namespace Pine
