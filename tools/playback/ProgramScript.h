#pragma once

#include "framework/controls/NControl.h"
#include "framework/controls/NText.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/screens/DialogManager.h"
#include "game/screens/NDialog.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>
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
    static void Move(int x, int y) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.x = x;
        motion.motion.y = y;
        SDL_PushEvent(&motion);
    }
    // Presses of the left button at a point: a second press within the double-click time
    // counts two clicks.
    static void Press(int x, int y, int clicks) {
        Move(x, y);
        for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = uint8_t(clicks);
            event.button.x = x;
            event.button.y = y;
            SDL_PushEvent(&event);
        }
    }
    static void Key(SDL_Keycode key, SDL_Scancode scancode) {
        for (uint32_t type : {SDL_KEYDOWN, SDL_KEYUP}) {
            SDL_Event event{};
            event.type = type;
            event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.sym = key;
            event.key.keysym.scancode = scancode;
            SDL_PushEvent(&event);
        }
    }
    // Text typed on the keyboard, as the system delivers it after the keys.
    static void Type(const char* utf8) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
        SDL_PushEvent(&event);
    }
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
