#pragma once

#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

// The seven best scores of the current play mode, as the highscore table holds them; rows
// without a score stay empty. OK, Enter and Escape close it.
class HighscoresDlg : public NDialog {
  public:
    static constexpr int kRows = 7;

    explicit HighscoresDlg(IGameApp* application);

    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
};

} // namespace Pine
