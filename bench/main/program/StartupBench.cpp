// Start-up of the real program, headless, against a bare SDL2 + OpenGL program that opens the
// same window (this benchmark run with --bare-window), in the same run:
// - process start to the first presented frame: within 2x the bare program;
// - process start to the main menu: within the data's designed delays (the logos' times with
//   their fades, the loader's pause after each resource, the loading screen's fade-out and the
//   menu's fade to black and back) plus 0.5 s. The counters give both. A first start is measured:
//   the menu is up when it asks for the first player's name.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The menu's fade to black and back, 250 ms each way, and the loading screen's fade-out.
constexpr double kMenuFadeSeconds = 0.5;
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
    Home() {
        char pattern[] = "/tmp/kelvara-startup-XXXXXX";
        path = mkdtemp(pattern);
        fs::create_directories(path + "/data");
        fs::create_directories(path + "/run");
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
BENCHMARK(BM_FirstFrameBareProgram)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_FirstFrameGame)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_MainMenuGame(benchmark::State& state) {
    double designed = 0;
    for (auto _ : state) {
        Home home;
        Clock::time_point start = Clock::now(), menu;
        pid_t pid = spawn({std::string(KELVARA_TEST_BIN_DIR) + "/kelvara"}, home.path, -1);
        bool ok = waitForLine(home, "Open EnterName dialog", menu);
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::string log = home.log();
        size_t at = log.find("Loading finished: ");
        if (!ok || at == std::string::npos) {
            state.SkipWithError("the game reached no main menu");
            return;
        }
        int resources = std::atoi(log.c_str() + at + strlen("Loading finished: "));
        designed = LogoSeconds() + resources * 0.010 + kLoadingFadeOutSeconds + kMenuFadeSeconds;
        state.SetIterationTime(std::chrono::duration<double>(menu - start).count());
    }
    state.counters["designed_s"] = designed;
    state.SetLabel("goal: designed_s + 0.5 s");
}
BENCHMARK(BM_MainMenuGame)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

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
