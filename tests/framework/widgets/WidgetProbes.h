/*
 * Provides the test doubles and the script player for the widget tests. Probe and ProbeDialog
 * write a line for the hooks they log into a shared EventLog, while RecordingGraphics keeps
 * drawing calls and the current translation. Tests describe input as Step records;
 * ManagerFixture::Play sends each through Dispatch to the manager and compares what the log
 * gained. The log has to be emptied before a script starts, since the first step also collects
 * leftovers.
 */
#pragma once

#include "framework/app/PineAppBase.h"
#include "framework/dialogs/Dialog.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace widgettest {

using Strings = std::vector<std::string>;

struct EventLog {
    Strings events;

    void Add(const std::string& event) { events.push_back(event); }
    // Swapping leaves the log empty, so each check sees just the events since the one before.
    Strings Take() {
        Strings taken;
        taken.swap(events);
        return taken;
    }
};

// Records the calls the widget tree makes on the drawing context, with the translation it has built up.
class RecordingGraphics : public Pine::Graphics {
  public:
    // The overrides below work on members alone and never call the base class, so no real drawing
    // target is needed.
    RecordingGraphics() : Pine::Graphics(nullptr) {}

    // Saves the translation only; colour, colorize and filter settings survive a PopState().
    void PushState() override {
        stack.push_back(offset);
        calls.push_back("push");
    }
    // With nothing saved the translation stays as it is, but "pop" is still recorded, so an extra
    // pop shows up in the calls.
    void PopState() override {
        if (!stack.empty()) {
            offset = stack.back();
            stack.pop_back();
        }
        calls.push_back("pop");
    }
    // Not recorded as a call; Probe::Draw reports the sum. Shifts by 100,100 and then 10,20 give
    // 110,120.
    void Translate(int dx, int dy) override {
        offset.x += dx;
        offset.y += dy;
    }
    void ClipRect(int cx, int cy, int cw, int ch) override {
        calls.push_back("clip " + std::to_string(cx) + "," + std::to_string(cy) + " " + std::to_string(cw) +
                        "x" + std::to_string(ch));
    }
    void SetColor(const Pine::Color& c) override { colorAlpha = c.GetAlpha(); }
    void SetColorizeImages(bool on) override { colorize = on; }
    void SetLinearFilter(bool on) override { linearFilter = on; }
    // The entry also carries the alpha and colorize setting in force at the time, as in "fill 0,0
    // 1024x768 alpha 128 colorized".
    void FillRect(int fx, int fy, int fw, int fh) override {
        calls.push_back("fill " + std::to_string(fx) + "," + std::to_string(fy) + " " + std::to_string(fw) +
                        "x" + std::to_string(fh) + " alpha " + std::to_string(colorAlpha) +
                        (colorize ? " colorized" : ""));
    }

    Pine::Point offset;
    std::vector<Pine::Point> stack;
    Strings calls;
    int colorAlpha = 255;
    bool colorize = false;
    bool linearFilter = false;
};

// A widget that writes every hook the manager calls into the log as "<name> <event> ...".
class Probe : public Pine::Widget {
  public:
    Probe(EventLog& eventLog, const std::string& probeName, int px = 0, int py = 0, int pw = 0, int ph = 0,
          int z = 0)
        : log(eventLog) {
        name = probeName;
        x = px;
        y = py;
        width = pw;
        height = ph;
        zOrder = z;
    }
    ~Probe() override {
        if (destroyed)
            *destroyed = true;
    }

    // The log line comes before the callback, so "A update" precedes whatever the callback causes,
    // such as "A zorder".
    void Update() override {
        Widget::Update();
        log.Add(name + " update");
        if (onUpdate)
            onUpdate();
    }
    // std::to_string gives six decimals, and four characters are kept: 0.5 becomes "0.50".
    void UpdateF(float fraction) override {
        log.Add(name + " updatef " + std::to_string(fraction).substr(0, 4));
    }
    // Draws nothing itself, so the recorded calls are those of the code around it. With another
    // kind of context the position reads 0,0.
    void Draw(Pine::Graphics* g) override {
        auto* recording = dynamic_cast<RecordingGraphics*>(g);
        const Pine::Point at = recording ? recording->offset : Pine::Point{};
        log.Add(name + " draw at " + std::to_string(at.x) + "," + std::to_string(at.y));
    }
    void ZOrderChanged() override { log.Add(name + " zorder"); }
    void GotFocus() override {
        Widget::GotFocus();
        log.Add(name + " gotfocus");
    }
    void LostFocus() override {
        Widget::LostFocus();
        log.Add(name + " lostfocus");
    }
    void KeyChar(wchar_t c) override { log.Add(name + " char " + std::to_string(static_cast<int>(c))); }
    // Logged before the base class acts, so the key stands ahead of any focus change it sets off.
    void KeyDown(int key) override {
        log.Add(name + " keydown " + std::to_string(key));
        Widget::KeyDown(key);
    }
    void KeyUp(int key) override { log.Add(name + " keyup " + std::to_string(key)); }
    void MouseEnter() override { log.Add(name + " enter"); }
    void MouseLeave() override { log.Add(name + " leave"); }
    void MouseMove(int mx, int my) override { log.Add(name + " move " + Pos(mx, my)); }
    // The position is relative to the widget: a press at (150, 150) on A at (100, 100) logs "A
    // down 50,50 b0 c1".
    void MouseDown(int mx, int my, int button, int clicks) override {
        log.Add(name + " down " + Pos(mx, my) + " b" + std::to_string(button) + " c" +
                std::to_string(clicks));
    }
    void MouseUp(int mx, int my, int button, int clicks) override {
        log.Add(name + " up " + Pos(mx, my) + " b" + std::to_string(button) + " c" + std::to_string(clicks));
    }
    void MouseDrag(int mx, int my) override { log.Add(name + " drag " + Pos(mx, my)); }
    void MouseWheel(int delta) override { log.Add(name + " wheel " + std::to_string(delta)); }

    static std::string Pos(int px, int py) { return std::to_string(px) + "," + std::to_string(py); }

    EventLog& log;
    std::function<void()> onUpdate;
    bool* destroyed = nullptr;
};

// Logs fewer hooks than Probe: updates, enter, leave and focus. Moves, buttons, keys and drawing
// leave no line.
class ProbeDialog : public Pine::Dialog {
  public:
    ProbeDialog(EventLog& eventLog, const std::string& dialogName, bool isModal, int preferred = 100)
        : Pine::Dialog(nullptr, nullptr, dialogName, isModal, L"", L"", L"", 0), log(eventLog),
          preferredHeight(preferred) {}
    ~ProbeDialog() override {
        if (destroyed)
            *destroyed = true;
    }

    // Names Widget::Update explicitly, so a version in Dialog would not run.
    void Update() override {
        Widget::Update();
        log.Add(name + " update");
        if (onUpdate)
            onUpdate();
    }
    // Keeps the width it was asked for; askedWidth stays -1 if the manager never asked.
    int GetPreferredHeight(int forWidth) override {
        askedWidth = forWidth;
        return preferredHeight;
    }
    void MouseEnter() override { log.Add(name + " enter"); }
    void MouseLeave() override { log.Add(name + " leave"); }
    void GotFocus() override {
        Widget::GotFocus();
        log.Add(name + " gotfocus");
    }
    void LostFocus() override {
        Widget::LostFocus();
        log.Add(name + " lostfocus");
    }

    EventLog& log;
    int preferredHeight;
    int askedWidth = -1;
    std::function<void()> onUpdate;
    bool* destroyed = nullptr;
};

// An input record as the application's queue hands it on.
struct Input {
    enum Kind { Move, Down, Up, Wheel, KeyDown, KeyUp, Char } kind;
    int x = 0;
    int y = 0;
    // Depends on the kind: wheel delta, key, character, or for buttons a signed click code. The
    // tests expect 1 and 2 to mean button 0 clicked once and twice, -1 and -2 the same for button
    // 1, and 3 a single click of button 2.
    int code = 0;
};

inline void Dispatch(Pine::WidgetManager& manager, const Input& input) {
    switch (input.kind) {
    case Input::Move:
        manager.MouseMove(input.x, input.y);
        break;
    case Input::Down:
        manager.MouseDown(input.x, input.y, input.code);
        break;
    case Input::Up:
        manager.MouseUp(input.x, input.y, input.code);
        break;
    case Input::Wheel:
        manager.MouseWheel(input.code);
        break;
    case Input::KeyDown:
        manager.KeyDown(input.code);
        break;
    case Input::KeyUp:
        manager.KeyUp(input.code);
        break;
    case Input::Char:
        manager.KeyChar(static_cast<wchar_t>(input.code));
        break;
    }
}

inline Input MoveTo(int x, int y) {
    return {Input::Move, x, y, 0};
}
inline Input Press(int x, int y, int code) {
    return {Input::Down, x, y, code};
}
inline Input Release(int x, int y, int code) {
    return {Input::Up, x, y, code};
}
inline Input Wheel(int delta) {
    return {Input::Wheel, 0, 0, delta};
}
inline Input KeyPress(int key) {
    return {Input::KeyDown, 0, 0, key};
}
inline Input KeyRelease(int key) {
    return {Input::KeyUp, 0, 0, key};
}
inline Input Character(int c) {
    return {Input::Char, 0, 0, c};
}

// One step of a scripted session: the input and what the probes report for it.
struct Step {
    Input input;
    // An empty list means that no probe may report anything.
    Strings expected;
};

// A manager on a 1024 x 768 screen with two probes side by side: A at (100, 100), B at (300, 100),
// both 100 x 100; everything else is empty space.
class ManagerFixture {
  public:
    ManagerFixture() : manager(&app), a(log, "A", 100, 100, 100, 100), b(log, "B", 300, 100, 100, 100) {
        manager.Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
        manager.AddWidget(&a);
        manager.AddWidget(&b);
        log.Take();
    }
    // The order matters: dialogs and probes leave the tree first, then the flush deletes the
    // dialogs still queued while the log they refer to exists.
    ~ManagerFixture() {
        manager.RemoveAllNamedDialogs();
        manager.RemoveAllWidgets(false, true);
        app.FlushDeferredDeletes();
    }

    void Play(const std::vector<Step>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            Dispatch(manager, steps[i].input);
            // Compares the whole list, in order; a mismatch is reported and the script goes on.
            EXPECT_EQ(log.Take(), steps[i].expected) << "at step " << i;
        }
    }

    // Members are destroyed in reverse order: the probes before the manager, and the log, which
    // the probes refer to, last.
    EventLog log;
    Pine::PineAppBase app;
    Pine::WidgetManager manager;
    Probe a;
    Probe b;
};

} // namespace widgettest
