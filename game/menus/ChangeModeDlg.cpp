/*
 * Words its question by the current play mode and passes the answer, with the caller's tag, to the
 * listener; switching the mode is left to others.
 */
#include "game/menus/ChangeModeDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/controls/NText.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/profiles/ProfileManager.h"
#include "game/profiles/IDialogResult.h"

namespace Pine {

ChangeModeDlg::ChangeModeDlg(IGameApp* app, IDialogResult* listener, const std::string& resultTag)
    : NDialog(app, "ChangeModeMenu", listener), tag(resultTag) {
    LoadLayout();
    header = FindRequiredControl<NText>("idHeaderText", "text");
    ProfileManager* profiles = application->GetProfileManager();
    // Without a profile manager the mode counts as normal, so the header asks about changing to
    // relax.
    const bool normalMode = !profiles || profiles->IsNormalMode();
    if (header)
        header->SetText(GetResString(normalMode ? "SURE_CHANGE_TO_RELAX" : "SURE_CHANGE_TO_NORMAL"));
}

void ChangeModeDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    const char* result = nullptr;
    if (button->name == "idYesBtn")
        result = "mode_yes";
    else if (button->name == "idCancelBtn")
        result = "mode_cancel";
    // Other buttons, and presses after the dialog has closed, report nothing to the listener.
    if (!result || closed)
        return;
    if (resultListener)
        resultListener->OnDialogResult(this, tag, result);
    CloseAndGoBack();
}

} // namespace Pine
