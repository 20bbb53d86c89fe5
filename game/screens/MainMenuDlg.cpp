/*
 * Turns the menu's button names and the Escape key into calls on the dialog manager. Unlike the
 * dialogs that load their layout while being constructed, this one does so in OnActivate, so it
 * has no controls before that call.
 */
#include "game/screens/MainMenuDlg.h"

#include "engine/system/KMiscTools.h"
#include "framework/controls/ButtonWidget.h"
#include "framework/resources/ResourceManager.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"

namespace Pine {

MainMenuDlg::MainMenuDlg(GameApp* app, bool highscores)
    : NDialog(app, "MainMenu", nullptr), showHighscores(highscores) {}

void MainMenuDlg::OnActivate() {
    // Until the real menu comes, a run without the menu's pictures still gets a (bare) menu.
    try {
        // An exception ends LoadLayout at the step that threw, so whatever would have followed,
        // such as placing the dialog or creating its controls, is left out.
        LoadLayout();
    } catch (const ResourceManagerException& error) {
        KMiscTools::logMessage("Pine::MainMenuDlg::OnActivate : ERROR : %s", error.what());
    }
}

void MainMenuDlg::OnActivated() {
    KMiscTools::logMessage("Main menu opened");
}

void MainMenuDlg::Update() {
    NDialog::Update();
}

void MainMenuDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    if (button->name == "idStartGame")
        dialogs->OpenMap(false);
    else if (button->name == "idOptions")
        dialogs->OpenOptions();
    else if (button->name == "idExit")
        dialogs->OpenExit();
}

void MainMenuDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    // Enter arrives as the same command with another parameter and does nothing here.
    if (command == "keycode" && parameter == "escape")
        application->GetDialogManagerPointer()->OpenExit();
}

} // namespace Pine
