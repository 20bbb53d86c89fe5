/*
 * Connects the map field and the buttons to the dialog manager. The start button and the field's
 * double-click command both lead to OpenLevel, which turns a dot index into a level number.
 * OnActivate builds the controls, and OnActivated then decides whether the valleys button shows.
 * Typed characters are passed on to the field.
 */
#include "game/map/MapDlg.h"

#include "framework/controls/NButton.h"
#include "framework/util/Utils.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/board/NPlayer.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/map/Dot.h"
#include "game/map/NMapField.h"

#include <climits>

namespace Pine {

MapDlg::MapDlg(IGameApp* app) : NDialog(app, "MapMenu", nullptr) {}

void MapDlg::OnActivate() {
    LoadLayout();
    if (!GetXmlControl())
        return; // reported as fatal
    mapField = new NMapField(this, "idMapField");
    // Under the buttons: the field covers the whole screen and takes the clicks it gets.
    AddControlFirst(ControlPtr(mapField), "idMapField");

    ProfileManager* profiles = application->GetProfileManager();
    // The field's constructor has called LoadProfile by now, so the progress is stored from the
    // profile just loaded.
    if (profiles)
        profiles->StoreMapProgress();
    valleysButton = FindRequiredControl<NButton>("idValleys", "button");
    backButton = FindRequiredControl<NButton>("idBack", "button");
    // With no level won, Back is centred: on a screen 1024 wide, a button 200 wide moves to x 412.
    if (backButton && profiles && profiles->CountWonLevels() == 0)
        backButton->Move((application->GetScreenWidth() - backButton->width) / 2, backButton->y);

    NPlayer* player = NPlayer::GetInstance();
    player->PlayAmbient("SND_FON_MAP");
    if (!player->menu)
        player->PlayMenuMusic();
}

void MapDlg::OnActivated() {
    ProfileManager* profiles = application->GetProfileManager();
    if (valleysButton)
        valleysButton->SetVisible(profiles && profiles->HasAnyBestResult());
}

// Dot indexes count from 0 and levels from 1, so index 4 opens level 5. The index may come from
// command text, so INT_MAX is kept as it is because adding 1 would overflow.
void MapDlg::OpenLevel(int index) {
    // The dot's level; an index below 0 gives level 0.
    const int level = index < 0 ? 0 : index == INT_MAX ? INT_MAX : index + 1;
    application->GetDialogManagerPointer()->OpenLoadLevel(level);
}

void MapDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    if (button->name == "idStartGame") {
        NMapField::DotPtr dot = mapField ? mapField->GetSelectedDot() : NMapField::DotPtr();
        // The button does nothing when no dot is selected or the selected one is the blocked bonus
        // level. GetSelectedDot also returns nothing for the bonus level in the relax mode.
        if (dot && !dot->IsBlockedBonus())
            OpenLevel(dot->levelIndex);
    } else if (button->name == "idValleys") {
        dialogs->OpenValleys(0, false);
    } else if (button->name == "idBack") {
        dialogs->OpenMainMenu(false);
    }
}

void MapDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command != "dot_doubleclick")
        return;
    int index = 0;
    // Not a number: the first level.
    StringToInt(WidenString(parameter), index);
    OpenLevel(index);
}

void MapDlg::KeyChar(wchar_t character) {
    if (mapField)
        mapField->KeyChar(character);
}

} // namespace Pine
