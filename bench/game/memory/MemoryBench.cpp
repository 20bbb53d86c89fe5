// Peak memory of the real program against the pictures it loaded, net of a bare SDL2 + OpenGL
// process that opens the same window and presents a few frames: at the main menu of a returning
// player (from start-up, the loader's groups all loaded), and during the busiest demo level, the
// stronghold (level08) played from its record to its win as the play tests play it. Each case
// runs in a fresh process of this program (started again with a case argument), so that every
// figure is that process's own high-water mark.
//
// The figure to watch is net_over_decoded: (peak - bare peak) / the decoded bytes of the pictures
// the game held (4 bytes a pixel of every loaded picture, render targets left out; the most held
// at once). Goal: at most 2 at the main menu and in the level.
#include "bench/PeakMemory.h"
#include "bench/game/ChildCase.h"
#include "engine/graphics/KGraphicD3D.h"
#include "engine/graphics/KGraphicD3D9.h"
#include "game/board/LevelBoard.h"
#include "game/levelscreen/Game.h"
#include "game/profiles/ProfileData.h"
#include "game/profiles/ProfileManager.h"
#include "tools/playback/InputRecord.h"
#include "tools/playback/PlayerFolder.h"
#include "tools/playback/RecordPlayer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// What a case's process hands back.
struct Figures {
    double peakBytes = 0;
    double decodedBytes = 0;
    char error[400] = {};
};

using benchchild::Fail;

using benchmemory::PeakBytes;

// The peak starts again from what the process holds now.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// 4 bytes a pixel of every picture of the renderer that holds a loaded or made image.
template <class Picture> double PicturesDecodedBytes() {
    double bytes = 0;
    KList<Picture>& pictures = Picture::instances();
    for (Picture* picture = pictures.head(); picture; picture = KList<Picture>::next(picture))
        if (!picture->isRenderTarget())
            bytes += double(picture->getWidth()) * double(picture->getHeight()) * 4.0;
    return bytes;
}

double DecodedBytes() {
    return PicturesDecodedBytes<KGraphicD3DBase<KD3D9Traits>>() +
           PicturesDecodedBytes<KGraphicD3DBase<KD3D8Traits>>();
}

// The baseline: the game's window and nothing else, a few frames presented.
Figures Bare() {
    Figures figures;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        Fail(figures, "no video");
        return figures;
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024, 768,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        Fail(figures, "no OpenGL context");
        return figures;
    }
    using ClearColor = void (*)(float, float, float, float);
    using ClearBits = void (*)(unsigned);
    auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<ClearBits>(SDL_GL_GetProcAddress("glClear"));
    for (int frame = 0; frame < 10; ++frame) {
        clearColor(0, 0, float(frame) / 10, 1);
        clear(0x4000 | 0x100); // colour and depth
        SDL_GL_SwapWindow(window);
    }
    figures.peakBytes = PeakBytes();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return figures;
}

const std::string& Records() {
    static const std::string folder = std::string(KELVARA_SOURCE_DIR) + "/tests/game/play/records/";
    return folder;
}

// The player's folder under a fresh home.
void PrepareHome(const std::string& home, int level, const std::vector<int>& scoresBefore) {
    const std::string userFolder = home + "/data/Kelvara/";
    std::filesystem::create_directories(userFolder);
    std::filesystem::create_directories(home + "/run");
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    playtest::ReturningPlayer("ANNA", playtest::WonBefore(level, scoresBefore))(userFolder);
}

// Start-up to the main menu settled, greeting a returning player.
Figures MainMenu(const std::string& home) {
    Figures figures;
    PrepareHome(home, 2, {3000});
    playtest::RecordPlayer game;
    game.Add(playtest::LoadInputRecord(Records() + "return.rec"), "return.rec");
    game.steps = {[&figures](programtest::ProgramScript& g) {
        if (!g.Settled("MainMenu"))
            return false;
        figures.decodedBytes = DecodedBytes();
        figures.peakBytes = PeakBytes();
        g.RequestShutdown();
        return true;
    }};
    game.tickLimit = game.End();
    if (!game.Init())
        Fail(figures, "the program did not start");
    else
        game.RunMainLoop();
    if (game.reached != "0")
        Fail(figures, "the main menu did not settle");
    return figures;
}

// As tests/game/play/EpisodeTest.cpp plays the stronghold: the scores of the levels before it.
const std::vector<int> kScoresBefore08 = {3000, 3680, 4840, 4670, 3050, 3290, 2920};

// The records' player, noting the pictures held at every frame drawn in the level.
class LevelPlay : public playtest::RecordPlayer {
  public:
    void PresentFrame(int32_t& lastReading, double& owedTime) override {
        RecordPlayer::PresentFrame(lastReading, owedTime);
        if (!InLevel())
            return;
        if (!started) {
            // The level's own peak, from what the menus and the loading left held.
            ResetPeak();
            started = true;
        }
        decoded = std::max(decoded, DecodedBytes());
    }
    bool InLevel() {
        Pine::Game* screen = GetGameScreen();
        return screen && screen->GetLevel() == 8 && screen->GetBoard() && screen->GetBoard()->IsRunning();
    }
    bool Won() {
        Pine::Game* screen = GetGameScreen();
        return screen && screen->GetLevel() == 8 && screen->GetBoard() && screen->GetBoard()->IsWon();
    }
    bool started = false;
    double decoded = 0;
};

Figures Level08(const std::string& home) {
    Figures figures;
    PrepareHome(home, 8, kScoresBefore08);
    LevelPlay game;
    for (const char* name : {"return.rec", "level08.rec"})
        game.Add(playtest::LoadInputRecord(Records() + name), name);
    for (const std::string& error : game.errors)
        Fail(figures, "record error: " + error);
        // Drawn as a 60 Hz display shows a game updated 100 times a second; sanitizer builds draw
        // rarely, only to keep the program running.
#ifdef NDEBUG
    game.drawEvery = 2;
#else
    game.drawEvery = 100;
#endif
    game.steps = {
        [](programtest::ProgramScript& g) { return static_cast<LevelPlay&>(g).InLevel(); },
        [&figures](programtest::ProgramScript& g) {
            if (!static_cast<LevelPlay&>(g).Won())
                return false;
            figures.peakBytes = PeakBytes();
            g.RequestShutdown();
            return true;
        },
    };
    game.tickLimit = game.End();
    if (!game.Init())
        Fail(figures, "the program did not start");
    else
        game.RunMainLoop();
    figures.decodedBytes = game.decoded;
    if (game.reached != "01")
        Fail(figures, "the stronghold was not played to its win (steps reached: \"" + game.reached + "\")");
    return figures;
}

std::string g_self;

// Runs this program again with a case argument in a fresh home; its figures come back in a file.
Figures RunCase(const std::string& which) {
    return benchchild::RunInChild<Figures>(
        which + " case", [&which](const std::string& home, const std::string& result) {
            execl(g_self.c_str(), g_self.c_str(), "--case", which.c_str(), home.c_str(), result.c_str(),
                  static_cast<char*>(nullptr));
        });
}

int CaseMain(const std::string& which, const std::string& home, const std::string& result) {
    Figures figures = which == "bare"      ? Bare()
                      : which == "menu"    ? MainMenu(home)
                      : which == "level08" ? Level08(home)
                                           : Figures{};
    if (which != "bare" && which != "menu" && which != "level08")
        Fail(figures, "no case " + which);
    benchchild::WriteFigures(result, figures);
    std::fflush(nullptr);
    // The program's own shutdown has run; nothing the figures need is left.
    _exit(0);
}

// A case that breaks fails the program, so that a run never passes measuring something else.
bool caseFailed = false;

void Measure(benchmark::State& state, const char* which) {
    Figures bare, game;
    for (auto _ : state) {
        bare = RunCase("bare");
        game = RunCase(which);
        for (const Figures* figures : {&bare, &game})
            if (figures->error[0]) {
                caseFailed = true;
                state.SkipWithError(figures->error);
                return;
            }
    }
    const double net = game.peakBytes - bare.peakBytes;
    state.counters["peak_MiB"] = game.peakBytes / kMiB;
    state.counters["bare_peak_MiB"] = bare.peakBytes / kMiB;
    state.counters["decoded_MiB"] = game.decodedBytes / kMiB;
    state.counters["peak_over_decoded"] = game.decodedBytes > 0 ? game.peakBytes / game.decodedBytes : 0;
    state.counters["net_over_decoded"] = game.decodedBytes > 0 ? net / game.decodedBytes : 0;
    state.SetLabel("goal: net_over_decoded <= 2");
}

void BM_MainMenuPeakMemory(benchmark::State& state) {
    Measure(state, "menu");
}
BENCHMARK(BM_MainMenuPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Level08PeakMemory(benchmark::State& state) {
    Measure(state, "level08");
}
BENCHMARK(BM_Level08PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // The data tree lies beside the built programs; the program runs headless unless told otherwise.
    if (chdir(KELVARA_TEST_BIN_DIR) != 0)
        std::fprintf(stderr, "cannot enter %s\n", KELVARA_TEST_BIN_DIR);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("KELVARA_HEADLESS", "1", 0);
    if (argc == 5 && std::strcmp(argv[1], "--case") == 0)
        return CaseMain(argv[2], argv[3], argv[4]);
    g_self = std::filesystem::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return caseFailed ? 1 : 0;
}
