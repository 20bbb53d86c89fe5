#include "framework/app/PineAppBase.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Messages.h"
#include "tests/framework/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what reaches it as short words.
class Probe : public Pine::Widget {
  public:
    Probe() { wantsFocus = true; }
    void OnMouseDown(int, int, int code) override { seen.push_back("down" + std::to_string(code)); }
    void MouseUp(int, int, int button, int) override { seen.push_back("up" + std::to_string(button)); }
    void MouseWheel(int delta) override { seen.push_back("wheel" + std::to_string(delta)); }
    void KeyDown(int key) override { seen.push_back("key" + std::to_string(key)); }
    void KeyUp(int key) override { seen.push_back("keyup" + std::to_string(key)); }
    void KeyChar(wchar_t c) override { seen.push_back("char" + std::to_string(int(c))); }
    std::vector<std::string> seen;
};

class InputApp : public Pine::PineAppBase {
  public:
    InputApp() {
        widgetManager = new Pine::WidgetManager(this);
        Pine::Rect screen(0, 0, 1024, 768);
        widgetManager->Resize(screen, screen);
        probe.Resize(0, 0, 1024, 768);
        widgetManager->AddWidget(&probe);
        widgetManager->SetFocus(&probe);
    }
    ~InputApp() override { widgetManager->RemoveWidget(&probe); }
    void GotFocus() override { seen.push_back("gotfocus"); }
    void LostFocus() override { seen.push_back("lostfocus"); }
    void SetWindowedFlag(bool on) { windowed = on; }
    size_t Queued() const { return eventQueue.size(); }

    void Send(int type, int button = 0, int key = 0, int wheel = 0, uint32_t character = 0) {
        KEvent event;
        event.type = type;
        event.mouseX = 10;
        event.mouseY = 20;
        event.button = button;
        event.keyCode = key;
        event.wheelDelta = int16_t(wheel);
        event.character = character;
        AppEventCallback(&event);
    }

    Probe probe;
    std::vector<std::string> seen;
};

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& word : words)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

TEST(Input, OnlyTheKnownKindsAreQueued) {
    InputApp app;
    for (int type : {1, 2, 3, 5, 6, 7, 8, 11, 12, 13, 14, 50, 100, 101, 102, 103, 104, 106, 0})
        app.Send(type);
    EXPECT_EQ(app.Queued(), 15u);
    EXPECT_TRUE(app.ProcessQueuedEvents(0));
    EXPECT_FALSE(app.ProcessQueuedEvents(0)); // empty on entry
}

TEST(Input, MouseButtonsAndWheel) {
    InputApp app;
    app.Send(3, 1);
    app.Send(2, 1);
    app.Send(3, 2);
    app.Send(2, 2);
    app.Send(3, 3);
    app.Send(2, 3);
    app.Send(8, 1);
    app.Send(2, 1);
    app.Send(8, 2);
    app.Send(2, 2);
    app.Send(8, 3); // a middle double click gives nothing
    app.Send(3, 4); // nor does a fourth button
    for (int wheel : {-119, -120, 240})
        app.Send(11, 0, 0, wheel);
    app.ProcessQueuedEvents(0);
    // Releases arrive as the widget manager numbers buttons: 0 left, 1 right, 2 middle.
    EXPECT_EQ(joined(app.probe.seen),
              "down1 up0 down-1 up1 down3 up2 down2 up0 down-2 up1 wheel0 wheel-1 wheel2");
}

TEST(Input, KeysAndDebugKeys) {
    InputApp app;
    app.Send(6, 0, 28); // D alone is an ordinary key
    app.Send(6, 0, 10); // F1 outside debug mode reaches the widgets
    app.Send(7, 0, 10);
    app.Send(50, 0, 0, 0, 0x416);
    app.ProcessQueuedEvents(0);
    app.SetDebugMode(true);
    for (int key : {10, 11, 12, 17, 11, 20})
        app.Send(6, 0, key);
    app.ProcessQueuedEvents(0);
    // F1, F2, F3 and F8 are the framework's in debug mode; F11 saves a picture and goes on.
    EXPECT_EQ(joined(app.probe.seen), "key28 key10 keyup10 char1046 key20");
    EXPECT_EQ(app.GetDebugOverlayMode(), 1);
    EXPECT_TRUE(app.IsPerfOverlayOn());
}

TEST(Input, FocusChanges) {
    InputApp app;
    app.SetWindowedFlag(true);
    app.Send(13);
    app.Send(14);
    app.Send(12); // queued and ignored
    app.ProcessQueuedEvents(0);
    EXPECT_EQ(joined(app.seen), "gotfocus lostfocus");
    EXPECT_TRUE(app.probe.seen.empty());
}

// A handler that queues more input has it dispatched in the same drain.
TEST(Input, EventsQueuedWhileDrainingAreDrainedToo) {
    struct Requeue : InputApp {
        void GotFocus() override {
            InputApp::GotFocus();
            if (seen.size() < 3)
                Send(13);
        }
    } app;
    app.Send(13);
    EXPECT_TRUE(app.ProcessQueuedEvents(0));
    EXPECT_EQ(app.seen.size(), 3u);
    EXPECT_EQ(app.Queued(), 0u);
}

} // namespace

namespace {

class ModeApp : public Pine::PineAppBase {
  public:
    ModeApp() {
        fake = new apptest::FakeWindow();
        window = fake;
    }
    apptest::FakeWindow* fake;
};

// Alt+Enter and the accelerator command switch the screen mode; the count of switches moves
// only when the window made the switch.
TEST(Input, ScreenModeSwitches) {
    ModeApp app;
    app.SetWindowed(false); // already full screen: no call
    EXPECT_EQ(app.fake->toggles, 0);
    AppWindowHook(nullptr, platform::kWmSysKeyDown, 13, 0);
    EXPECT_TRUE(app.IsWindowed());
    AppWindowHook(nullptr, platform::kWmCommand, (1u << 16) | 1024u, 0);
    EXPECT_FALSE(app.IsWindowed());
    AppWindowHook(nullptr, platform::kWmSysKeyDown, 'A', 0);
    AppWindowHook(nullptr, platform::kWmCommand, 1024u, 0); // a menu command, not the accelerator
    EXPECT_EQ(app.fake->toggles, 2);
    EXPECT_EQ(app.GetScreenModeChangeCount(), 2u);
    app.ChangeScreenMode(true);
    EXPECT_TRUE(app.IsWindowed());
    EXPECT_EQ(app.GetScreenModeChangeCount(), 3u);
}

} // namespace
