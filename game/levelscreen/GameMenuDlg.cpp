/*
 * Turns the pause menu's buttons into calls on the dialog manager. Continue and escape go back to
 * the level, while replay and back to map close the menu first and silence the sounds before
 * moving on. Typed characters go to the cheat keys, which may switch the application's cheat mode
 * on.
 */
#include "game/levelscreen/GameMenuDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/board/NPlayer.h"
#include "game/screens/CheatKeys.h"
#include "game/screens/DialogManager.h"

namespace Pine {

namespace {
constexpr int kGameMenuKeyEscape = 24;
}

GameMenuDlg::GameMenuDlg(IGameApp* app) : NDialog(app, "GameMenu", nullptr) {
    LoadLayout();
}

void GameMenuDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    // Once the menu is closed, a further button event must not start a second transition.
    if (closed)
        return;
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    const std::string& id = button->name;
    if (id == "idContinueBtn") {
        CloseAndGoBack();
    } else if (id == "idReplayBtn") {
        // The menu closes and looping and playing samples stop before the replay starts, so no old
        // sound runs into the new try.
        CloseOnly();
        if (SoundManager* sounds = application->GetSoundManager()) {
            sounds->ClearLoopingSamples();
            sounds->StopAllSamples();
        }
        dialogs->BackToPrevDialog();
        dialogs->ReplayLevel();
    } else if (id == "idSettingsBtn") {
        // Options and exit open without closing this menu, unlike replay and the map.
        dialogs->OpenOptions();
    } else if (id == "idBackToMapBtn") {
        CloseOnly();
        NPlayer::GetInstance()->StopAllSounds();
        dialogs->OpenMap(true);
    } else if (id == "idExitBtn") {
        dialogs->OpenExit();
    }
}

void GameMenuDlg::KeyDown(int key) {
    NDialog::KeyDown(key);
    if (key == kGameMenuKeyEscape)
        CloseAndGoBack();
}

void GameMenuDlg::KeyChar(wchar_t character) {
    // KeyTyped gets each character and its true result is what turns cheat mode on; nothing here
    // turns it off.
    if (CheatKeys::GetInstance()->KeyTyped(character))
        application->SetCheatMode(true);
}

} // namespace Pine
