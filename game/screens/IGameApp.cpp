/*
 * Finds the dialog manager through gApp, giving an empty pointer when the cast fails.
 */
#include "game/screens/IGameApp.h"

#include "game/screens/DialogManager.h"

ptr::CountedPointer<Pine::DialogManager> GetDialogManager() {
    auto* game = dynamic_cast<Pine::IGameApp*>(gApp);
    return game ? game->GetDialogManagerPointer() : ptr::CountedPointer<Pine::DialogManager>();
}
