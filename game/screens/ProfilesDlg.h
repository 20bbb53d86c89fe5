#pragma once

#include "framework/controls/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

// Stand-in for the players dialog until it is built: oK, Enter and Escape close it.
class ProfilesDlg : public NDialog {
  public:
    explicit ProfilesDlg(GameApp* application) : NDialog(application, "ProfilesMenu", nullptr) {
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
