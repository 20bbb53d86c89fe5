#pragma once

#include "game/screens/NDialog.h"

namespace Pine {

// Stand-in for the main menu until it is built: the menu's buttons lead to the map, the options
// and the exit prompt; Escape asks to quit as well.
class MainMenuDlg : public NDialog {
  public:
    MainMenuDlg(GameApp* application, bool showHighscores);

    void OnActivate() override;
    void OnActivated() override;
    void Update() override;
    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
    // Shows the current player's name; the stand-in has no greeting.
    virtual void UpdateGreeting() {}

    bool showHighscores;
};

} // namespace Pine
