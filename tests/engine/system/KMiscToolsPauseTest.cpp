/*
 * Tests the waiting, clock and message box functions of KMiscTools without real time or a real
 * window. The fixture swaps in a scripted clock and hooks that record their calls, and takes them
 * out again after each case because they are set for the whole process. A separate case uses the
 * real clock to measure how much processor time a pause costs.
 */
#include "engine/system/KMiscTools.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <cstdint>
#include <ctime>
#include <vector>

namespace {

// A clock that moves by the next step of a script at every reading (1 ms once it runs out).
std::vector<int64_t> g_steps;
size_t g_stepIndex = 0;
int64_t g_now = 0;

// Steps are in milliseconds and the clock in nanoseconds, so a step of 250 adds 250000000. The
// step is added before the value is returned, so the first reading already includes the first
// step.
int64_t scriptedClock() {
    int64_t step = g_stepIndex < g_steps.size() ? g_steps[g_stepIndex++] : 1;
    g_now += step * 1000000;
    return g_now;
}

int g_pumps = 0;
KWindow* g_pumpedWindow = nullptr;
void countPump(KWindow* window) {
    ++g_pumps;
    g_pumpedWindow = window;
}

class KMiscToolsPause : public ::testing::Test {
  protected:
    void SetUp() override {
        g_steps.clear();
        g_stepIndex = 0;
        g_now = 1000000000000000000; // far beyond the real clock's start
        g_pumps = 0;
        g_pumpedWindow = nullptr;
        KMiscToolsWindowHooks hooks;
        hooks.processEvents = countPump;
        KMiscTools::setWindowHooks(hooks);
        platform::setClockSource(scriptedClock);
    }
    void TearDown() override {
        platform::setClockSource(nullptr);
        KMiscTools::setWindowHooks(KMiscToolsWindowHooks());
        KMiscTools::setCurrentWindow(nullptr);
    }
    // Only an address to pass on and compare: there is no KWindow behind it, so nothing may read
    // through it.
    KWindow* fakeWindow() { return reinterpret_cast<KWindow*>(&windowStandIn); }
    int windowStandIn = 0;
};

} // namespace

TEST_F(KMiscToolsPause, PumpsTheCurrentWindowUntilTheTimeHasPassed) {
    KMiscTools::setCurrentWindow(fakeWindow());
    // The first 0 is the reading on entry, the second the first turn; after that each reading adds
    // 1 ms.
    g_steps = {0, 0};
    KMiscTools::pause(5, true);
    // Turns at 0, 1, 2, 3, 4 and 5 ms after entry: one pump each, the last at 5 ms.
    EXPECT_EQ(g_pumps, 6);
    EXPECT_EQ(g_pumpedWindow, fakeWindow());
}

TEST_F(KMiscToolsPause, NeverPumpsWithoutAWindowOrWhenNotAsked) {
    KMiscTools::pause(3, true);
    EXPECT_EQ(g_pumps, 0);
    KMiscTools::setCurrentWindow(fakeWindow());
    KMiscTools::pause(3, false);
    EXPECT_EQ(g_pumps, 0);
}

// The pump comes before the check of the time, so even a wait that is already over handles events
// once.
TEST_F(KMiscToolsPause, ZeroOrNegativeTimeReturnsAfterOneTurn) {
    KMiscTools::setCurrentWindow(fakeWindow());
    KMiscTools::pause(0, true);
    EXPECT_EQ(g_pumps, 1);
    KMiscTools::pause(-5, true);
    EXPECT_EQ(g_pumps, 2);
}

TEST_F(KMiscToolsPause, ClockGoingBackwardsEndsTheWait) {
    KMiscTools::setCurrentWindow(fakeWindow());
    // Relative to entry the readings are 0, +1 and -9 ms. A pause that only waited for +1000 would
    // need another 1009 readings.
    g_steps = {0, 1, -10};
    KMiscTools::pause(1000, true);
    EXPECT_EQ(g_pumps, 1) << "pumped once at +1 ms, then stopped on the negative reading";
}

// On the real clock: the loader waits with pause all the time, and a spinning wait would keep a
// processor busy for as long as it lasts.
TEST(KMiscToolsPauseRealClock, SleepsInsteadOfSpinning) {
    for (bool pumpEvents : {false, true}) {
        timespec cpuBefore{}, cpuAfter{};
        // This clock stands still while the thread sleeps, so a spinning wait would show about 300
        // ms here and a sleeping one almost nothing.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
        int32_t before = KMiscTools::getMilliseconds();
        KMiscTools::pause(300, pumpEvents);
        int32_t waited = KMiscTools::getMilliseconds() - before;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
        // The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s gives 1000 -
        // 800 = 200 ms.
        double busyMs = double(cpuAfter.tv_sec - cpuBefore.tv_sec) * 1000.0 +
                        double(cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e6;
        EXPECT_GE(waited, 300) << "pumping " << pumpEvents;
        EXPECT_LT(busyMs, 100.0) << "pumping " << pumpEvents;
    }
}

TEST_F(KMiscToolsPause, MillisecondsFollowTheClock) {
    // Each call takes one reading, so the two lie exactly 250 ms apart.
    g_steps = {0, 250};
    int32_t before = KMiscTools::getMilliseconds();
    int32_t after = KMiscTools::getMilliseconds();
    EXPECT_EQ(after - before, 250);
}

namespace {
std::vector<std::string> g_calls;
void recordSuspend(KWindow*) {
    g_calls.push_back("suspend");
}
void recordPointer(bool visible) {
    g_calls.push_back(visible ? "show" : "hide");
    if (visible) {
        EXPECT_FALSE(KMiscTools::isPointerHidden()) << "the flag is clear while the box is up";
    }
}
} // namespace

TEST_F(KMiscToolsPause, MessageBoxShowsAHiddenPointerAndSuspendsFullScreen) {
    setenv("KELVARA_HEADLESS", "1", 1);
    KMiscToolsWindowHooks hooks;
    hooks.suspendFullScreen = recordSuspend;
    hooks.setSystemPointerVisible = recordPointer;
    // Replaces the fixture's hooks as a whole, so countPump is no longer installed; TearDown
    // clears these too.
    KMiscTools::setWindowHooks(hooks);

    g_calls.clear();
    KMiscTools::messageBox("caption", "no window, pointer shown");
    EXPECT_TRUE(g_calls.empty());

    KMiscTools::setCurrentWindow(fakeWindow());
    KMiscTools::setPointerHidden(true);
    KMiscTools::messageBox("caption", "window, pointer hidden");
    // The order counts: the pointer is shown before full screen is suspended, and hidden again
    // only at the end.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"show", "suspend", "hide"}));
    EXPECT_TRUE(KMiscTools::isPointerHidden());
    // TearDown does not reset this flag, so it is cleared here for the cases that follow.
    KMiscTools::setPointerHidden(false);
}
