#pragma once

#include "framework/controls/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

// Stand-in for the options dialog until it is built: oK, Cancel, Enter and Escape close it; nothing is
// applied.
class OptionsDlg : public NDialog {
  public:
    explicit OptionsDlg(GameApp* application) : NDialog(application, "OptionsDlg", nullptr) { LoadLayout(); }

    void ButtonDepress(ButtonWidget* button) override {
        NDialog::ButtonDepress(button);
        if (button->name == "idOk" || button->name == "idCancel")
            CloseAndGoBack();
        else if (button->name == "idHighscores")
            application->GetDialogManagerPointer()->OpenHighscores();
    }
    void OnCommand(NControl*, const std::string& command, const std::string&) override {
        if (command == "keycode")
            CloseAndGoBack();
    }
};

} // namespace Pine
