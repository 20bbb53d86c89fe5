/*
 * Shows a notice and keeps the dialog manager's blocking flag raised while it is open. The
 * constructor sets the flag and Close clears it, so a new way out has to go through Close, as the
 * continue button, escape and enter do.
 */
#include "game/levelscreen/BlastBeforeDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/screens/DialogManager.h"

namespace Pine {

BlastBeforeDlg::BlastBeforeDlg(IGameApp* app) : NDialog(app, "BlastBeforeMenu", nullptr) {
    LoadLayout();
    if (ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer())
        dialogs->blockingPopupFlag = true;
}

void BlastBeforeDlg::Close() {
    // Lowered before CloseAndGoBack, so whatever that call returns to no longer finds the popup
    // blocking.
    if (ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer())
        dialogs->blockingPopupFlag = false;
    CloseAndGoBack();
}

void BlastBeforeDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (button->name == "idContinueBtn")
        Close();
}

void BlastBeforeDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && (parameter == "escape" || parameter == "enter"))
        Close();
}

} // namespace Pine
