// A running level's frame: the demo level with its water, the fog over the cliff and a rain
// shower, updated 10 ms and drawn through the game's classes, against a plain OpenGL program that
// replays the draw calls of as busy frames of the same run, written down just before. A second case keeps the effects layers busy: a
// burst of comets flying to the panel and of one-shot particle effects on the board every quarter
// second. The replay sets only the state that changes
// between draws, as a hand-written renderer would; texture uploads and off-screen targets are not
// replayed, so the comparison is the frame's own cost over the bare drawing.
#include "bench/game/board/RawReplay.h"
#include "bench/game/board/BenchApp.h"
#include "bench/Runs.h"
#include "engine/window/KWindow.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/effects/EffectsLayer.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/resources/Resources.h"
#include "game/scenery/Weather.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"
#include "platform/system/Clock.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace rawreplay;

int64_t clockNanoseconds = int64_t(1000) * 1000000;
int64_t Now() {
    return clockNanoseconds;
}

// A board whose episode the benchmark chooses: the third episode draws its fog.
class FoggedBoard : public Pine::LevelBoard {
  public:
    void SetEpisode(const std::string& code) { episode = code; }
};

using benchgame::BenchApp;

// Sanitizer builds only keep the program running; the figures come from an optimised build.
#ifdef NDEBUG
constexpr int kFrames = 200;
constexpr int kWarmFrames = 200;
#else
constexpr int kFrames = 10;
constexpr int kWarmFrames = 10;
#endif

// The window, the application and a level started afresh with the same seed, so each run of the
// frames sees the same level.
struct LevelRun {
    // Frames between two bursts of the busy case, and what each burst sends.
    static constexpr int kBurstEvery = 25;
    static constexpr int kCometsPerBurst = 4;
    static constexpr int kBlastsPerBurst = 4;

    explicit LevelRun(KWindow* window, bool busyEffects = false) : app(window), busy(busyEffects) {
        RandomGenerator::Instance().Seed(29);
        std::srand(29);
        if (!app.error.empty() || !app.GetLevelData()->LoadLevel(1, "01")) {
            error = app.error.empty() ? "level01 does not load" : app.error;
            return;
        }
        Pine::Resources::CreateInstance();
        board = std::make_unique<FoggedBoard>();
        board->Resize(0, 54, 1024, 714);
        Pine::EventsManager::GetInstance()->Clear();
        board->Init(1, app.GetLevelData());
        board->SetEpisode("EP03");
        board->GetWeather()->Init({Pine::WEATHER_RAIN}, 1000000, 1000, 2000, 0);
        // The game screen's panel layer, which takes the comets.
        panelLayer.board = board.get();
        board->SetHudLayer(&panelLayer);
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::on_start), nullptr, 0,
                                                      0);
        Step();
        if (!app.error.empty())
            error = app.error;
    }
    ~LevelRun() {
        board->SetHudLayer(nullptr);
        panelLayer.comets.Clear();
        panelLayer.blasts.Clear();
        board.reset();
        Pine::EventsManager::GetInstance()->Clear();
        Pine::Resources::ReleaseInstance();
    }
    void Step() {
        clockNanoseconds += int64_t(10) * 1000000;
        Pine::EventsManager::GetInstance()->DispatchEvents();
        board->Update();
    }
    // Comets from spots over the board to the panel's goals, and explosions where they leave.
    void Burst() {
        static const char* const kBlasts[] = {"ExplosionTask", "ResourceBorn", "BuildProgress",
                                              "BuildingEnd"};
        for (int i = 0; i < kCometsPerBurst; ++i) {
            const float x = float(100 + (bursts * 97 + i * 211) % 800);
            const float y = float(120 + (bursts * 53 + i * 137) % 480);
            panelLayer.LaunchTaskComet("bench", x, y, float(300 + 120 * i), 10.0f);
        }
        for (int i = 0; i < kBlastsPerBurst; ++i)
            board->AddPyroEffect(kBlasts[i % 4], float(150 + (bursts * 131 + i * 173) % 700),
                                 float(150 + (bursts * 71 + i * 101) % 400));
        ++bursts;
    }
    void Frame(KWindow* window) {
        if (busy && frames++ % kBurstEvery == 0)
            Burst();
        Step();
        window->setWorldView(0, 0, 0, 1, true);
        Pine::Graphics g(nullptr);
        g.SetColor(Pine::Color(0, 0, 0));
        g.FillRect(0, 0, 1024, 768);
        board->Draw(&g);
        panelLayer.Draw(&g);
        Pine::Graphics::EndRenderTarget();
        glFinish();
    }
    BenchApp app;
    std::unique_ptr<FoggedBoard> board;
    Pine::EffectsLayer panelLayer;
    bool busy = false;
    int frames = 0;
    int bursts = 0;
    std::string error;
};

// Per iteration, on one level run: the level first runs past the shower's first two seconds, while
// its drops grow in number (from about half the vertices of a full shower), and, in the busy case,
// until its layers are full. Then, a block at a time: a block of frames is written down (and makes
// the pictures' textures, which the game uploads when first drawn), the next block is timed
// through the game, and the written-down block is replayed plainly while the run still holds the
// textures it names. Each replayed block is the one just before the timed block, at the same place
// in the busy cycle, so the two draw as much: the counters of vertices and draws a frame show it.
// Taking turns keeps both sides under the same load from the rest of the machine. The ratios of
// the two, in wall time and in the main thread's processor time, are the figures to watch (goal:
// at most 1.25).
void RunAgainstRawReplay(benchmark::State& state, bool busyEffects) {
    platform::setClockSource(&Now);
    Bench& bench = TheBench();
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    KWindow* window = bench.window.get();
    constexpr int kBlock = kFrames < LevelRun::kBurstEvery ? kFrames : LevelRun::kBurstEvery;
    static_assert(kFrames % kBlock == 0 && kWarmFrames % kBlock == 0, "whole busy cycles");
    double gameSeconds = 0, replaySeconds = 0, gameCpu = 0, replayCpu = 0;
    size_t draws = 0, differing = 0, unrecorded = 0;
    size_t timedDraws = 0, timedVertices = 0, replayedDraws = 0, replayedVertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<LevelRun>(window, busyEffects);
        if (!run->error.empty()) {
            state.SkipWithError(run->error.c_str());
            return;
        }
        for (int i = 0; i < kWarmFrames; ++i)
            run->Frame(window);
        state.ResumeTiming();

        for (int first = 0; first < kFrames; first += kBlock) {
            state.PauseTiming();
            recorder = Recorder();
            recorder.on = true;
            for (int i = 0; i < kBlock; ++i) {
                recorder.frames.emplace_back();
                run->Frame(window);
            }
            recorder.on = false;
            // The replay must draw what the game drew, or it measures something else.
            if (first == 0) {
                const std::vector<unsigned char> drawn = BackBuffer();
                const GLfloat magenta[4] = {1, 0, 1, 1};
                FillWindow(magenta);
                ReplayFrames(&recorder.frames.back(), 1);
                differing = CountDiffering(drawn, BackBuffer());
            }
            for (const Frame& frame : recorder.frames)
                draws += frame.ops.size();
            unrecorded += size_t(recorder.unrecorded);
            const Drawn replayed = ReplayedDraws(recorder.frames.data(), kBlock);
            replayedDraws += replayed.draws;
            replayedVertices += replayed.vertices;
            const size_t drawsBefore = recorder.draws, verticesBefore = recorder.vertices;
            state.ResumeTiming();

            auto start = std::chrono::steady_clock::now();
            double cpu = ThreadSeconds();
            for (int i = 0; i < kBlock; ++i)
                run->Frame(window);
            gameCpu += ThreadSeconds() - cpu;
            gameSeconds += Seconds(start);
            timedDraws += recorder.draws - drawsBefore;
            timedVertices += recorder.vertices - verticesBefore;

            start = std::chrono::steady_clock::now();
            cpu = ThreadSeconds();
            ReplayFrames(recorder.frames.data(), kBlock);
            replayCpu += ThreadSeconds() - cpu;
            replaySeconds += Seconds(start);
        }

        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    const double frames = double(state.iterations()) * kFrames;
    state.counters["game_ms_per_frame"] = gameSeconds * 1000 / frames;
    state.counters["replay_ms_per_frame"] = replaySeconds * 1000 / frames;
    state.counters["game_over_replay"] = replaySeconds > 0 ? gameSeconds / replaySeconds : 0;
    // The main thread's own share: the game's update and draw calls against the replay's calls.
    state.counters["game_cpu_ms_per_frame"] = gameCpu * 1000 / frames;
    state.counters["replay_cpu_ms_per_frame"] = replayCpu * 1000 / frames;
    state.counters["game_cpu_over_replay_cpu"] = replayCpu > 0 ? gameCpu / replayCpu : 0;
    // Draws and vertices of the frames timed through the game against those replayed.
    state.counters["draws_per_frame"] = double(draws) / frames;
    state.counters["replayed_draws_per_frame"] = double(replayedDraws) / frames;
    state.counters["timed_draws_per_frame"] = double(timedDraws) / frames;
    state.counters["replayed_vertices_per_frame"] = double(replayedVertices) / frames;
    state.counters["timed_vertices_per_frame"] = double(timedVertices) / frames;
    state.counters["unreplayed_draws_per_frame"] = double(unrecorded) / frames;
    state.counters["replay_differing_pixels_pct"] = 100.0 * double(differing) / (1024.0 * 768.0);
}

void BM_LevelFrameAgainstRawReplay(benchmark::State& state) {
    RunAgainstRawReplay(state, false);
}
BENCHMARK(BM_LevelFrameAgainstRawReplay)->Unit(benchmark::kMillisecond)->Iterations(benchruns::Runs(2));

void BM_LevelFrameEffectsBusyAgainstRawReplay(benchmark::State& state) {
    RunAgainstRawReplay(state, true);
}
BENCHMARK(BM_LevelFrameEffectsBusyAgainstRawReplay)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchruns::Runs(2));

} // namespace
