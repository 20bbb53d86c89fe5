#pragma once

#include "game/profiles/IDialogResult.h"
#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

class NButton;
class NList;

// The players of users.dat: pick one, add, rename or remove. At most eight; closing the dialog
// makes the selected player the current one, and removing the last one asks for a new one.
class ProfilesDlg : public NDialog, public IDialogResult {
  public:
    static constexpr int kMaxPlayers = 8;

    explicit ProfilesDlg(IGameApp* application);

    void LoadList();
    void SelectName(const std::wstring& name);
    void SaveList();
    void RenameSelected(const std::wstring& newName);
    void RemoveSelected();
    void OnOk();

    void ButtonDepress(ButtonWidget* button) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
    void OnDialogResult(NDialog* sender, std::string tag, std::string result) override;
    void SetVisible(bool isVisible) override;
    void Update() override;

    NList* GetList() const { return list; }
    NButton* GetNewButton() const { return newButton; }

  private:
    // "New" only while there is room for another player.
    void ShowNewButton();

    NList* list = nullptr;
    NButton* newButton = nullptr;
    // Set when the last player has been removed: the name prompt opens once the question that
    // removed it has gone, so the dialog stack never keeps the closed question.
    bool needOneProfile = false;
};

} // namespace Pine
