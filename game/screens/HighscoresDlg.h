#pragma once

#include "framework/controls/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

// Stand-in for the highscores until it is built: oK, Enter and Escape close it.
class HighscoresDlg : public NDialog {
  public:
    explicit HighscoresDlg(GameApp* application) : NDialog(application, "HighscoresMenu", nullptr) {
        LoadLayout();
    }

    void ButtonDepress(ButtonWidget* button) override {
        NDialog::ButtonDepress(button);
        if (button->name == "idOkBtn")
            CloseAndGoBack();
    }
    void OnCommand(NControl*, const std::string& command, const std::string&) override {
        if (command == "keycode")
            CloseAndGoBack();
    }
};

} // namespace Pine
