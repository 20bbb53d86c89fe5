#pragma once

#include "game/screens/NDialog.h"

namespace Pine {

class NText;

// A question answered yes or no; the answer goes to the listener with the tag.
class YesNoDlg : public NDialog {
  public:
    YesNoDlg(IGameApp* application, IDialogResult* listener, const std::string& tag,
             const std::string& textId);

    void ButtonDepress(ButtonWidget* button) override;

    NText* header = nullptr;
    std::string tag;
};

} // namespace Pine
