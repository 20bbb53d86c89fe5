/*
 * Asks a question with two buttons and hands "yes" or "no", together with the tag given at
 * construction, to the listener before it closes itself.
 */
#include "game/screens/YesNoDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/controls/NText.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/profiles/IDialogResult.h"

namespace Pine {

YesNoDlg::YesNoDlg(IGameApp* app, IDialogResult* listener, const std::string& resultTag,
                   const std::string& textId)
    : NDialog(app, "YesNoMenu", listener), tag(resultTag) {
    LoadLayout();
    header = FindRequiredControl<NText>("idHeaderText", "text");
    if (header && !textId.empty())
        header->SetText(GetResString(textId));
}

void YesNoDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    const char* result = nullptr;
    if (button->name == "idYesBtn")
        result = "yes";
    else if (button->name == "idNoBtn")
        result = "no";
    // Buttons other than the two answers leave the dialog open, and once it is closed a further
    // press must not report a second answer.
    if (!result || closed)
        return;
    if (resultListener)
        resultListener->OnDialogResult(this, tag, result);
    CloseAndGoBack();
}

} // namespace Pine
