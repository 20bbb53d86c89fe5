#pragma once

#include "framework/controls/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

// Stand-in for the valley tutorial until it is built: the valley field stands still while it is open;
// Continue, Enter and Escape close it.
class ValleyTutorialDlg : public NDialog {
  public:
    explicit ValleyTutorialDlg(GameApp* application) : NDialog(application, "ValleyTutorialMenu", nullptr) {
        LoadLayout();
        application->GetDialogManagerPointer()->valleyTutorialFlag = true;
    }

    void ButtonDepress(ButtonWidget* button) override {
        NDialog::ButtonDepress(button);
        if (button->name == "idContinueBtn")
            Close();
    }
    void OnCommand(NControl*, const std::string& command, const std::string&) override {
        if (command == "keycode")
            Close();
    }

  private:
    void Close() {
        application->GetDialogManagerPointer()->valleyTutorialFlag = false;
        CloseAndGoBack();
    }
};

} // namespace Pine
