/*
 * Sends mouse input through the touch emulation and checks which engine events come out, and in
 * which order. The fixture's tests go through KWindow::windowProc, while the timing test calls
 * translateAt, the recorder and followUp by hand so that it can choose the clock reading. Both end
 * in EventLog, which steps() reduces to comparable Step values. The log and the emulation keep
 * static state, so both are put back before a result is compared.
 */
#include "FakeWindow.h"

#include "engine/window/KTouchEmulation.h"
#include "platform/window/Messages.h"

#include <gtest/gtest.h>

namespace {

using platform::makeLParam;

struct Step {
    int32_t type;
    int32_t phase; // touch phase, or the button of a mouse record
    int32_t x;
    int32_t y;
};

// Touch and double-tap records hold their position in touchX and touchY, the others in mouseX and
// mouseY. The phase of a double tap is not compared; 0 is written for it.
std::vector<Step> steps() {
    std::vector<Step> out;
    for (const KEvent& e : EventLog::events()) {
        if (e.type == K_EVENT_TOUCH || e.type == K_EVENT_DOUBLETAP)
            out.push_back({e.type, e.type == K_EVENT_TOUCH ? e.touchPhase : 0, e.touchX, e.touchY});
        else
            out.push_back({e.type, e.button, e.mouseX, e.mouseY});
    }
    return out;
}

bool operator==(const Step& a, const Step& b) {
    return a.type == b.type && a.phase == b.phase && a.x == b.x && a.y == b.y;
}

void PrintTo(const Step& s, std::ostream* os) {
    *os << "{" << s.type << "," << s.phase << "," << s.x << "," << s.y << "}";
}

class TouchEmulationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EventLog::clear();
        KTouchEmulation::reset();
        ASSERT_TRUE(window.createGameWindow(800, 600, 32, true, "touch", 0));
        window.setCallback(&EventLog::record);
        window.setTouchEmulation(true);
        handle = window.getWindowHandle();
    }
    void TearDown() override { window.setTouchEmulation(false); }
    // A mouse message with the pointer at (x, y), as the queue hands it over.
    void mouse(uint32_t message, int x, int y) {
        // The pointer and the packed coordinates agree, so the result is the same whichever of
        // them the window procedure reads.
        platform::warpPointer(handle, x, y);
        KWindow::windowProc(handle, message, 0, makeLParam(x, y));
    }

    FakeWindow window;
    platform::WindowHandle handle = nullptr;
};

TEST_F(TouchEmulationTest, PressMoveReleaseGiveTouchesAndAHeldBackMouseRelease) {
    // A right press gives no event while the emulation is on, and it opens no touch, as the
    // following move shows.
    mouse(platform::kWmRButtonDown, 5, 5);
    mouse(platform::kWmMouseMove, 6, 6); // no touch open: nothing
    EXPECT_TRUE(EventLog::events().empty());

    mouse(platform::kWmLButtonDown, 10, 20);
    EXPECT_TRUE(KInputPoll::isTouchDown());
    EXPECT_EQ(KInputPoll::getMouseX(), 10); // the touch point stands for the pointer
    mouse(platform::kWmMouseMove, 12, 24);
    mouse(platform::kWmLButtonUp, 12, 24);
    EXPECT_FALSE(KInputPoll::isTouchDown());
    // The press gives touch phase 0 plus a mouse down and a move at the same point, the move gives
    // phase 1, and the release gives phase 2 alone because its mouse up is held back.
    std::vector<Step> expected = {
        {K_EVENT_TOUCH, 0, 10, 20}, {K_EVENT_MOUSEDOWN, 1, 10, 20}, {K_EVENT_MOUSEMOVE, 0, 10, 20},
        {K_EVENT_TOUCH, 1, 12, 24}, {K_EVENT_MOUSEMOVE, 0, 12, 24}, {K_EVENT_TOUCH, 2, 12, 24},
    };
    EXPECT_EQ(steps(), expected);
    // A moved touch remembers the point before it, here x 10 from the press; a first touch has
    // none and reports -1.
    EXPECT_EQ(EventLog::events()[3].touchPrevX, 10);
    EXPECT_EQ(EventLog::events()[0].touchPrevX, -1);
    EXPECT_EQ(EventLog::events()[0].mouseX, 0);
    EXPECT_EQ(EventLog::events()[1].keyCode, 0); // records of the emulation are plain zero-filled

    // The mouse release waits for 20 ms of frames, then moves the pointer off every control.
    EventLog::clear();
    // 15 ms is short of the wait; the next 5 ms bring the sum to exactly 20, which is enough.
    KTouchEmulation::update(15, &EventLog::record);
    EXPECT_TRUE(EventLog::events().empty());
    KTouchEmulation::update(5, &EventLog::record);
    expected = {{K_EVENT_MOUSEUP, 1, 12, 24}, {K_EVENT_MOUSEMOVE, 1, -1000, -1000}};
    EXPECT_EQ(steps(), expected);
    EventLog::clear();
    KTouchEmulation::update(100, &EventLog::record);
    EXPECT_TRUE(EventLog::events().empty());
}

TEST_F(TouchEmulationTest, DeactivationEndsAnOpenTouch) {
    mouse(platform::kWmLButtonDown, 30, 40);
    EventLog::clear();
    KWindow::windowProc(handle, platform::kWmActivate, platform::kWaInactive, 0);
    // The touch ends at its last known point, that of the press, and the deactivation itself is
    // not reported.
    std::vector<Step> expected = {{K_EVENT_TOUCH, 2, 30, 40}};
    EXPECT_EQ(steps(), expected);
    // Without an open touch a deactivation is reported as such.
    EventLog::clear();
    KWindow::windowProc(handle, platform::kWmActivate, platform::kWaInactive, 0);
    ASSERT_EQ(EventLog::events().size(), 1u);
    EXPECT_EQ(EventLog::events()[0].type, K_EVENT_DEACTIVATE);
}

// The double-tap timing, driven with explicit clock readings.
struct TapCase {
    const char* name;
    int32_t secondPressAt;
    std::vector<Step> expected;
};

// The limit is exclusive: 1300 - 1000 = 300 counts as a double tap, 1500 - 1000 = 500 no longer
// does.
TEST(TouchEmulationTiming, SecondPressWithin500MsIsADoubleTap) {
    const std::vector<TapCase> cases = {
        {"300 ms apart",
         300,
         {{K_EVENT_DOUBLETAP, 0, 7, 8},
          {K_EVENT_TOUCH, 0, 7, 8},
          {K_EVENT_MOUSEDOWN, 1, 7, 8},
          {K_EVENT_MOUSEMOVE, 0, 7, 8},
          {K_EVENT_DBLCLICK, 1, 7, 8}}},
        {"500 ms apart",
         500,
         {{K_EVENT_TOUCH, 0, 7, 8}, {K_EVENT_MOUSEDOWN, 1, 7, 8}, {K_EVENT_MOUSEMOVE, 0, 7, 8}}},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case ends with a touch still open, which must be gone before the clock
        // readings start again at 1000.
        KTouchEmulation::reset();
        auto press = [](int32_t at) {
            KEvent e;
            e.type = K_EVENT_MOUSEDOWN;
            e.button = 1;
            e.mouseX = 7;
            e.mouseY = 8;
            KTouchEmulation::translateAt(&e, &EventLog::record, at);
            EventLog::record(&e);
            KTouchEmulation::followUp(&e, &EventLog::record);
        };
        auto release = [] {
            KEvent e;
            e.type = K_EVENT_MOUSEUP;
            e.button = 1;
            e.mouseX = 7;
            e.mouseY = 8;
            // The release is stamped 0, yet the 300 ms case still gives its double tap: the
            // interval runs from press to press.
            KTouchEmulation::translateAt(&e, &EventLog::record, 0);
            EventLog::record(&e);
            KTouchEmulation::followUp(&e, &EventLog::record);
        };
        press(1000);
        release();
        EventLog::clear();
        // The second press comes before the held-back release went out: that one is sent first.
        press(1000 + c.secondPressAt);
        std::vector<Step> expected = {{K_EVENT_MOUSEUP, 1, 7, 8}, {K_EVENT_MOUSEMOVE, 1, -1000, -1000}};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(steps(), expected);
        EventLog::clear();
    }
}

} // namespace
