#pragma once

#include "framework/controls/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

// Stand-in for the level statistics until it is built: continue, Enter and Escape close it and go to the map.
class StatisticsDlg : public NDialog {
  public:
    StatisticsDlg(GameApp* application, int level)
        : NDialog(application, "StatisticsMenu", nullptr), level(level) {
        LoadLayout();
    }

    void ButtonDepress(ButtonWidget* button) override {
        NDialog::ButtonDepress(button);
        if (button->name == "idContinueBtn")
            Continue();
    }
    void OnCommand(NControl*, const std::string& command, const std::string&) override {
        if (command == "keycode")
            Continue();
    }

    int level;

  private:
    void Continue() {
        if (closed)
            return;
        CloseOnly();
        application->GetDialogManagerPointer()->OpenMap(false);
    }
};

} // namespace Pine
