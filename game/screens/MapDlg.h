#pragma once

#include "framework/controls/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"

namespace Pine {

// Stand-in for the episode map until it is built: back goes to the main menu, Start to the first level,
// Valleys to the valleys.
class MapDlg : public NDialog {
  public:
    explicit MapDlg(GameApp* application) : NDialog(application, "MapMenu", nullptr) { LoadLayout(); }

    void ButtonDepress(ButtonWidget* button) override {
        NDialog::ButtonDepress(button);
        ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
        if (button->name == "idBack")
            dialogs->OpenMainMenu(false);
        else if (button->name == "idStartGame")
            dialogs->OpenLoadLevel(1);
        else if (button->name == "idValleys")
            dialogs->OpenValleys(0, false);
    }
};

} // namespace Pine
