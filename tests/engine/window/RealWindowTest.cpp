/*
 * Feeds a window made-up SDL input and checks what comes out as engine events and commands. The
 * fixture opens the window, empties both records and installs one callback for each. A test then
 * queues events with the helpers, has the window pump them, and compares the records, so nothing
 * can be checked before the pump has run. The records outlive a single test, which is why the
 * fixture clears them. The last two tests cover display modes, full screen, the clipboard and
 * frame timing.
 */
#include "FakeWindow.h"

#include "platform/window/Keys.h"
#include "platform/window/Messages.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <SDL.h>
#endif

#include <cstring>

namespace {

// Lives in a function-local static because the callback below is a plain function with no object
// to store into. The contents last from test to test until SetUp clears them.
std::vector<platform::Message>& commands() {
    static std::vector<platform::Message> list;
    return list;
}

// Keeps command messages alone and returns true for every message, recorded or not.
bool recordCommands(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == platform::kWmCommand) {
        platform::Message m;
        m.window = window;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        commands().push_back(m);
    }
    return true;
}

// Opens a real (off-screen) window and feeds it SDL events as the system would send them.
class RealWindowTest : public ::testing::Test {
  protected:
    // The order matters: pumping first drains the events caused by opening the window, then both
    // records are emptied, and the callbacks go in last. A failed assertion here keeps the test
    // body from running.
    void SetUp() override {
#ifdef _WIN32
        ASSERT_TRUE(window.createGameWindow(640, 480, 32, true, "real", 0));
#else
        ASSERT_TRUE(window.createGameWindow(640, 480, 32, true, "real", 0)) << SDL_GetError();
        id = SDL_GetWindowID(platform::getSdlWindow(window.getWindowHandle()));
#endif
        window.processEvents(); // whatever showing the window produced
        EventLog::clear();
        commands().clear();
        window.setCallback(&EventLog::record);
        window.setWin32Callback(&recordCommands);
    }

#ifndef _WIN32
    // SDL copies the event into its queue and returns 1 when it was added; 0 means an event filter
    // dropped it. The assertion leaves only this helper, so a test carries on after a failed push,
    // though it is marked as failed.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    void motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    // The click count is the caller's to supply: 2 marks the second press of a double click, and
    // nothing here derives it from timing.
    void button(uint32_t type, uint8_t which, uint8_t clicks, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    // Pushing an event does not change SDL's own keyboard state, so a modifier held during the key
    // has to be passed in mod with each event.
    void key(uint32_t type, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
    }
    // Takes UTF-8. At most one byte less than the event's buffer is copied, and strncpy fills what
    // a shorter text leaves of that with zeros, which ends the string.
    void text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
        push(e);
    }
    void windowEvent(uint8_t which) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = which;
        push(e);
    }
#endif

    FakeWindow window{true};
    // SDL's id for the window, which the helpers put into each event to address it. It stays 0 on
    // Windows, where SetUp does not set it.
    uint32_t id = 0;
};

#ifdef _WIN32
// These feed SDL's own events to the Linux layer's window; the Win32 window's real messages are
// tested with the Win32 layer.
const char* const kSdlOnly = "feeds SDL events to the Linux layer's window";

// The skipped tests bear the same names as the real ones below, so a Windows run lists them as
// skipped.
TEST_F(RealWindowTest, MouseEventsArriveAsEngineEvents) {
    GTEST_SKIP() << kSdlOnly;
}

TEST_F(RealWindowTest, KeysAndTextArriveWithWindowsCodes) {
    GTEST_SKIP() << kSdlOnly;
}

TEST_F(RealWindowTest, SystemKeysStayApartAndAcceleratorsBecomeCommands) {
    GTEST_SKIP() << kSdlOnly;
}

TEST_F(RealWindowTest, ActivationAndCloseRequests) {
    GTEST_SKIP() << kSdlOnly;
}

TEST_F(RealWindowTest, PauseKeepsTheWindowPumped) {
    GTEST_SKIP() << kSdlOnly;
}

#else
TEST_F(RealWindowTest, MouseEventsArriveAsEngineEvents) {
    motion(100, 50);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 100, 50);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 100, 50);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 101, 51); // the second press of a double click
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 101, 51);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 101, 51);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 101, 51);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    wheel.wheel.y = -2;
    push(wheel);
    window.processEvents();

    // Eight pushed events become ten: the second left press gives a double click after its
    // mouse-down, and the right release gives a context menu after its mouse-up.
    std::vector<int32_t> expected = {
        K_EVENT_MOUSEMOVE, K_EVENT_MOUSEDOWN, K_EVENT_MOUSEUP, K_EVENT_MOUSEDOWN,   K_EVENT_DBLCLICK,
        K_EVENT_MOUSEUP,   K_EVENT_MOUSEDOWN, K_EVENT_MOUSEUP, K_EVENT_CONTEXTMENU, K_EVENT_WHEEL};
    EXPECT_EQ(EventLog::types(), expected);
    const auto& events = EventLog::events();
    // Must stop the test on a mismatch, since the fixed indices below would otherwise read past
    // the end.
    ASSERT_EQ(events.size(), expected.size());
    EXPECT_EQ(events[0].mouseX, 100);
    EXPECT_EQ(events[0].mouseY, 50);
    EXPECT_EQ(events[4].button, 1);
    EXPECT_EQ(events[4].mouseX, 101);
    EXPECT_EQ(events[3].mouseX, 101);
    EXPECT_EQ(events[6].button, 2);
    // One wheel step counts 120, so -2 steps give -240.
    EXPECT_EQ(events[9].wheelDelta, -240);
    EXPECT_EQ(KInputPoll::getMouseX(), 101);
}

TEST_F(RealWindowTest, KeysAndTextArriveWithWindowsCodes) {
    key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a);
    text("a\xC3\xA9\xE2\x98\xBA"); // a, e acute, a smiling face
    key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a);
    key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL);
    key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL);
    window.processEvents();
    // Read between the two batches, while control and A are still held. Codes 8, 9 and 25 all show
    // as down, although the key events carry only 9 and 25.
    EXPECT_TRUE(KInputPoll::isKeyDown(8));
    EXPECT_TRUE(KInputPoll::isKeyDown(9));
    EXPECT_TRUE(KInputPoll::isKeyDown(25));
    key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL);
    key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL);
    key(SDL_KEYDOWN, SDL_SCANCODE_KP_8, SDLK_KP_8); // keypad without num lock: up arrow
    text("\xF0\x9F\x98\x80");                       // beyond 16 bits: two units
    window.processEvents();
    EXPECT_FALSE(KInputPoll::isKeyDown(9));

    struct Want {
        int32_t type;
        int32_t keyCode;
        uint32_t virtualKey;
        uint8_t keyByte;
        uint32_t character;
    };
    // The key byte depends on direction: A gives 0x1E going down and 'A' going up. Text that fits
    // a byte arrives twice, as CHAR and as CHARACTER, while 0x263A arrives as CHARACTER alone. The
    // last two rows are the halves of U+1F600: less 0x10000 it is 0xF600, whose upper ten bits
    // 0x3D give 0xD83D and lower ten 0x200 give 0xDE00. No text was pushed for control with A, so
    // its character 1 comes from the key press itself.
    const std::vector<Want> want = {
        {K_EVENT_KEYDOWN, 25, 'A', 0x1E, 0},
        {K_EVENT_CHAR, 100, 0, 'a', 0},
        {K_EVENT_CHARACTER, 100, 0, 0, 'a'},
        {K_EVENT_CHAR, 100, 0, 0xE9, 0},
        {K_EVENT_CHARACTER, 100, 0, 0, 0xE9},
        {K_EVENT_CHARACTER, 100, 0, 0, 0x263A},
        {K_EVENT_KEYUP, 25, 'A', 'A', 0},
        {K_EVENT_KEYDOWN, 9, platform::kVkControl, 0x1D, 0},
        {K_EVENT_KEYDOWN, 25, 'A', 0x1E, 0},
        {K_EVENT_CHAR, 100, 0, 1, 0}, // control with a letter makes its control character
        {K_EVENT_CHARACTER, 100, 0, 0, 1},
        {K_EVENT_KEYUP, 25, 'A', 'A', 0},
        {K_EVENT_KEYUP, 9, platform::kVkControl, platform::kVkControl, 0},
        {K_EVENT_KEYDOWN, 1, platform::kVkUp, 0x48, 0},
        {K_EVENT_CHARACTER, 100, 0, 0, 0xD83D},
        {K_EVENT_CHARACTER, 100, 0, 0, 0xDE00},
    };
    const auto& got = EventLog::events();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].type, want[i].type);
        EXPECT_EQ(got[i].keyCode, want[i].keyCode);
        EXPECT_EQ(got[i].virtualKey, want[i].virtualKey);
        EXPECT_EQ(got[i].keyByte, want[i].keyByte);
        EXPECT_EQ(got[i].character, want[i].character);
    }
}

TEST_F(RealWindowTest, SystemKeysStayApartAndAcceleratorsBecomeCommands) {
    key(SDL_KEYDOWN, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    key(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    text("x"); // what Alt+X types is a system character, not a character
    key(SDL_KEYUP, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
    key(SDL_KEYUP, SDL_SCANCODE_LALT, SDLK_LALT);
    key(SDL_KEYDOWN, SDL_SCANCODE_F10, SDLK_F10);
    key(SDL_KEYUP, SDL_SCANCODE_F10, SDLK_F10);
    window.processEvents();

    EXPECT_TRUE(EventLog::events().empty());
    // Nine inputs leave two commands, as many as there are other keys pressed while Alt is held.
    ASSERT_EQ(commands().size(), 2u);
    for (const platform::Message& m : commands())
        EXPECT_EQ(m.wParam, platform::makeWParam(1024, 1));
}

TEST_F(RealWindowTest, ActivationAndCloseRequests) {
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    windowEvent(SDL_WINDOWEVENT_CLOSE);
    window.processEvents();
    std::vector<int32_t> expected = {K_EVENT_DEACTIVATE, K_EVENT_ACTIVATE};
    EXPECT_EQ(EventLog::types(), expected);
    // A close request only raises the quit flag; the window still exists afterwards.
    EXPECT_TRUE(window.isQuit());
    EXPECT_TRUE(platform::isWindow(window.getWindowHandle()));

    // With no window manager the window counts as in front, so the flip never waits for focus.
    EXPECT_TRUE(window.hasFocus());
    // Two calls are needed, as the first frame measures 0 and only the second has an earlier one
    // to measure from.
    window.endFrame(true);
    window.endFrame(true);
    EXPECT_LT(window.getFrameTime(), 2000.0);
}

TEST_F(RealWindowTest, PauseKeepsTheWindowPumped) {
    motion(7, 9);
    // The window's processEvents is not called here, so the motion can only arrive if the pause
    // itself pumps.
    KMiscTools::pause(3, true);
    ASSERT_EQ(EventLog::types(), std::vector<int32_t>{K_EVENT_MOUSEMOVE});
    EXPECT_EQ(EventLog::events()[0].mouseX, 7);
}
#endif

TEST_F(RealWindowTest, DesktopModesAndClipboard) {
    EXPECT_GT(window.getDesktopWidth(), 0);
    EXPECT_GT(window.getDesktopHeight(), 0);
    // Every mode of more than 14 bits, in the display's order, until the callback says stop. (The
    // off-screen display reports a single mode of 0 bits, which must stay out.)
    static std::vector<KDisplayMode> seen;
    // Static variables can be used in the lambda without a capture, and only a lambda without
    // captures converts to a plain function pointer.
    static size_t stopAfter = 0;
    auto collect = [](KDisplayMode* mode) {
        seen.push_back(*mode);
        return seen.size() < stopAfter;
    };
    std::vector<platform::DisplayMode> deepModes;
    for (const platform::DisplayMode& mode : platform::displayModes())
        if (mode.bitsPerPixel > 14)
            deepModes.push_back(mode);
    // One more than expected, so the callback never says stop by itself. With 3 deep modes the
    // limit is 4: the third call still returns true, and a wrongly reported fourth mode would be
    // recorded and fail the size check.
    stopAfter = deepModes.size() + 1;
    window.enumerateDisplayModes(collect);
    ASSERT_EQ(seen.size(), deepModes.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].width, deepModes[i].width) << i;
        EXPECT_EQ(seen[i].height, deepModes[i].height) << i;
        EXPECT_EQ(seen[i].bitsPerPixel, deepModes[i].bitsPerPixel) << i;
    }
    if (!deepModes.empty()) {
        seen.clear();
        // The first call makes the size 1, which is not below 1, so the callback returns false at
        // once.
        stopAfter = 1;
        window.enumerateDisplayModes(collect);
        EXPECT_EQ(seen.size(), 1u) << "stops at the first false";
    }
    EXPECT_TRUE(window.fitsOnDesktop(64, 48));
    EXPECT_FALSE(window.fitsOnDesktop(window.getDesktopWidth() + 1, 48));

    // Full screen takes the desktop's own mode at the desktop's size; a size the display has no
    // mode for is refused and the window stays as it was.
    platform::WindowHandle handle = window.getWindowHandle();
    // Going full screen takes no size of its own; the client size set beforehand decides the mode,
    // so it has to come first.
    platform::setWindowClientSize(handle, 123, 77);
    EXPECT_FALSE(platform::setWindowFullScreen(handle, true));
    EXPECT_FALSE(platform::isWindowFullScreen(handle));
    platform::setWindowClientSize(handle, window.getDesktopWidth(), window.getDesktopHeight());
    EXPECT_TRUE(platform::setWindowFullScreen(handle, true));
    EXPECT_TRUE(platform::isWindowFullScreen(handle));
    EXPECT_TRUE(platform::setWindowFullScreen(handle, false));
    EXPECT_FALSE(platform::isWindowFullScreen(handle));

    // UTF-8 must come back byte for byte. The escape ends before the "l" because that is no hex
    // digit; a letter from a to f there would be read as part of it.
    EXPECT_TRUE(platform::setClipboardText("K\xC3\xA9lvara"));
    EXPECT_EQ(platform::getClipboardText(), "K\xC3\xA9lvara");
}

TEST(FrameTime, AverageOfTheLastFrames) {
    FakeWindow window;
    ASSERT_TRUE(window.createGameWindow(320, 240, 32, true, "frames", 0));
    // Before any frame has ended, the time reads as 60 frames a second, about 16.67 ms, and a
    // reset returns to that value.
    EXPECT_NEAR(window.getFrameTime(), 1000.0 / 60.0, 1e-9);
    window.endFrame(false); // the first frame after a reset measures 0
    EXPECT_EQ(window.getFrameTime(), 0.0);
    window.resetFrameTime();
    EXPECT_NEAR(window.getFrameTime(), 1000.0 / 60.0, 1e-9);
}

} // namespace
