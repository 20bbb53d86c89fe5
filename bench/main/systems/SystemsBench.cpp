// The game's start-up and memory as a player meets them on this system, measured alike on Linux
// and on Windows, so that the two builds of one commit can be set side by side
// (bench/main/systems/linux-vs-wine.sh runs both and gives the ratios):
// - BM_StartUpToMainMenu: the real program beside this one (kelvara, kelvara.exe) started with a
//   fresh per-user folder, wall time until its log says the main menu asks the first player's
//   name;
// - BM_FirstLevelPeakMemory: a fresh process of this program plays a new player's start
//   (start.rec: the name, the comics, the map) and the first level to its win (win01.rec) with
//   the scripted player, as the play tests do; the counter peak_MiB is the process's peak memory
//   at the win (the resident set's high-water mark on Linux, the peak working set on Windows,
//   which Wine takes from the same figure of its process).
// Both read the same data tree (the Windows build copies the Linux build's) and play the same
// records; the ratio to watch is the Windows figure over the Linux one.
#include "bench/PeakMemory.h"
#include "bench/Runs.h"
#include "game/board/LevelBoard.h"
#include "game/levelscreen/Game.h"
#include "tools/playback/InputRecord.h"
#include "tools/playback/RecordPlayer.h"

#include <benchmark/benchmark.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kMiB = 1024.0 * 1024.0;

// The per-user folders' base: where the game puts its folder (Kelvara/) on each system.
#ifdef _WIN32
constexpr const char* kUserBase = "APPDATA";
#else
constexpr const char* kUserBase = "XDG_DATA_HOME";
#endif

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
}

// A fresh folder standing for a player's home, removed with it.
struct Home {
    fs::path path;
    Home() {
        std::random_device random;
        path = fs::temp_directory_path() / ("kelvara-systems-" + std::to_string(random()));
        fs::create_directories(path / "data");
        fs::create_directories(path / "run");
    }
    ~Home() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    // The game's per-user folder and the runtime folder under this home.
    void Enter() const {
        SetVariable(kUserBase, (path / "data").string());
        SetVariable("XDG_RUNTIME_DIR", (path / "run").string());
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(path / "data" / "Kelvara" / name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

fs::path g_self;

// A program started with this process's environment; ended by Stop.
class Child {
  public:
    explicit Child(const std::vector<std::string>& arguments) {
#ifdef _WIN32
        std::string line;
        for (const std::string& argument : arguments)
            line += (line.empty() ? "\"" : " \"") + argument + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof(startup);
        started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                 &process) != 0;
#else
        std::fflush(nullptr);
        pid = fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        started = pid > 0;
#endif
    }
    ~Child() { Stop(); }
    // Ends it at once; the exit code, or -1 when it was still running.
    int Stop() {
        if (!started)
            return -1;
        started = false;
#ifdef _WIN32
        int code = -1;
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process.hProcess, 99);
        else {
            DWORD exitCode = 0;
            GetExitCodeProcess(process.hProcess, &exitCode);
            code = int(exitCode);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return code;
#else
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return -1;
#endif
    }
    // Waits for it to end by itself; its exit code.
    int Wait() {
#ifdef _WIN32
        WaitForSingleObject(process.hProcess, INFINITE);
        return Stop();
#else
        int status = 0;
        waitpid(pid, &status, 0);
        started = false;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    }
    bool started = false;

  private:
#ifdef _WIN32
    PROCESS_INFORMATION process{};
#else
    pid_t pid = -1;
#endif
};

using benchmemory::PeakBytes;

fs::path GameBesideThisProgram() {
#ifdef _WIN32
    return g_self.parent_path() / "kelvara.exe";
#else
    return g_self.parent_path() / "kelvara";
#endif
}

// Start-up to the main menu: the first start's name question is the menu settled.
void BM_StartUpToMainMenu(benchmark::State& state) {
    for (auto _ : state) {
        Home home;
        home.Enter();
        const Clock::time_point start = Clock::now();
        Child game({GameBesideThisProgram().string()});
        if (!game.started) {
            state.SkipWithError("the game did not start");
            return;
        }
        bool menu = false;
        Clock::time_point shown;
        while (!menu && Clock::now() - start < std::chrono::seconds(120)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            menu = home.Read("log.txt").find("Open EnterName dialog") != std::string::npos;
            shown = Clock::now();
        }
        game.Stop();
        if (!menu) {
            state.SkipWithError(("no main menu; the log: " + home.Read("log.txt").substr(0, 300)).c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    }
}
BENCHMARK(BM_StartUpToMainMenu)
    ->UseManualTime()
    ->Iterations(benchruns::Runs(3))
    ->Unit(benchmark::kMillisecond);

// The case's process: plays the records to the first level's win; writes "peak seconds" or an
// error to `result`.
int FirstLevelCase(const std::string& result) {
    Home home;
    home.Enter();
    const std::string records = std::string(KELVARA_SOURCE_DIR) + "/tests/game/play/records/";
    playtest::RecordPlayer game;
    for (const char* name : {"start.rec", "win01.rec"})
        game.Add(playtest::LoadInputRecord(records + name), name);
    // Drawn as a 60 Hz display shows a game updated 100 times a second; sanitizer builds draw
    // rarely, only to keep the program running.
#ifdef NDEBUG
    game.drawEvery = 2;
#else
    game.drawEvery = 100;
#endif
    double peak = 0;
    game.steps = {[&peak](programtest::ProgramScript& g) {
        Pine::Game* screen = g.GetGameScreen();
        if (!screen || screen->GetLevel() != 1 || !screen->GetBoard() || !screen->GetBoard()->IsWon())
            return false;
        peak = PeakBytes();
        g.RequestShutdown();
        return true;
    }};
    game.tickLimit = game.End();
    const Clock::time_point start = Clock::now();
    const bool ran = game.Init() && (game.RunMainLoop(), true);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::ofstream out(result);
    if (!ran || game.reached != "0" || !game.errors.empty())
        out << "error: the first level was not won (steps \"" << game.reached << "\")";
    else
        out << peak << " " << seconds;
    return 0;
}

void BM_FirstLevelPeakMemory(benchmark::State& state) {
    double peak = 0;
    for (auto _ : state) {
        Home home;
        const fs::path result = home.path / "result";
        Child play({g_self.string(), "--first-level", result.string()});
        const int code = play.Wait();
        std::ifstream in(result);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        double seconds = 0;
        if (code != 0 || text.empty() || text.rfind("error", 0) == 0 ||
            std::sscanf(text.c_str(), "%lf %lf", &peak, &seconds) != 2) {
            state.SkipWithError(("the first level's case: exit " + std::to_string(code) + ", " + text).c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["peak_MiB"] = peak / kMiB;
}
BENCHMARK(BM_FirstLevelPeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The data tree lies beside the built programs, where the game looks for it.
    std::error_code error;
    fs::current_path(KELVARA_TEST_BIN_DIR, error);
#ifdef _WIN32
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    g_self = path;
#else
    g_self = fs::canonical("/proc/self/exe");
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("KELVARA_HEADLESS", "1", 0);
#endif
    if (argc == 3 && std::strcmp(argv[1], "--first-level") == 0)
        return FirstLevelCase(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
