#include "framework/app/PineAppBase.h"
#include "framework/widgets/Widget.h"
#include "tests/framework/app/AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using apptest::FakeWindow;
using apptest::ScriptedClock;

// Runs the real main loop on a window without a display; updates, fractional updates and
// presented frames are counted against the scripted clock.
class LoopApp : public Pine::PineAppBase {
  public:
    LoopApp() {
        fake = new FakeWindow();
        window = fake;
        startLoaderAutomatically = false;
    }

    void UpdateTick() override {
        PineAppBase::UpdateTick();
        ++updates;
        ++updatesSinceFlip;
        if (onUpdate)
            onUpdate();
        if (clock.elapsedMs() >= stopAtMs)
            RequestShutdown();
    }
    void UpdateFraction(float value) override {
        PineAppBase::UpdateFraction(value);
        ++fractions;
        lastFraction = value;
    }
    void PresentFrame(int32_t& lastReading, double& owedTime) override {
        mostUpdatesBetweenFrames = std::max(mostUpdatesBetweenFrames, updatesSinceFlip);
        updatesSinceFlip = 0;
        PineAppBase::PresentFrame(lastReading, owedTime);
    }
    void Sleep(int32_t ms) override {
        sleptMs += ms;
        ScriptedClock::advance(ms);
    }

    void SetLoadingFinished(bool finished) { loadingFinished = finished; }
    void SetLoaderDone() {
        loaderStarted = true;
        loaderDone = true;
    }
    int32_t UpdateDepth() const { return updateDepth; }

    ScriptedClock clock;
    FakeWindow* fake;
    double stopAtMs = 1000;
    std::function<void()> onUpdate;
    int updates = 0;
    int fractions = 0;
    float lastFraction = 0;
    int updatesSinceFlip = 0;
    int mostUpdatesBetweenFrames = 0;
    int sleptMs = 0;
};

TEST(MainLoop, WithoutVSyncAboutOneHundredUpdatesASecond) {
    LoopApp app;
    app.SetWaitForVSync(false);
    app.stopAtMs = 2000;
    app.RunMainLoop();
    EXPECT_GE(app.updates, 198);
    EXPECT_LE(app.updates, 202);
    // Every update is shown, and a frame never repeats without an update in between.
    EXPECT_GE(app.fake->flips, app.updates - 2);
    EXPECT_LE(app.fake->flips, app.updates + 1);
    EXPECT_GT(app.sleptMs, 1500);
    EXPECT_EQ(app.lastFraction, 1.0f);
    EXPECT_TRUE(app.fake->isQuit()); // the shutdown asked the window to close
}

// A stall credits at most 200 ms: 20 updates catch up while loading, 10 once it has finished.
TEST(MainLoop, StallIsClampedAndCaughtUpInBoundedSteps) {
    for (bool finished : {false, true}) {
        SCOPED_TRACE(finished);
        LoopApp app;
        app.SetWaitForVSync(false);
        app.SetLoadingFinished(finished);
        app.stopAtMs = 8000;
        int stalls = 0;
        app.onUpdate = [&] {
            if (app.updates == 50 && stalls++ == 0)
                ScriptedClock::advance(5000);
        };
        app.RunMainLoop();
        // The stalled update itself is counted too.
        EXPECT_GE(app.mostUpdatesBetweenFrames, finished ? 9 : 20);
        EXPECT_LE(app.mostUpdatesBetweenFrames, finished ? 10 : 21);
    }
}

TEST(MainLoop, VSyncAtSixtyHertzCarriesTheFraction) {
    for (int reported : {60, 0}) { // a display without a rate counts as 60 Hz
        SCOPED_TRACE(reported);
        LoopApp app;
        app.fake->refresh = reported;
        app.fake->presentMs = 1000.0 / 60.0;
        app.stopAtMs = 5000;
        app.RunMainLoop();
        EXPECT_EQ(app.lastFraction, 100.0f / 60.0f);
        EXPECT_NEAR(app.fake->flips, 300, 3);
        EXPECT_NEAR(app.updates, 500, 5);
        EXPECT_FALSE(app.IsVSyncBroken());
        EXPECT_TRUE(app.GetWaitForVSync());
    }
}

// A display presenting far faster than a vertical-sync pacing expects: the third quick check
// switches to clock pacing, and the setting then reads false.
TEST(MainLoop, FastDisplaySwitchesVSyncPacingOff) {
    LoopApp app;
    app.fake->refresh = 144;
    app.fake->presentMs = 1000.0 / 144.0;
    app.stopAtMs = 10000;
    int updatesWhenBroken = -1;
    app.onUpdate = [&] {
        if (updatesWhenBroken < 0 && app.IsVSyncBroken())
            updatesWhenBroken = app.updates;
    };
    app.RunMainLoop();
    EXPECT_TRUE(app.IsVSyncBroken());
    EXPECT_FALSE(app.GetWaitForVSync());
    EXPECT_GE(updatesWhenBroken, 300);
    EXPECT_LE(updatesWhenBroken, 420);
    // From then on the clock paces: about 100 updates a second over the remaining time.
    double secondsAfter = (10000.0 - updatesWhenBroken * 1000.0 / 144.0) / 1000.0;
    EXPECT_NEAR(app.updates - updatesWhenBroken, secondsAfter * 100, secondsAfter * 3);
}

TEST(MainLoop, ShutdownRequestedBeforeTheLoopRunsNoPass) {
    LoopApp app;
    app.RequestShutdown();
    app.RunMainLoop();
    EXPECT_EQ(app.updates, 0);
    EXPECT_EQ(app.fake->flips, 0);
}

class LoopProbe : public Pine::Widget {
  public:
    explicit LoopProbe(bool* deleted) : deleted(deleted) {}
    ~LoopProbe() override { *deleted = true; }
    bool* deleted;
};

TEST(MainLoop, DeferredDeletionWaitsForTheEndOfThePass) {
    LoopApp app;
    app.SetWaitForVSync(false);
    bool deleted = false;
    auto* probe = new LoopProbe(&deleted);
    bool deletedDuringPass = true;
    app.onUpdate = [&] {
        if (app.updates == 3) {
            app.DeferDelete(probe);
            app.DeferDelete(probe); // handed over twice, deleted once
            app.FlushDeferredDeletes();
            deletedDuringPass = deleted;
        } else if (app.updates == 4) {
            app.RequestShutdown();
        }
    };
    app.RunMainLoop();
    EXPECT_FALSE(deletedDuringPass);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(app.UpdateDepth(), 0);
}

TEST(MainLoop, LoaderCompletionIsHandledOnceInTheNextUpdate) {
    struct App : LoopApp {
        void LoadingThreadCompleted() override { ++completions; }
        int completions = 0;
    } app;
    app.SetWaitForVSync(false);
    app.stopAtMs = 100;
    EXPECT_EQ(app.GetLoadingProgress(), 0.0f);
    app.SetLoaderDone();
    app.RunMainLoop();
    EXPECT_EQ(app.completions, 1);
    EXPECT_TRUE(app.IsLoadingFinished());
    EXPECT_EQ(app.GetLoadingProgress(), 1.0f);
}

TEST(AppClock, SmoothsJumps) {
    struct Step {
        double ms;
        int32_t expected;
    };
    // The first reading only starts the clock; steps above 250 ms count 250; a step back
    // counts the average step so far.
    const Step steps[] = {{0, 0}, {5, 5}, {0, 5}, {300, 255}, {7, 262}, {-50, 268}};
    ScriptedClock clock;
    Pine::PineAppBase app;
    for (const Step& step : steps) {
        ScriptedClock::advance(step.ms);
        EXPECT_EQ(app.GetAppTime(), step.expected) << step.ms;
    }
}

} // namespace
