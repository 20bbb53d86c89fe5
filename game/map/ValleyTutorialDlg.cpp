/*
 * Holds the dialog manager's valleyTutorialFlag up from construction until Close lowers it; the
 * Continue button and the escape and enter key codes all lead to Close.
 */
#include "game/map/ValleyTutorialDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/screens/DialogManager.h"

namespace Pine {

ValleyTutorialDlg::ValleyTutorialDlg(IGameApp* app) : NDialog(app, "ValleyTutorialMenu", nullptr) {
    LoadLayout();
    if (ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer())
        dialogs->valleyTutorialFlag = true;
}

void ValleyTutorialDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (button->name == "idContinueBtn")
        Close();
}

void ValleyTutorialDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && (parameter == "escape" || parameter == "enter"))
        Close();
}

void ValleyTutorialDlg::Close() {
    // Button and keys can both ask to close; once closed is set, neither the flag nor the dialog
    // is touched again.
    if (closed)
        return;
    if (ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer())
        dialogs->valleyTutorialFlag = false;
    CloseAndGoBack();
}

} // namespace Pine
