#include "game/levelscreen/TimeOutDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/screens/DialogManager.h"

#include <chrono>
#include <thread>

namespace Pine {

TimeOutDlg::TimeOutDlg(IGameApp* app) : NDialog(app, "TimeOutMenu", nullptr) {
    LoadLayout();
}

void TimeOutDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (closed)
        return;
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    // No way back: the level that the replay or the map installs empties the dialog stack.
    if (button->name == "idReplayBtn") {
        CloseOnly();
        dialogs->ReplayLevel();
    } else if (button->name == "idExitBtn") {
        // The click is heard before the screen goes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        CloseOnly();
        dialogs->OpenMap(true);
    }
}

} // namespace Pine
