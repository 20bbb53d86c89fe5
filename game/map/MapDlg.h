#pragma once

#include "game/screens/NDialog.h"

namespace Pine {

class NButton;
class NMapField;

// The episode map screen: the map field with the player's levels, Play for the selected level,
// the valleys once a level has been finished as expert, and Back to the main menu.
class MapDlg : public NDialog {
  public:
    explicit MapDlg(IGameApp* application);

    void OnActivate() override;
    void OnActivated() override;
    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
    void KeyChar(wchar_t character) override;

    NMapField* GetMapField() const { return mapField; }

  private:
    // Opens the level loading screen for the level of that dot index.
    void OpenLevel(int index);

    NMapField* mapField = nullptr; // held by the control list
    NButton* valleysButton = nullptr;
    NButton* backButton = nullptr;
};

} // namespace Pine
