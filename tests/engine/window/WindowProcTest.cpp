/*
 * Feeds native messages to the window procedure and checks the engine events, return values, quit
 * flag and pointer visibility that follow. Engine events land in EventLog and native messages in
 * Win32Log, and the answer each recorder returns steers how the procedure goes on. Most tests call
 * the procedure directly through send(); the accelerator test posts to the queue and pumps it,
 * because that translation belongs to the pump. The key table tests check the mapping from virtual
 * keys to engine codes, before and after a window exists.
 */
#include "FakeWindow.h"

#include "engine/window/KTouchEmulation.h"
#include "platform/window/Keys.h"
#include "platform/window/Messages.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using platform::makeLParam;

// Recorder for the native callback. It is handed over as a plain function without a context
// argument, so the list and the answer have to be static and SetUp has to restore them for the
// next test.
struct Win32Log {
    static std::vector<platform::Message>& seen() {
        static std::vector<platform::Message> list;
        return list;
    }
    // What record() returns to the window procedure: true lets the message become an engine event,
    // false suppresses that event.
    static bool answer;
    static bool record(platform::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
        platform::Message m;
        m.window = window;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        seen().push_back(m);
        return answer;
    }
};
bool Win32Log::answer = true;

class WindowProcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EventLog::clear();
        Win32Log::seen().clear();
        Win32Log::answer = true;
        KTouchEmulation::reset();
        ASSERT_TRUE(window.createGameWindow(800, 600, 32, true, "test", 0));
        window.setCallback(&EventLog::record);
        handle = window.getWindowHandle();
        // Key, character, wheel and activation messages carry no pointer position in these tests,
        // yet their events are expected at (10, 20). That position comes from the pointer itself,
        // so it must be placed before a message is sent.
        platform::warpPointer(handle, 10, 20);
    }
    void TearDown() override {
        window.setTouchEmulation(false);
        KMiscTools::setPointerHidden(false);
        // The display count is not tied to a window, since its calls take none. A test that leaves
        // it below 0 would hand a hidden pointer to the next one, so it is raised until the
        // pointer shows again.
        while (platform::pointerDisplayCount() < 0)
            platform::showPointer(true);
    }
    intptr_t send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return KWindow::windowProc(handle, message, wParam, lParam);
    }

    FakeWindow window;
    platform::WindowHandle handle = nullptr;
};

// The fields compared for one event. A keyCode of 100 means no engine key, which is why mouse,
// activation and character events carry it too.
struct ExpectedEvent {
    int32_t type;
    int32_t button;
    int32_t keyCode;
    uint32_t virtualKey;
    uint8_t keyByte;
    uint32_t character;
    int16_t wheelDelta;
};

// One message and the events it must give, in order; an empty list means that the message must not
// reach the event callback.
struct ProcCase {
    const char* name;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    std::vector<ExpectedEvent> events;
};

TEST_F(WindowProcTest, MessagesBecomeEngineEvents) {
    // Bits 0 to 15 of a key message's lParam are the repeat count, here 1, and bits 16 to 23 the
    // scan code, here 0x1E. A key down reports that scan code as keyByte, whereas a key up reports
    // the low byte of the virtual key: the F1 release below carries 0x1E as well but expects kVkF1
    // & 0xFF.
    const intptr_t keyA = 1 | (0x1E << 16);
    // A double click counts as a press first, so the mouse down precedes the double-click event.
    // The wheel distance is the signed high word of wParam: 0xFF88 reads as -120, and 240 arrives
    // as one event, not as two. Characters that fit in a byte, such as 0xE9, give a byte event and
    // a wide event; 0x263A does not fit and gives the wide one alone.
    const std::vector<ProcCase> cases = {
        {"move", platform::kWmMouseMove, 0, makeLParam(10, 20), {{K_EVENT_MOUSEMOVE, 0, 100, 0, 0, 0, 0}}},
        {"left down",
         platform::kWmLButtonDown,
         1,
         makeLParam(10, 20),
         {{K_EVENT_MOUSEDOWN, 1, 100, 0, 0, 0, 0}}},
        {"right up",
         platform::kWmRButtonUp,
         0,
         makeLParam(10, 20),
         // the system follows a right release with its context-menu request
         {{K_EVENT_MOUSEUP, 2, 100, 0, 0, 0, 0}, {K_EVENT_CONTEXTMENU, 0, 100, 0, 0, 0, 0}}},
        {"middle down",
         platform::kWmMButtonDown,
         0,
         makeLParam(10, 20),
         {{K_EVENT_MOUSEDOWN, 3, 100, 0, 0, 0, 0}}},
        {"left double click",
         platform::kWmLButtonDblClk,
         1,
         makeLParam(10, 20),
         {{K_EVENT_MOUSEDOWN, 1, 100, 0, 0, 0, 0}, {K_EVENT_DBLCLICK, 1, 100, 0, 0, 0, 0}}},
        {"right double click",
         platform::kWmRButtonDblClk,
         2,
         makeLParam(10, 20),
         {{K_EVENT_MOUSEDOWN, 2, 100, 0, 0, 0, 0}, {K_EVENT_DBLCLICK, 2, 100, 0, 0, 0, 0}}},
        {"wheel back",
         platform::kWmMouseWheel,
         platform::makeWParam(0, uint16_t(int16_t(-120))),
         0,
         {{K_EVENT_WHEEL, 0, 100, 0, 0, 0, -120}}},
        {"wheel two notches",
         platform::kWmMouseWheel,
         platform::makeWParam(0, 240),
         0,
         {{K_EVENT_WHEEL, 0, 100, 0, 0, 0, 240}}},
        {"key down", platform::kWmKeyDown, 'A', keyA, {{K_EVENT_KEYDOWN, 0, 25, 'A', 0x1E, 0, 0}}},
        {"key up",
         platform::kWmKeyUp,
         platform::kVkF1,
         keyA | (3u << 30),
         {{K_EVENT_KEYUP, 0, 10, platform::kVkF1, platform::kVkF1 & 0xFF, 0, 0}}},
        {"shift down",
         platform::kWmKeyDown,
         platform::kVkShift,
         1 | (0x2A << 16),
         {{K_EVENT_KEYDOWN, 0, 6, platform::kVkShift, 0x2A, 0, 0}}},
        {"unlisted key",
         platform::kWmKeyDown,
         platform::kVkPause,
         1,
         {{K_EVENT_KEYDOWN, 0, 100, platform::kVkPause, 0, 0, 0}}},
        {"latin character",
         platform::kWmChar,
         0xE9,
         1,
         {{K_EVENT_CHAR, 0, 100, 0, 0xE9, 0, 0}, {K_EVENT_CHARACTER, 0, 100, 0, 0, 0xE9, 0}}},
        {"control character",
         platform::kWmChar,
         0x08,
         1,
         {{K_EVENT_CHAR, 0, 100, 0, 0x08, 0, 0}, {K_EVENT_CHARACTER, 0, 100, 0, 0, 0x08, 0}}},
        {"wide character", platform::kWmChar, 0x263A, 1, {{K_EVENT_CHARACTER, 0, 100, 0, 0, 0x263A, 0}}},
        {"activate", platform::kWmActivate, platform::kWaActive, 0, {{K_EVENT_ACTIVATE, 0, 100, 0, 0, 0, 0}}},
        {"activate by click",
         platform::kWmActivate,
         platform::kWaClickActive,
         0,
         {{K_EVENT_ACTIVATE, 0, 100, 0, 0, 0, 0}}},
        {"deactivate",
         platform::kWmActivate,
         platform::kWaInactive,
         0,
         {{K_EVENT_DEACTIVATE, 0, 100, 0, 0, 0, 0}}},
        {"system key", platform::kWmSysKeyDown, platform::kVkF10, 1, {}},
        {"alt with a key", platform::kWmSysKeyDown, 'X', 1 | (1 << 29), {}},
        {"system character", platform::kWmSysChar, 'x', 1 | (1 << 29), {}},
        {"accelerator command", platform::kWmCommand, platform::makeWParam(1024, 1), 0, {}},
    };
    for (const ProcCase& c : cases) {
        SCOPED_TRACE(c.name);
        EventLog::clear();
        send(c.message, c.wParam, c.lParam);
        const auto& got = EventLog::events();
        // Must stop the test on a mismatch, because the loop below indexes both lists by the same
        // i.
        ASSERT_EQ(got.size(), c.events.size());
        for (size_t i = 0; i < got.size(); ++i) {
            const ExpectedEvent& want = c.events[i];
            EXPECT_EQ(got[i].type, want.type) << i;
            EXPECT_EQ(got[i].button, want.button) << i;
            EXPECT_EQ(got[i].keyCode, want.keyCode) << i;
            EXPECT_EQ(got[i].virtualKey, want.virtualKey) << i;
            EXPECT_EQ(got[i].keyByte, want.keyByte) << i;
            EXPECT_EQ(got[i].character, want.character) << i;
            EXPECT_EQ(got[i].wheelDelta, want.wheelDelta) << i;
            if (want.type == K_EVENT_CHAR) {
                // the byte form carries nothing else
                EXPECT_EQ(got[i].mouseX, 0);
                // The byte event is not filled from the native message, so its message field stays
                // 0 and its position is not that of the pointer.
                EXPECT_EQ(got[i].message, 0u);
            } else {
                EXPECT_EQ(got[i].mouseX, 10);
                EXPECT_EQ(got[i].mouseY, 20);
            }
        }
        // The last event is the one that still carries the native message; in a character pair the
        // first one does not. The right release is left out because its last event stems from the
        // context-menu request, a different message.
        if (!got.empty() && got.back().type != K_EVENT_CONTEXTMENU) {
            EXPECT_EQ(got.back().message, c.message);
            // The event keeps 32 bits of lParam. A key up has bit 31 set, so the value turns
            // negative there and the expected one has to be narrowed the same way.
            EXPECT_EQ(got.back().lParam, int32_t(c.lParam));
        }
    }
}

TEST_F(WindowProcTest, CloseSetsQuitAndKeepsTheWindow) {
    window.setWin32Callback(&Win32Log::record);
    EXPECT_FALSE(window.isQuit());
    // The answer 1 tells that the close was taken care of here; the window is not destroyed, and
    // it is up to the reader of the quit flag to end the program.
    EXPECT_EQ(send(platform::kWmClose, 0, 0), 1);
    EXPECT_TRUE(window.isQuit());
    EXPECT_TRUE(platform::isWindow(handle));
    ASSERT_EQ(Win32Log::seen().size(), 1u);
    EXPECT_EQ(Win32Log::seen()[0].message, platform::kWmClose);

    // A window that posts a quit message on close leaves it for whoever reads the queue.
    window.setQuit(false);
    window.setPostQuitOnClose(true);
    EXPECT_EQ(send(platform::kWmClose, 0, 0), 1);
    platform::Message quit;
    // A quit message belongs to no window, so it is fetched with a null handle. That call also
    // removes it, after which a read limited to this window finds nothing.
    ASSERT_TRUE(platform::peekMessage(quit, nullptr, true));
    EXPECT_EQ(quit.message, platform::kWmQuit);
    EXPECT_FALSE(platform::peekMessage(quit, handle, true));
}

TEST_F(WindowProcTest, DisturbingSystemCommandsAreSwallowed) {
    // The menu key, the screen saver and the monitor's power saving would interrupt a running
    // game. Each command is answered with 0 and gives no event.
    for (uintptr_t command : {platform::kScKeyMenu, platform::kScScreenSave, platform::kScMonitorPower}) {
        EXPECT_EQ(send(platform::kWmSysCommand, command, 0), 0);
        EXPECT_TRUE(EventLog::events().empty());
    }
    // Alt+F4 still closes through the system's own handling, as a close request.
    send(platform::kWmSysKeyDown, platform::kVkF4, 1 | (1 << 29));
    // No pump runs in this test, so the close request must have come back into the window
    // procedure before send() returned.
    EXPECT_TRUE(window.isQuit());
    EXPECT_TRUE(platform::isWindow(handle));
}

TEST_F(WindowProcTest, CallbackAnswersSteerTheHandling) {
    // An event callback that refuses makes the procedure answer 0 and skip the close handling.
    EventLog::answer = false;
    EXPECT_EQ(send(platform::kWmActivate, platform::kWaActive, 0), 0);
    EXPECT_EQ(EventLog::events().size(), 1u);

    // A native callback that refuses suppresses the event, but a close still sets the quit flag.
    EventLog::clear();
    Win32Log::answer = false;
    window.setWin32Callback(&Win32Log::record);
    send(platform::kWmLButtonDown, 1, 0);
    EXPECT_TRUE(EventLog::events().empty());
    // The native refusal holds back the engine event of the close too, but neither the answer 1
    // nor the quit flag depends on it.
    EXPECT_EQ(send(platform::kWmClose, 0, 0), 1);
    EXPECT_TRUE(window.isQuit());
    EXPECT_TRUE(EventLog::events().empty());
}

TEST_F(WindowProcTest, PumpTurnsAcceleratorsIntoCommandsAndKeysIntoCharacters) {
    window.setWin32Callback(&Win32Log::record);
    // Alt+Enter and F10 become command 1024; the key messages themselves are consumed.
    platform::postMessage(handle, platform::kWmSysKeyDown, platform::kVkReturn, 1 | (0x1C << 16) | (1 << 29));
    platform::postMessage(handle, platform::kWmSysKeyDown, platform::kVkF10, 1 | (0x44 << 16));
    // Enter without Alt is an ordinary key with its character; backspace and escape likewise.
    platform::postMessage(handle, platform::kWmKeyDown, platform::kVkReturn, 1 | (0x1C << 16));
    platform::postMessage(handle, platform::kWmKeyDown, platform::kVkBack, 1 | (0x0E << 16));
    platform::postMessage(handle, platform::kWmKeyDown, platform::kVkEscape, 1 | (0x01 << 16));
    platform::postMessage(handle, platform::kWmKeyUp, platform::kVkEscape, 1 | (0x01 << 16) | (3u << 30));
    // The messages have to be posted and pumped: the same F10 sent straight to the procedure gives
    // no command, as the message table shows.
    window.processEvents();

    std::vector<std::pair<uint32_t, uintptr_t>> seen;
    for (const platform::Message& m : Win32Log::seen())
        seen.push_back({m.message, m.wParam});
    // 0x10400 is 1 in the high word, the mark of an accelerator, and 0x400 = 1024 in the low word,
    // the command. Each of the three plain key presses is followed by its character, while the
    // escape release has none.
    std::vector<std::pair<uint32_t, uintptr_t>> expected = {
        {platform::kWmCommand, 0x10400}, {platform::kWmCommand, 0x10400}, {platform::kWmKeyDown, 0x0D},
        {platform::kWmChar, 0x0D},       {platform::kWmKeyDown, 0x08},    {platform::kWmChar, 0x08},
        {platform::kWmKeyDown, 0x1B},    {platform::kWmChar, 0x1B},       {platform::kWmKeyUp, 0x1B},
    };
    EXPECT_EQ(seen, expected);
    std::vector<int32_t> types = EventLog::types();
    // The two commands give no engine event. Three presses give a key down, a byte character and a
    // wide character each, and the release adds one more: 3 * 3 + 1 = 10.
    std::vector<int32_t> expectedTypes = {
        K_EVENT_KEYDOWN,   K_EVENT_CHAR,    K_EVENT_CHARACTER, K_EVENT_KEYDOWN,   K_EVENT_CHAR,
        K_EVENT_CHARACTER, K_EVENT_KEYDOWN, K_EVENT_CHAR,      K_EVENT_CHARACTER, K_EVENT_KEYUP};
    EXPECT_EQ(types, expectedTypes);
    EXPECT_EQ(EventLog::events()[0].keyCode, 7);
}

TEST_F(WindowProcTest, PointerVisibilityFollowsTheFrameCrossings) {
    KMiscTools::setPointerHidden(true);
    // The pointer shows while the display count is 0 or more. The loop starts the test from a
    // hidden pointer, so that the first crossing has something to change.
    while (platform::pointerDisplayCount() >= 0)
        platform::showPointer(false);

    // Over the window frame the pointer has to be visible even though the game hides it, since the
    // player needs it to move or close the window.
    send(platform::kWmNcMouseMove, 0, 0);
    EXPECT_TRUE(window.pointerIsOverFrame());
    EXPECT_GE(platform::pointerDisplayCount(), 0);
    EXPECT_FALSE(window.isCursorInWindow());

    // Back in the client area the hidden setting applies again and the count drops below 0.
    send(platform::kWmMouseMove, 0, 0);
    EXPECT_FALSE(window.pointerIsOverFrame());
    EXPECT_LT(platform::pointerDisplayCount(), 0);
    EXPECT_TRUE(window.isCursorInWindow());

    // Losing the focus in windowed mode gives the pointer back and skips the next foreground wait.
    send(platform::kWmActivate, platform::kWaInactive, 0);
    EXPECT_GE(platform::pointerDisplayCount(), 0);
    EXPECT_TRUE(window.skipsForegroundWait());
    // Regaining the focus hides the pointer again without a mouse move in between.
    send(platform::kWmActivate, platform::kWaActive, 0);
    EXPECT_LT(platform::pointerDisplayCount(), 0);
}

// Runs in a process of its own (see below): no window has built the reverse table there.
TEST(KeyTable, DISABLED_EveryKeyIsNoneBeforeAWindowExists) {
    // Shift and A map to 6 and 25 once a window exists; until then both answer 100, no key.
    EXPECT_EQ(KInputPoll::getKeyCode(platform::kVkShift), 100);
    EXPECT_EQ(KInputPoll::getKeyCode('A'), 100);
}

// The first half needs a process in which no window has been created, which earlier tests in this
// one may have done. A forked child would inherit the filled table, so it replaces itself with a
// new run of the same program. The second half creates a window here and checks the filled table.
TEST(KeyTable, EngineCodesOfVirtualKeys) {
    testsupport::ChildResult fresh = testsupport::runInChild([] {
        // The DISABLED_ prefix keeps the helper test out of ordinary runs, so the child has to ask
        // for it by name and also switch disabled tests on.
        execl("/proc/self/exe", "test", "--gtest_filter=KeyTable.DISABLED_EveryKeyIsNoneBeforeAWindowExists",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        // Reached only when execl fails, since a successful call does not return.
        return 127;
    });
    EXPECT_TRUE(fresh.exited);
    EXPECT_EQ(fresh.exitCode, 0) << fresh.output;

    FakeWindow window;
    ASSERT_TRUE(window.createGameWindow(640, 480, 32, true, "keys", 0));
    // Letters run on from 25 and digits from 51, so 'Z' is 25 + 25 = 50 and '9' is 51 + 9 = 60;
    // F12 is 10 + 11 = 21. Keys without an engine code give 100, and so does 300, which lies
    // beyond the 8-bit range of virtual keys.
    const std::vector<std::pair<uint32_t, int32_t>> cases = {
        {platform::kVkShift, 6},
        {platform::kVkControl, 9},
        {platform::kVkLeft, 0},
        {platform::kVkDown, 2},
        {platform::kVkReturn, 7},
        {platform::kVkF1, 10},
        {platform::kVkF1 + 11, 21},
        {platform::kVkEscape, 24},
        {'A', 25},
        {'D', 28},
        {'Z', 50},
        {'0', 51},
        {'9', 60},
        {platform::kVkNumpad0, 61},
        {platform::kVkDivide, 75},
        {platform::kVkClear, 76},
        {platform::kVkMenu, 77},
        {186, 82},
        {192, 88},
        {219, 89},
        {222, 92},
        {platform::kVkNext, 99},
        {platform::kVkLButton, 100},
        {platform::kVkPause, 100},
        {300, 100},
    };
    for (const auto& [virtualKey, code] : cases)
        EXPECT_EQ(KInputPoll::getKeyCode(virtualKey), code) << virtualKey;
    // The no-key value and the number after it must read as not pressed, so a caller may pass on
    // the result of getKeyCode unchecked.
    EXPECT_FALSE(KInputPoll::isKeyDown(100));
    EXPECT_FALSE(KInputPoll::isKeyDown(101));
}

} // namespace
