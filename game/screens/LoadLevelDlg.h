#pragma once

#include "framework/controls/ButtonWidget.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

// Stand-in for the level loading screen until it is built: enter or Escape starts the level.
class LoadLevelDlg : public NDialog {
  public:
    LoadLevelDlg(GameApp* application, int level)
        : NDialog(application, "LoadLevelMenu", nullptr), level(level) {
        LoadLayout();
    }

    void OnCommand(NControl*, const std::string& command, const std::string&) override {
        if (command == "keycode")
            application->GetDialogManagerPointer()->StartLevel(level);
    }

    int level;
};

} // namespace Pine
