#pragma once

#include "game/screens/NDialog.h"

#include <string>

namespace Pine {

class NEdit;

// Asks for a player's name: the first player, a new one, a rename, or a new one after the last
// was removed. The first and the last of these cannot be cancelled. Names are upper case and
// checked against the players that exist; the answer goes to the listener with the tag.
class EnterNameDlg : public NDialog {
  public:
    static constexpr int kMaxNameChars = 9;

    EnterNameDlg(IGameApp* application, IDialogResult* listener, const std::string& tag,
                 const std::wstring& name);

    void ButtonDepress(ButtonWidget* button) override;
    void EditWidgetText(const std::string& id, const std::wstring& text) override;
    void OnCommand(NControl* control, const std::string& command, const std::string& parameter) override;
    bool AllowChar(const std::string& id, wchar_t character) override;
    bool AllowText(const std::string& id, const std::wstring& text) override;
    void SetVisible(bool isVisible) override;

    std::wstring GetName() const;
    void OnOk();
    void OnCancel();
    bool Validate();

    // The prompts that must end with a player.
    bool IsCancellable() const;
    NEdit* GetEdit() const { return edit; }
    const std::string& GetTag() const { return tag; }

  private:
    void UpperCaseText();

    NEdit* edit = nullptr;
    std::string tag;
};

} // namespace Pine
