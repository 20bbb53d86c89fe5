#pragma once

#include "framework/controls/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

// Stand-in for the comics player until it is built: skip, Next and Escape go to the map.
class ComicsDlg : public NDialog {
  public:
    ComicsDlg(GameApp* application, const std::string& comicsName)
        : NDialog(application, "ComicsMenu", nullptr), comicsName(comicsName) {
        LoadLayout();
    }

    void ButtonDepress(ButtonWidget* button) override {
        NDialog::ButtonDepress(button);
        if (button->name == "idSkipBtn" || button->name == "idNextBtn")
            application->GetDialogManagerPointer()->OpenMap(false);
    }
    void OnCommand(NControl*, const std::string& command, const std::string& parameter) override {
        if (command == "keycode" && parameter == "escape")
            application->GetDialogManagerPointer()->OpenMap(false);
    }

    std::string comicsName;
};

} // namespace Pine
