#pragma once

#include "framework/controls/NControl.h"
#include "framework/controls/NText.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"
#include "tools/playback/PlayerInput.h"

#include <functional>
#include <string>
#include <vector>

namespace programtest {

// The real program on an off-screen window; after every update a script looks at the screens
// and acts as the rest of the game would, or with the player's hand through the window's input
// queue.
class ProgramScript : public Pine::GameApp {
  public:
    using Step = std::function<bool(ProgramScript&)>;

    bool Init() override {
        const bool ready = GameApp::Init();
        // Paced by the clock, every update comes after the input that the script sent.
        SetWaitForVSync(false);
        return ready;
    }

    void UpdateTick() override {
        GameApp::UpdateTick();
        ++ticks;
        if (observe)
            observe(*this);
        if (next < steps.size() && steps[next](*this)) {
            reached += std::to_string(next);
            ++next;
        }
        if (ticks > tickLimit && !IsShutdownRequested()) {
            stoppedAt = int(next);
            RequestShutdown();
        }
    }

    Pine::NDialog* Named(const std::string& name) {
        return dynamic_cast<Pine::NDialog*>(widgetManager->GetNamedDialog(name));
    }
    bool Settled(const std::string& name) {
        Pine::NDialog* shown = Named(name);
        return shown && shown->visible && widgetManager->fadeLevel == 0.0f && !dialogManager->IsFading();
    }
    Pine::Widget* Control(const std::string& dialog, const std::string& id) {
        Pine::NDialog* owner = Named(dialog);
        return owner ? Pine::NControl::AsWidget(owner->FindControl(id).get()) : nullptr;
    }
    std::wstring Text(const std::string& dialog, const std::string& id) {
        Pine::NDialog* owner = Named(dialog);
        auto* text = owner ? dynamic_cast<Pine::NText*>(owner->FindControl(id).get()) : nullptr;
        return text ? text->GetText() : L"?";
    }

    // The pointer moved to a point, no button held.
    static void Move(int x, int y) { playback::PointerMove(x, y); }
    // Presses of the left button at a point: a second press within the double-click time
    // counts two clicks.
    static void Press(int x, int y, int clicks) {
        Move(x, y);
        playback::Button(true, false, clicks, x, y);
        playback::Button(false, false, clicks, x, y);
    }
    // A key pressed and let go, by its name ("Escape", "Return").
    static void Key(const std::string& name) {
        playback::Key(true, name);
        playback::Key(false, name);
    }
    // Text typed on the keyboard, as the system delivers it after the keys.
    static void Type(const char* utf8) { playback::Typed(utf8); }
    // A left click in the middle of a shown control.
    bool ClickControl(const std::string& dialog, const std::string& id) {
        Pine::Widget* control = Control(dialog, id);
        if (!control || !control->visible)
            return false;
        Press(control->x + control->width / 2, control->y + control->height / 2, 1);
        return true;
    }

    int tickLimit = 8000;
    int ticks = 0;
    std::vector<Step> steps;
    std::function<void(ProgramScript&)> observe; // looks at every update, before the step
    size_t next = 0;
    std::string reached; // the numbers of the steps done, in order
    int stoppedAt = -1;  // the step waited on when the tick limit ended the run
};

} // namespace programtest
