#pragma once

#include "game/screens/NDialog.h"

namespace Pine {

// The notice that the level time is over: replay the level or go back to the map.
class TimeOutDlg : public NDialog {
  public:
    explicit TimeOutDlg(IGameApp* application);

    void ButtonDepress(ButtonWidget* button) override;
};

} // namespace Pine
