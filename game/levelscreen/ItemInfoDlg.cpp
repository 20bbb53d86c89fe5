/*
 * Shows an item's picture and text and posts an event when the player is done reading. The
 * constructor fills the layout's two controls; the continue button, escape and enter all lead to
 * Close, which dismisses the dialog and then posts.
 */
#include "game/levelscreen/ItemInfoDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/controls/NImage.h"
#include "framework/controls/NText.h"
#include "framework/events/EventsManager.h"

namespace Pine {

namespace {
// The event that tells the level the item information has been read.
constexpr int kItemInfoClosed = 70;
} // namespace

ItemInfoDlg::ItemInfoDlg(IGameApp* app, const SharedItemRef<PineImage>& picture, const std::wstring& itemText)
    : NDialog(app, "ItemInfoMenu", nullptr), pictureHandle(picture) {
    LoadLayout();
    text = FindRequiredControl<NText>("idTask", "text");
    image = FindRequiredControl<NImage>("idImage", "picture");
    // An empty text leaves the layout's own text in place.
    if (text && !itemText.empty())
        text->SetText(itemText);
    // Taken from the member handle, not the argument, so the dialog holds the picture for as long
    // as it shows it.
    if (image)
        image->SetImage(pictureHandle.GetObject());
}

void ItemInfoDlg::Close() {
    // Several inputs can ask to close; this check lets the event be posted only once.
    if (closed)
        return;
    CloseAndGoBack();
    EventsManager::GetInstance()->PostEvent(kItemInfoClosed, this, 0, 0);
}

void ItemInfoDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (button->name == "idContinueBtn")
        Close();
}

void ItemInfoDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && (parameter == "escape" || parameter == "enter"))
        Close();
}

} // namespace Pine
