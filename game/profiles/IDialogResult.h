#pragma once

#include <string>

namespace Pine {

class NDialog;

// Told the outcome of a dialog it opened: the dialog, the tag it was opened with and the result
// ("ok", "cancel", "yes", "no", "mode_yes", ...).
class IDialogResult {
  public:
    virtual ~IDialogResult() = default;
    virtual void OnDialogResult(NDialog* sender, std::string tag, std::string result) = 0;
};

} // namespace Pine
