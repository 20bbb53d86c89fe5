/*
 * Shows a text looked up by its id; the button, Enter and Escape all end in CloseAndGoBack, which
 * ignores repeated closes.
 */
#include "game/screens/MsgDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/controls/NText.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"

namespace Pine {

MsgDlg::MsgDlg(IGameApp* app, const std::string& textId) : NDialog(app, "MessageMenu", nullptr) {
    LoadLayout();
    // The control exists only once LoadLayout has run; a missing one is reported and leaves header
    // null.
    header = FindRequiredControl<NText>("idHeaderText", "text");
    if (header)
        header->SetText(GetResString(textId));
}

void MsgDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (button->name == "idOkBtn")
        CloseAndGoBack();
}

void MsgDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && (parameter == "escape" || parameter == "enter"))
        CloseAndGoBack();
}

} // namespace Pine
