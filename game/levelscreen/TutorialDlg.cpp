/*
 * Shows one tutorial picture with its text and closes again on the continue button, escape or
 * enter. The constructor loads the layout first, because the controls are looked up in it.
 */
#include "game/levelscreen/TutorialDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/controls/ControlSupport.h"
#include "framework/controls/NImage.h"
#include "framework/controls/NText.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"

namespace Pine {

TutorialDlg::TutorialDlg(IGameApp* app, IDialogResult* listener, const std::string& imageId,
                         const std::string& textId)
    : NDialog(app, "TutorialMenu", listener) {
    LoadLayout();
    picture = FindRequiredControl<NImage>("idTutorialImage", "picture");
    text = FindRequiredControl<NText>("idTutorialText", "text");
    // The handle is stored in the dialog, which thus holds its reference to the image whose bare
    // pointer the picture control is given.
    pictureHandle = controls::ImageById(imageId);
    if (picture)
        picture->SetImage(pictureHandle.GetObject());
    // An empty text id leaves the text of the layout in place.
    if (text && !textId.empty())
        text->SetText(GetResString(textId));
}

void TutorialDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (button->name == "idContinueBtn")
        CloseAndGoBack();
}

void TutorialDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && (parameter == "escape" || parameter == "enter"))
        CloseAndGoBack();
}

} // namespace Pine
