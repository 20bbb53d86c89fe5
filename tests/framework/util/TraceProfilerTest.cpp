/*
 * Tests the trace files, the profiler and two scope guards. Trace output goes to the working
 * directory, so that test runs in a child process that can change directory without disturbing the
 * others. The profiler reads its time from an application object, which a scripted clock replaces,
 * so expected times are exact. The guard tests throw inside the guarded scope and then check that
 * the resource was released.
 */
#include "framework/app/PineAppBase.h"
#include "framework/util/GraphicsStateGuard.h"
#include "framework/util/Profiler.h"
#include "framework/util/SysLockGuard.h"
#include "framework/util/Trace.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

// An application whose clock the test moves by hand.
class ScriptedApp : public Pine::PineAppBase {
  public:
    int32_t GetAppTime() override { return now; }
    int32_t now = 0;
};

TEST(Trace, RotatesBetweenTwoFiles) {
    testsupport::TempDir dir;
    auto result = testsupport::runInChild([&] {
        if (chdir(dir.path().c_str()) != 0)
            return 1;
        std::string line(40000, 'a');
        Trace("first");
        Trace(line.c_str());
        // The text so far is 5 + 40000 + 40000 characters, not counting line ends.
        Trace(line.c_str()); // 80005 characters: still trace1
        Trace(line.c_str()); // passes the limit, closes trace1
        Trace("second");
        std::string huge(100001, 'b');
        Trace(huge.c_str()); // written whole, closes trace2
        Trace("third");      // trace1 again, truncated
        return 0;
    });
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(testsupport::readFile(dir.file("trace1.txt")), "third\n");
    std::string second = testsupport::readFile(dir.file("trace2.txt"));
    // This is "second" and the 100001 letters, each with its line end.
    EXPECT_EQ(second.size(), 7u + 100002u);
    EXPECT_EQ(second.substr(0, 7), "second\n");
}

TEST(Profiler, TotalsAndSections) {
    ScriptedApp app;
    app.now = 1000;
    Profiler::Start();
    EXPECT_TRUE(Profiler::IsRunning());
    app.now = 1500;
    Profiler::Stop();
    EXPECT_FALSE(Profiler::IsRunning());
    EXPECT_EQ(Profiler::GetResults(), "Total Time: 500 ms\n");

    // Stop without a new start measures from the previous start.
    app.now = 1700;
    // The start was at 1000, so this gives 1700 - 1000 = 700.
    Profiler::Stop();
    EXPECT_EQ(Profiler::GetResults(), "Total Time: 700 ms\n");

    app.now = 0;
    Profiler::Start();
    // The outer pair runs from 0 to 40 and the later one from 50 to 60, which makes 50 ms. All
    // three starts count as calls, so the average is 50 / 3 = 16.67, and the longest stretch is
    // 40.
    Profiler::ApplyEvent({"draw", 0, true});
    Profiler::ApplyEvent({"draw", 10, true}); // nested: only the outermost counts time
    Profiler::ApplyEvent({"draw", 20, false});
    Profiler::ApplyEvent({"draw", 40, false});
    Profiler::ApplyEvent({"draw", 50, true});
    Profiler::ApplyEvent({"draw", 60, false});
    // An end without a start must add no section to the results.
    Profiler::ApplyEvent({"unknown", 60, false});
    app.now = 100;
    Profiler::Stop();
    EXPECT_EQ(Profiler::GetResults(),
              "Total Time: 100 ms\ndraw (3 calls, %50.00 time): 50 ms (16.67 avg, 40 longest)\n");
}

// The guard is a template that needs just PopState from its context, so no graphics device is
// required.
struct FakeContext {
    int pops = 0;
    void PopState() { ++pops; }
};

TEST(ScopeGuards, ReleaseOnExceptions) {
    FakeContext context;
    try {
        BasicGraphicsStateGuard<FakeContext> guard(&context);
        throw std::runtime_error("draw failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(context.pops, 1);

    KSysLock lock;
    try {
        SysLockGuard guard(&lock);
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    bool acquired = false;
    // The attempt comes from another thread because a re-entrant lock would admit its owner again
    // even if the guard had not released it.
    std::thread other([&] {
        acquired = lock.tryAcquire();
        if (acquired)
            lock.release();
    });
    other.join();
    EXPECT_TRUE(acquired);
}

} // namespace
