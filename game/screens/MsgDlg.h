/*
 * Declares a dialog that shows one text, chosen by id, until it is acknowledged.
 */
#pragma once

#include "game/screens/NDialog.h"

namespace Pine {

class NText;

// A message with one button.
class MsgDlg : public NDialog {
  public:
    MsgDlg(IGameApp* application, const std::string& textId);

    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;

    // Points into the layout's controls; null if the text control was not found.
    NText* header = nullptr;
};

} // namespace Pine
