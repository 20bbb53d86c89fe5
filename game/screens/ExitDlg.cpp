#include "game/screens/ExitDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"

#include <chrono>
#include <thread>

namespace Pine {

ExitDlg::ExitDlg(IGameApp* app) : NDialog(app, "ExitMenu", nullptr) {
    LoadLayout();
}

void ExitDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (button->name == "idYesBtn") {
        // The click is heard before the game goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        application->RequestShutdown();
    } else if (button->name == "idNoBtn") {
        CloseAndGoBack();
    }
}

// Enter must not quit by accident: only Escape answers, and it answers no.
void ExitDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && parameter == "escape")
        CloseAndGoBack();
}

} // namespace Pine
