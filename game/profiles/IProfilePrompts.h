#pragma once

#include <string>

namespace Pine {

class IDialogResult;
class NDialog;

// The prompts the player files ask of the screens: the name of a first player. The program
// answers it through its dialogs; without them (tools, tests on a bare application) nothing asks.
class IProfilePrompts {
  public:
    virtual ~IProfilePrompts() = default;
    // Opens the name prompt, whose answer goes to the listener with the tag.
    virtual void OpenEnterName(IDialogResult* listener, const std::string& tag, const std::wstring& name) = 0;
    // The name typed into the prompt a dialog result came from; false when the dialog is no name
    // prompt.
    virtual bool GetEnteredName(NDialog* sender, std::wstring& name) const = 0;
};

} // namespace Pine
