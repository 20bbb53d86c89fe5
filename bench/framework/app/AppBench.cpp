// The application's own costs: start-up to the first presented frame, and the main loop's
// overhead per update with an empty widget tree.

#include "bench/Runs.h"
#include "framework/app/PineAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "tests/framework/app/AppTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using apptest::FakeWindow;
using apptest::ScriptedClock;

// The real loop on a window without a display; scripted time, so the loop never really waits
// and only its own work is measured.
class LoopApp : public Pine::PineAppBase {
  public:
    LoopApp() {
        window = new FakeWindow();
        widgetManager = new Pine::WidgetManager(this);
        startLoaderAutomatically = false;
        SetWaitForVSync(false);
    }
    void UpdateTick() override {
        PineAppBase::UpdateTick();
        if (++updates >= updateLimit)
            RequestShutdown();
    }
    void Sleep(int32_t ms) override { ScriptedClock::advance(ms); }
    void Restart() {
        shutdownRequested = false;
        window->setQuit(false); // the shutdown asked the window to close
        updates = 0;
    }
    int updates = 0;
    int updateLimit = 1000;
};

void BM_MainLoopPerUpdate(benchmark::State& state) {
    ScriptedClock clock;
    LoopApp app;
    for (auto _ : state) {
        app.Restart();
        app.RunMainLoop();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * app.updateLimit);
}
BENCHMARK(BM_MainLoopPerUpdate);

// Baseline: the same updates called directly, without the loop around them.
void BM_UpdatesWithoutTheLoop(benchmark::State& state) {
    ScriptedClock clock;
    LoopApp app;
    for (auto _ : state) {
        for (int i = 0; i < app.updateLimit; ++i)
            app.PineAppBase::UpdateTick();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * app.updateLimit);
}
BENCHMARK(BM_UpdatesWithoutTheLoop);

class StartApp : public Pine::PineAppBase {
  public:
    void FirstFrame() {
        int32_t lastReading = 0;
        double owed = 0;
        DrawFrame(graphics);
        PresentFrame(lastReading, owed);
    }
};

// Runs body in a new process with its own per-user folders and waits for it; the time is from
// the fork to the child's end.
template <typename Body> double timeChild(const std::string& home, Body body) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// A scratch folder for the child processes, removed at exit.
const std::string& benchHome() {
    static const std::string* home = [] {
        char pattern[] = "/tmp/kelvara-bench-XXXXXX";
        auto* path = new std::string(mkdtemp(pattern));
        mkdir((*path + "/data").c_str(), 0700);
        mkdir((*path + "/run").c_str(), 0700);
        atexit([] { std::filesystem::remove_all(benchHome()); });
        return path;
    }();
    return *home;
}

// A start-up that fails fails the program: a benchmark that cannot run measures nothing.
bool startupFailed = false;

// A new process: single-instance check, configuration, window and renderer, managers, and one
// frame drawn and presented.
void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        double seconds = timeChild(benchHome(), [] {
            StartApp app;
            app.ReadCommandLineSwitches("-opengl");
            if (!app.Init())
                return 1;
            app.FirstFrame();
            return 0;
        });
        if (seconds < 0) {
            startupFailed = true;
            state.SkipWithError("start-up failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartupToFirstFrame)
    ->UseManualTime()
    ->Iterations(benchruns::Runs(5))
    ->Unit(benchmark::kMillisecond);

// Baseline: a process that starts and ends at once.
void BM_EmptyProcess(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(timeChild(benchHome(), [] { return 0; }));
}
BENCHMARK(BM_EmptyProcess)->UseManualTime()->Iterations(benchruns::Runs(5))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return startupFailed ? 1 : 0;
}
