#pragma once

#include "game/screens/NDialog.h"

namespace Pine {

// The pause menu of a level: continue, replay, options, back to the map, exit.
class GameMenuDlg : public NDialog {
  public:
    explicit GameMenuDlg(IGameApp* application);

    void ButtonDepress(ButtonWidget* button) override;
    void KeyDown(int key) override;
    // Typed characters feed the cheat key ring.
    void KeyChar(wchar_t character) override;
};

} // namespace Pine
