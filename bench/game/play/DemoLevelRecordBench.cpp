// The busiest demo level, the stronghold (level08), played from its record through the real
// program headless from start-up, as the play tests play it: a returning player, the main menu,
// the map, then the level's record fed into the window's input queue. The random sequence depends
// on everything since start-up, so the record wins only when played this way.
//
// Every frame of the level itself (from its start to its win; not the menus or the loading) is
// timed, its updates, drawing and presenting, and its draws written down as they are made (the
// recorder's own time is taken off). After every block of such frames a plain OpenGL program
// replays them, each drawn, presented and finished, so the game and its baseline take turns under the same
// load from the rest of the machine. Each play runs in a child process of its own: the program starts up
// afresh every time.
#include "bench/game/ChildCase.h"
#include "bench/game/board/RawReplay.h"
#include "game/levelscreen/Game.h"
#include "game/board/LevelBoard.h"
#include "game/profiles/ProfileData.h"
#include "game/profiles/ProfileManager.h"
#include "tools/playback/InputRecord.h"
#include "tools/playback/PlayerFolder.h"
#include "tools/playback/RecordPlayer.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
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

using namespace rawreplay;

constexpr int kLevel = 8;
// As tests/game/play/EpisodeTest.cpp plays the stronghold: the player file's scores of the levels
// before it, and the score its record wins.
const std::vector<int> kScoresBefore = {3000, 3680, 4840, 4670, 3050, 3290, 2920};
constexpr int kExpectedScore = 4260;

// Updates a drawn frame. The game is the same however often it is drawn; the level is drawn as a
// player's display shows it: at 100 updates a second a 60 Hz display shows a frame about every 1.7
// updates, so every second update. Sanitizer builds draw rarely, only to keep the program running;
// the figures come from an optimised build.
#ifdef NDEBUG
constexpr int kDrawEvery = 2;
#else
constexpr int kDrawEvery = 100;
#endif
// Frames written down before they are replayed.
constexpr int kBlock = 25;

// What a play in the child process hands back to the benchmark.
struct Figures {
    double gameSeconds = 0, gameCpu = 0, replaySeconds = 0, replayCpu = 0, recordingSeconds = 0;
    // The game's time split: updates, drawing, and presenting with the rasteriser's finish.
    double updateSeconds = 0, presentSeconds = 0;
    double draws = 0, unrecorded = 0, differing = 0;
    int frames = 0, updates = 0, replayed = 0;
    int state = -1, score = -1;
    char error[512] = {};
};

struct Stopwatch {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double cpu = ThreadSeconds();
    double recording = recorder.seconds;
    // Wall and main-thread processor time since the start, less what the recorder spent.
    void AddTo(double& wall, double& processor) const {
        const double writing = recorder.seconds - recording;
        wall += Seconds(start) - writing;
        processor += ThreadSeconds() - cpu - writing;
    }
};

// The records' player, timing the level's frames and replaying them a block at a time.
class TimedPlay : public playtest::RecordPlayer {
  public:
    explicit TimedPlay(Figures& out) : figures(out) {}

    void UpdateTick() override {
        const Stopwatch watch;
        RecordPlayer::UpdateTick();
        watch.AddTo(pendingSeconds, pendingCpu);
        ++pendingUpdates;
    }
    void UpdateFraction(float fraction) override {
        const Stopwatch watch;
        RecordPlayer::UpdateFraction(fraction);
        watch.AddTo(pendingSeconds, pendingCpu);
    }
    void DrawFrame(Pine::Graphics* g) override {
        levelFrame = InLevel();
        frameWatch = Stopwatch();
        if (levelFrame) {
            recorder.on = true;
            recorder.frames.emplace_back();
        }
        RecordPlayer::DrawFrame(g);
    }
    void PresentFrame(int32_t& lastReading, double& owedTime) override {
        const Stopwatch presentWatch;
        RecordPlayer::PresentFrame(lastReading, owedTime);
        if (!levelFrame) {
            // The level's last frames are replayed as it ends, while their pictures still exist.
            ReplayBlock(false);
            ClearPending();
            return;
        }
        // The rasteriser's work belongs to the frame that asked for it.
        glFinish();
        recorder.on = false;
        if (!LastFrameDrawn()) {
            // Left out: its updates count with the next frame drawn.
            recorder.frames.pop_back();
            return;
        }
        double seconds = pendingSeconds, cpu = pendingCpu, presentCpu = 0;
        frameWatch.AddTo(seconds, cpu);
        presentWatch.AddTo(figures.presentSeconds, presentCpu);
        figures.updateSeconds += pendingSeconds;
        figures.gameSeconds += seconds;
        figures.gameCpu += cpu;
        figures.updates += pendingUpdates;
        ++figures.frames;
        ClearPending();
        if (recorder.frames.size() == size_t(kBlock))
            ReplayBlock(true);
    }

    // The frames written down since the last block, replayed as a plain OpenGL program draws; right
    // after the game drew the last of them, the replay must leave the window as the game left it.
    void ReplayBlock(bool compare) {
        if (recorder.frames.empty())
            return;
        const std::vector<unsigned char> drawn = compare ? BackBuffer() : std::vector<unsigned char>();
        if (compare) {
            const GLfloat magenta[4] = {1, 0, 1, 1};
            FillWindow(magenta);
        }
        for (const Frame& frame : recorder.frames)
            figures.draws += double(frame.ops.size());
        const Stopwatch watch;
        ReplayFrames(recorder.frames.data(), recorder.frames.size());
        watch.AddTo(figures.replaySeconds, figures.replayCpu);
        if (compare)
            figures.differing = std::max(figures.differing, double(CountDiffering(drawn, BackBuffer())));
        figures.replayed += int(recorder.frames.size());
        recorder.frames.clear();
    }

    bool InLevel() {
        Pine::Game* screen = GetGameScreen();
        return screen && screen->GetLevel() == kLevel && screen->GetBoard() &&
               screen->GetBoard()->IsRunning();
    }
    bool Won() {
        Pine::Game* screen = GetGameScreen();
        return screen && screen->GetLevel() == kLevel && screen->GetBoard() && screen->GetBoard()->IsWon();
    }

  private:
    void ClearPending() {
        pendingSeconds = pendingCpu = 0;
        pendingUpdates = 0;
    }

    Figures& figures;
    Stopwatch frameWatch;
    bool levelFrame = false;
    double pendingSeconds = 0, pendingCpu = 0;
    int pendingUpdates = 0;
};

using benchchild::Fail;

// One play from start-up in the child, with the player's folder under `home`.
Figures Play(const std::string& home) {
    Figures figures;
    const std::string userFolder = home + "/data/Kelvara/";
    std::filesystem::create_directories(userFolder);
    std::filesystem::create_directories(home + "/run");
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    playtest::ReturningPlayer("ANNA", playtest::WonBefore(kLevel, kScoresBefore))(userFolder);

    recorder = Recorder();
    TimedPlay game(figures);
    const std::string records = std::string(KELVARA_SOURCE_DIR) + "/tests/game/play/records/";
    for (const char* name : {"return.rec", "level08.rec"})
        game.Add(playtest::LoadInputRecord(records + name), name);
    for (const std::string& error : game.errors)
        Fail(figures, "record error: " + error);
    game.drawEvery = kDrawEvery;
    // The level runs, is won, and its result shows on the statistics.
    game.steps = {
        [](programtest::ProgramScript& g) { return static_cast<TimedPlay&>(g).InLevel(); },
        [](programtest::ProgramScript& g) { return static_cast<TimedPlay&>(g).Won(); },
        [&figures](programtest::ProgramScript& g) {
            if (!g.Settled("StatisticsMenu"))
                return false;
            const Pine::LevelProgress& progress = g.GetProfileManager()->GetLevelTable().levels[kLevel];
            figures.state = progress.state;
            figures.score = progress.score;
            return true;
        },
    };
    game.tickLimit = game.End();
    if (!game.Init())
        Fail(figures, "the program did not start");
    else
        game.RunMainLoop();
    figures.recordingSeconds = recorder.seconds;
    figures.unrecorded = recorder.unrecorded;
    if (game.reached != "012")
        Fail(figures,
             "the stronghold was not played to its statistics (steps reached: \"" + game.reached + "\")");
    else if (figures.state != Pine::LevelProgress::kWonExpert || figures.score != kExpectedScore)
        Fail(figures, "the stronghold ended in state " + std::to_string(figures.state) + " with score " +
                          std::to_string(figures.score) + ", not won with " + std::to_string(kExpectedScore));
    else if (figures.frames == 0 || figures.replayed != figures.frames)
        Fail(figures, "no level frames were timed and replayed");
    return figures;
}

// A play that breaks fails the program, so that a run never passes measuring something else.
bool playFailed = false;

// One play of the whole level per iteration; the iteration's time is the game's own frames. The
// ratio of the game's time to the replay's is the figure to watch (goal: at most 1.25).
void BM_DemoLevel08RecordAgainstRawReplay(benchmark::State& state) {
    Figures total;
    for (auto _ : state) {
        const Figures play =
            benchchild::RunInChild<Figures>("play", [](const std::string& home, const std::string& result) {
                benchchild::WriteFigures(result, Play(home));
            });
        if (play.error[0]) {
            playFailed = true;
            state.SkipWithError(play.error);
            return;
        }
        state.SetIterationTime(play.gameSeconds);
        total.gameSeconds += play.gameSeconds;
        total.gameCpu += play.gameCpu;
        total.replaySeconds += play.replaySeconds;
        total.replayCpu += play.replayCpu;
        total.recordingSeconds += play.recordingSeconds;
        total.updateSeconds += play.updateSeconds;
        total.presentSeconds += play.presentSeconds;
        total.draws += play.draws;
        total.unrecorded += play.unrecorded;
        total.differing = std::max(total.differing, play.differing);
        total.frames += play.frames;
        total.updates += play.updates;
    }
    const double frames = std::max(total.frames, 1);
    state.counters["frames"] = double(total.frames) / double(state.iterations());
    state.counters["updates_per_frame"] = total.updates / frames;
    state.counters["game_ms_per_frame"] = total.gameSeconds * 1000 / frames;
    state.counters["replay_ms_per_frame"] = total.replaySeconds * 1000 / frames;
    state.counters["game_over_replay"] =
        total.replaySeconds > 0 ? total.gameSeconds / total.replaySeconds : 0;
    // The main thread's own share: the game's updates and draw calls against the replay's calls.
    state.counters["game_update_ms_per_frame"] = total.updateSeconds * 1000 / frames;
    state.counters["game_present_ms_per_frame"] = total.presentSeconds * 1000 / frames;
    state.counters["game_cpu_ms_per_frame"] = total.gameCpu * 1000 / frames;
    state.counters["replay_cpu_ms_per_frame"] = total.replayCpu * 1000 / frames;
    state.counters["game_cpu_over_replay_cpu"] = total.replayCpu > 0 ? total.gameCpu / total.replayCpu : 0;
    state.counters["recording_ms_per_frame"] = total.recordingSeconds * 1000 / frames;
    state.counters["draws_per_frame"] = total.draws / frames;
    state.counters["unreplayed_draws_per_frame"] = total.unrecorded / frames;
    state.counters["replay_differing_pixels_pct"] = 100.0 * total.differing / (1024.0 * 768.0);
}
BENCHMARK(BM_DemoLevel08RecordAgainstRawReplay)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // The data tree lies beside the built programs; the program runs headless unless told otherwise.
    if (chdir(KELVARA_TEST_BIN_DIR) != 0)
        std::fprintf(stderr, "cannot enter %s\n", KELVARA_TEST_BIN_DIR);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("KELVARA_HEADLESS", "1", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return playFailed ? 1 : 0;
}
