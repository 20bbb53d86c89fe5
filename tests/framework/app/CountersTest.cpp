/*
 * Checks the text of the per-second rate counter on a scripted clock, and that the loading thread
 * runs once and reports a progress between 0 and 1.
 */
#include "framework/app/PineAppBase.h"
#include "tests/framework/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using apptest::ScriptedClock;

// The rate shows "-" for the first second, then the count of the second that closed.
TEST(PerfCounter, RatePerSecond) {
    ScriptedClock clock;
    Pine::PineAppBase app;
    app.GetAppTime();
    Pine::PerfCounter counter(L"Update  FPS");
    // 50 ticks of 10 ms make 500 ms, so no second has closed yet. The next 60 pass the 1000 ms
    // mark, and 1000 / 10 gives the 100 Hz.
    for (int i = 0; i < 50; ++i) {
        ScriptedClock::advance(10);
        counter.Tick();
    }
    EXPECT_EQ(counter.GetText(), L"Update  FPS: - Hz");
    for (int i = 0; i < 60; ++i) {
        ScriptedClock::advance(10);
        counter.Tick();
    }
    EXPECT_EQ(counter.GetText(), L"Update  FPS: 100 Hz");
}

class LoaderApp : public Pine::PineAppBase {
  public:
    void LoadingThreadProc() override {
        ++runs;
        loadingTotal = 4;
        // 6 / 4 would be 1.5; the reported progress is capped at 1.
        loadingDone = 6; // more than counted
    }
    void SetTotal(int total) { loadingTotal = total; }
    // Atomic because the loading thread writes it and the test thread reads it.
    std::atomic<int> runs{0};
};

TEST(LoadingThread, StartsOnceAndProgressStaysWithinOne) {
    LoaderApp app;
    EXPECT_EQ(app.GetLoadingProgress(), 0.0f); // not started
    app.StartLoadingThread();
    app.StartLoadingThread();
    app.WaitForLoadingThread();
    EXPECT_EQ(app.runs, 1);
    EXPECT_EQ(app.GetLoadingProgress(), 1.0f);
    app.SetTotal(0);
    EXPECT_EQ(app.GetLoadingProgress(), 0.0f); // nothing counted: 0 until handled
    app.UpdateTick();                          // handles the completion
    EXPECT_TRUE(app.IsLoadingFinished());
    EXPECT_EQ(app.GetLoadingProgress(), 1.0f);
}

} // namespace
