// Start-up of the real program, headless, against a bare SDL2 + OpenGL program that opens the
// same window (this benchmark run with --bare-window), in the same run:
// - process start to the first presented frame: within 2x the bare program;
// - process start to the main menu: within the data's designed delays (the logos' times with
//   their fades, the loader's pause after each resource, the loading screen's fade-out and the
//   fade to black before the menu) plus 0.5 s. The counters give both. A first start is measured:
//   the menu is up when it asks for the first player's name.
// The offscreen display presents at once, so vertical sync cannot pace it: the program's very first
// start finds that out only after 300 updates, which run ahead of the clock, and the logos pass in
// a fraction of their time. It saves that finding, and every later start is paced by the clock from
// its first frame, as on a display whose vertical sync works. The main-menu benchmark starts with
// that setting saved (and no player), so the logos take their designed time.
#include "bench/Runs.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The screen change's fade to black, 250 ms, and the loading screen's fade-out. The menu comes in
// with its name question at the end of the fade to black, where the time is taken; the fade back
// runs with both up.
constexpr double kMenuFadeSeconds = 0.25;
constexpr double kLoadingFadeOutSeconds = 0.25;

// The logos' designed time: each one's time in the splash file, with the logo animation's fade
// in and fade out around it.
double LogoSeconds() {
    const std::string res = std::string(KELVARA_TEST_BIN_DIR) + "/res/";
    pugi::xml_document splash, animation;
    splash.load_file((res + "splash.xml").c_str());
    animation.load_file((res + "animations/logo.xml").c_str());
    double fades = 0;
    for (pugi::xml_node action : animation.child("animation").child("commands").children("action")) {
        std::string id = action.attribute("id").value();
        if (id == "fade_in" || id == "fade_out")
            fades += action.attribute("time").as_double();
    }
    double total = 0;
    for (pugi::xml_node frame : splash.child("splash").children("frame"))
        total += frame.attribute("time_ms").as_double() + fades;
    return total / 1000.0;
}

int bareWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
        return 1;
    SDL_GL_SetSwapInterval(1);
    using ClearColor = void (*)(float, float, float, float);
    using ClearBits = void (*)(unsigned);
    auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearBits>(SDL_GL_GetProcAddress("glClear"));
    clearColor(0, 0, 0, 1);
    clear(0x4000 | 0x100); // colour and depth
    SDL_GL_SwapWindow(window);
    if (write(1, "f", 1) != 1)
        return 1;
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

std::string g_self;

pid_t spawn(const std::vector<std::string>& argv, const std::string& home, int outFd) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("KELVARA_HEADLESS", "1", 1);
        if (outFd >= 0)
            dup2(outFd, 1);
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    return pid;
}

struct Home {
    std::string path;
    explicit Home(bool pacedByClock = false) {
        char pattern[] = "/tmp/kelvara-startup-XXXXXX";
        path = mkdtemp(pattern);
        fs::create_directories(path + "/data/Kelvara");
        fs::create_directories(path + "/run");
        if (pacedByClock)
            std::ofstream(path + "/data/Kelvara/settings.xml")
                << "<Properties>\n\t<Boolean id=\"WaitForVSync\">false</Boolean>\n</Properties>\n";
    }
    ~Home() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string log() const {
        std::ifstream in(path + "/data/Kelvara/log.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

void BM_FirstFrameBareProgram(benchmark::State& state) {
    for (auto _ : state) {
        Home home;
        int fds[2];
        if (pipe(fds) != 0)
            std::abort();
        Clock::time_point start = Clock::now();
        pid_t pid = spawn({g_self, "--bare-window"}, home.path, fds[1]);
        close(fds[1]);
        char byte = 0;
        bool shown = read(fds[0], &byte, 1) == 1;
        Clock::time_point end = Clock::now();
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        if (!shown) {
            state.SkipWithError("the bare program opened no window");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    state.SetLabel("baseline");
}
BENCHMARK(BM_FirstFrameBareProgram)
    ->UseManualTime()
    ->Iterations(benchruns::Runs(3))
    ->Unit(benchmark::kMillisecond);

// Waits for a line of the game's log; the time it appeared, or none after a minute.
bool waitForLine(const Home& home, const char* line, Clock::time_point& when) {
    Clock::time_point limit = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < limit) {
        if (home.log().find(line) != std::string::npos) {
            when = Clock::now();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void BM_FirstFrameGame(benchmark::State& state) {
    for (auto _ : state) {
        Home home;
        Clock::time_point start = Clock::now(), shown;
        pid_t pid = spawn({std::string(KELVARA_TEST_BIN_DIR) + "/kelvara"}, home.path, -1);
        bool ok = waitForLine(home, "First frame shown", shown);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (!ok) {
            state.SkipWithError("the game showed no frame");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}
BENCHMARK(BM_FirstFrameGame)->UseManualTime()->Iterations(benchruns::Runs(3))->Unit(benchmark::kMillisecond);

// Processor time and time waiting for a processor of each thread of a running program, by the
// scheduler's own accounts, with the thread's name and when it was first seen.
struct ThreadTimes {
    std::string name;
    double firstSeen = 0;
    double processor = 0;
    double runQueue = 0;
};

void sampleThreads(pid_t pid, double now, std::map<long, ThreadTimes>& threads) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(tasks, error)) {
        long tid = std::atol(entry.path().filename().c_str());
        std::ifstream stat(entry.path() / "schedstat"), comm(entry.path() / "comm");
        double run = 0, wait = 0;
        std::string name;
        if (!(stat >> run >> wait) || !std::getline(comm, name))
            continue; // the thread has just ended
        auto [at, added] = threads.try_emplace(tid);
        if (added)
            at->second.firstSeen = now;
        at->second.name = name;
        at->second.processor = run / 1e9;
        at->second.runQueue = wait / 1e9;
    }
}

// Start-up to the main menu, and where the loading went: the loading threads' processor time,
// their wait for a processor (on a busy machine, or behind the frames drawn meanwhile) and the
// rest, their sleep (the pauses after the resources, or a lock); the main thread's and the software
// rasteriser's processor time over the whole start-up.
void BM_MainMenuGame(benchmark::State& state) {
    double designed = 0;
    std::vector<double> total, logos, loading, loaderProcessor, loaderRunQueue, mainProcessor, rasteriser;
    for (auto _ : state) {
        Home home(true);
        Clock::time_point start = Clock::now(), menu;
        pid_t pid = spawn({std::string(KELVARA_TEST_BIN_DIR) + "/kelvara"}, home.path, -1);
        std::map<long, ThreadTimes> threads;
        double loadingStart = -1, loadingEnd = -1;
        bool ok = false;
        while (Clock::now() - start < std::chrono::seconds(60)) {
            double now = std::chrono::duration<double>(Clock::now() - start).count();
            std::string log = home.log();
            if (log.find("Open EnterName dialog") != std::string::npos) {
                menu = Clock::now();
                ok = true;
                break;
            }
            sampleThreads(pid, now, threads);
            if (loadingStart < 0 && log.find("Starting loading screen") != std::string::npos)
                loadingStart = now;
            if (loadingEnd < 0 && log.find("Loading finished: ") != std::string::npos)
                loadingEnd = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::string log = home.log();
        size_t at = log.find("Loading finished: ");
        if (!ok || at == std::string::npos || loadingStart < 0 || loadingEnd < 0) {
            state.SkipWithError("the game reached no main menu");
            return;
        }
        int resources = std::atoi(log.c_str() + at + strlen("Loading finished: "));
        designed = LogoSeconds() + resources * 0.010 + kLoadingFadeOutSeconds + kMenuFadeSeconds;
        total.push_back(std::chrono::duration<double>(menu - start).count());
        state.SetIterationTime(total.back());
        // The loading: the threads the loading screen's start brought (the loader and the image
        // reader that decodes ahead of it).
        double main = 0, raster = 0, loaderCpu = 0, loaderWait = 0;
        for (const auto& [tid, times] : threads) {
            if (tid == pid) {
                main = times.processor;
            } else if (times.name.rfind("llvmpipe", 0) == 0) {
                raster += times.processor;
            } else if (times.firstSeen >= loadingStart) {
                loaderCpu += times.processor;
                loaderWait += times.runQueue;
            }
        }
        logos.push_back(loadingStart);
        loading.push_back(loadingEnd - loadingStart);
        loaderProcessor.push_back(loaderCpu);
        loaderRunQueue.push_back(loaderWait);
        mainProcessor.push_back(main);
        rasteriser.push_back(raster);
    }
    auto median = [](std::vector<double> values) {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["designed_s"] = designed;
    state.counters["over_designed_s"] = median(total) - designed;
    state.counters["logos_s"] = median(logos);
    state.counters["logos_designed_s"] = LogoSeconds();
    state.counters["loading_s"] = median(loading);
    state.counters["loader_cpu_s"] = median(loaderProcessor);
    state.counters["loader_runqueue_s"] = median(loaderRunQueue);
    state.counters["main_cpu_s"] = median(mainProcessor);
    state.counters["rasteriser_cpu_s"] = median(rasteriser);
    state.SetLabel("goal: designed_s + 0.5 s; loading designed: 10 ms a resource");
}
BENCHMARK(BM_MainMenuGame)->UseManualTime()->Iterations(benchruns::Runs(2))->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "--bare-window") == 0)
        return bareWindow();
    g_self = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
