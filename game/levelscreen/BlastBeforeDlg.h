#pragma once

#include "game/screens/NDialog.h"

namespace Pine {

// The minigame notice over the level loading screen; while it is open the loading screen waits.
class BlastBeforeDlg : public NDialog {
  public:
    explicit BlastBeforeDlg(IGameApp* application);

    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;

    std::string tag;

  private:
    void Close();
};

} // namespace Pine
