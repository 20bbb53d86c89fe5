/*
 * Opens the game menu through the dialog manager on Escape; without a dialog manager the key does
 * nothing.
 */
#include "game/board/Game.h"

#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"

namespace Pine {

namespace {
constexpr int kKeyEscape = 24;
}

void Game::KeyDown(int key) {
    if (key != kKeyEscape)
        return;
    if (ptr::CountedPointer<DialogManager> dialogs = GetDialogManager())
        dialogs->OpenGameMenu();
}

} // namespace Pine
