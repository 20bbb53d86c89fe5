#pragma once

#include "game/screens/NDialog.h"

namespace Pine {

class NText;

// Asks whether to switch between the normal and the relax play mode.
class ChangeModeDlg : public NDialog {
  public:
    ChangeModeDlg(IGameApp* application, IDialogResult* listener, const std::string& tag);

    void ButtonDepress(ButtonWidget* button) override;

    NText* header = nullptr;
    std::string tag;
};

} // namespace Pine
