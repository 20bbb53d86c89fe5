#pragma once

#include "framework/controls/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"

namespace Pine {

// Stand-in for the valleys screen until it is built: back and Next go to the map.
class ValleysDlg : public NDialog {
  public:
    ValleysDlg(GameApp* application, int source, bool flag)
        : NDialog(application, "ValleysMenu", nullptr), source(source), flag(flag) {
        LoadLayout();
    }

    void ButtonDepress(ButtonWidget* button) override {
        NDialog::ButtonDepress(button);
        if (button->name == "idBack" || button->name == "idNext")
            application->GetDialogManagerPointer()->OpenMap(false);
    }

    int source;
    bool flag;
};

} // namespace Pine
