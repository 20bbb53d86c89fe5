#pragma once

#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

class ButtonWidget;
class IGameApp;

// Explains the valleys the first time a player sees them in a play mode. While it is open the
// valley field stands still; Continue, Enter and Escape close it.
class ValleyTutorialDlg : public NDialog {
  public:
    explicit ValleyTutorialDlg(IGameApp* application);

    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;

  private:
    void Close();
};

} // namespace Pine
