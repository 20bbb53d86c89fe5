#pragma once

#include "game/screens/NDialog.h"

namespace Pine {

// Asks whether to quit the game.
class ExitDlg : public NDialog {
  public:
    explicit ExitDlg(IGameApp* application);

    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
};

} // namespace Pine
