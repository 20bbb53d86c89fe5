#pragma once

#include "game/profiles/IDialogResult.h"
#include "game/screens/NDialog.h"

namespace Pine {

class NMainField;

// The main menu: greets the current player, starts the game (through the comics that are due,
// else the episode map) and opens the players, options, mode-change and exit dialogs. Its
// backdrop is the main field, made each time the menu is activated.
class MainMenuDlg : public NDialog, public IDialogResult {
  public:
    MainMenuDlg(IGameApp* application, bool showHighscores);
    ~MainMenuDlg() override;

    void OnActivate() override;
    void OnDeactivate() override;
    // The greeting for the current player, shown on the main field.
    void UpdateGreeting();
    // The comics that are due, else the map.
    void StartGame();

    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
    void OnSignal(std::string generatorName, std::string signalName) override;
    void OnDialogResult(NDialog* sender, std::string tag, std::string result) override;

    NMainField* GetMainField() const { return mainField; }
    bool GetShowHighscores() const { return showHighscores; }

  private:
    NMainField* mainField = nullptr;
    bool showHighscores;
};

} // namespace Pine
