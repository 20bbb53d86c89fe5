// The busiest demo level played to its win with drawing: the stronghold (level08) on the game
// screen, by the clicks a player makes on the board, updated on the engine's clock at 10 ms a
// tick and drawn every few ticks, against a plain OpenGL replay of the draws those same frames
// made. The frames are written down while they are timed (the recorder's own time is taken off)
// and replayed a block at a time right after, so both sides see the same frames, the same
// textures and the same load from the rest of the machine.
#include "bench/game/board/RawReplay.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/FatalError.h"
#include "framework/app/GlobalValues.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/board/BaseUnit.h"
#include "game/board/Game.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/board/Resources.h"
#include "game/board/Road.h"
#include "game/board/RoadSection.h"
#include "game/board/UnitsManager.h"
#include "game/board/UserUnit.h"
#include "game/level/KindCodes.h"
#include "game/level/LevelData.h"
#include "game/level/items/LevelItem.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "platform/system/Clock.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace rawreplay;

int64_t clockNanoseconds = int64_t(1000) * 1000000;
int64_t Now() {
    return clockNanoseconds;
}

// Sanitizer builds only keep the program running; the figures come from an optimised build.
#ifdef NDEBUG
constexpr int kTicksPerFrame = 2;
#else
constexpr int kTicksPerFrame = 100;
#endif
// Frames written down before they are replayed.
constexpr int kBlock = 25;

// The screens the level's end opens stay shut: the benchmark ends with the win.
class QuietDialogs : public Pine::DialogManager {
  public:
    using Pine::DialogManager::DialogManager;
    void OpenTimeOut() override {}
    void OpenStatistics(int) override {}
    void OpenItemInfo(const Pine::SharedItemRef<Pine::PineImage>&, const std::wstring&) override {}
};

// The game's application over the demo data, with the stronghold on its game screen.
class PlayApp : public Pine::GameApp {
  public:
    explicit PlayApp(KWindow* openWindow) {
        window = openWindow;
        Pine::SetFatalErrorHandler([this](const std::string& text) { error += text + "\n"; });
        imageManager = new Pine::ImageManager();
        fontManager = new Pine::FontManager();
        soundManager = new Pine::SoundManager();
        musicManager = new Pine::MusicManager();
        resourceManager = new Pine::ResourceManager();
        resourceManager->ParseResourcesFile(L"res/xml/resources.xml");
        for (const wchar_t* group :
             {L"INIT", L"INGAME_INTERFACE", L"LEVELS_SHARED", L"EP01", L"LEVEL01", L"TUTORIAL", L"SOUNDS"})
            if (!resourceManager->LoadGroup(group))
                error += NarrowString(resourceManager->GetErrorText());
        if (!LoadStringTable())
            error += "no string table";
        widgetManager = new Pine::WidgetManager(this);
        widgetManager->Resize(Pine::Rect(0, 0, 1024, 768), Pine::Rect(0, 0, 1024, 768));
        profileManager = new Pine::ProfileManager();
        globalValues->ParseGlobalsFile("res/xml/globals.xml");
        dialogManager.reset(new QuietDialogs(this));
        RandomGenerator::Instance().Seed(29);
        std::srand(29);
    }
    ~PlayApp() override {
        ShutdownHook();
        ReleaseManagers();
        window = nullptr;
    }
    // The level as the level loading screen leaves it, in the normal mode.
    bool StartLevel(int index, const std::string& id) {
        if (!levelData->LoadLevel(index, id))
            return false;
        for (const std::string& group : {levelData->GetResSection(), levelData->GetEpisodeSection()})
            if (!resourceManager->LoadGroup(WidenString(group)))
                return false;
        profileManager->SetMode(1);
        StartGame(index);
        return error.empty();
    }
    // The off-screen window never has the focus, and the game would wait for it.
    bool HasFocus() override { return true; }
    Pine::LevelBoard& Board() { return *gameScreen->GetBoard(); }
    std::string error;
};

// The level, its clock and its drawing; the player's clicks come between the ticks.
class Level {
  public:
    explicit Level(KWindow* openWindow) : window(openWindow), app(openWindow) {
        if (!app.StartLevel(8, "08")) {
            error = app.error.empty() ? "level08 does not start" : app.error;
            return;
        }
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::on_start), nullptr, 0,
                                                      0);
    }
    ~Level() { Pine::EventsManager::GetInstance()->Clear(); }

    // One 10 ms update; every few ticks the screen is drawn. Both are timed, and the drawn
    // frames written down; a full block of them is replayed at once.
    void Tick() {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = ThreadSeconds();
        const double recording = recorder.seconds;
        clockNanoseconds += int64_t(10) * 1000000;
        app.UpdateTick();
        app.UpdateFraction(1.0f);
        app.FlushDeferredDeletes();
        const bool drawn = ++ticks % kTicksPerFrame == 0;
        if (drawn) {
            recorder.on = true;
            recorder.frames.emplace_back();
            Pine::Graphics g(nullptr);
            app.DrawFrame(&g);
            Pine::Graphics::EndRenderTarget();
            glFinish();
            recorder.on = false;
        }
        const double writing = recorder.seconds - recording;
        gameCpu += ThreadSeconds() - cpu - writing;
        gameSeconds += Seconds(start) - writing;
        if (!drawn)
            return;
        ++frames;
        if (recorder.frames.size() == size_t(kBlock))
            ReplayBlock();
    }
    void ReplayBlock() {
        if (recorder.frames.empty())
            return;
        for (const Frame& frame : recorder.frames)
            draws += frame.ops.size();
        const auto start = std::chrono::steady_clock::now();
        const double cpu = ThreadSeconds();
        ReplayFrames(recorder.frames.data(), recorder.frames.size());
        replayCpu += ThreadSeconds() - cpu;
        replaySeconds += Seconds(start);
        replayed += int(recorder.frames.size());
        recorder.frames.clear();
    }
    // The last frame drawn again by the replay must look as the game drew it.
    void CheckLastFrame() {
        if (recorder.frames.empty())
            return;
        const std::vector<unsigned char> drawn = BackBuffer();
        ReplayFrames(&recorder.frames.back(), 1);
        differing = CountDiffering(drawn, BackBuffer());
    }

    KWindow* window;
    PlayApp app;
    std::string error;
    int ticks = 0, frames = 0, replayed = 0;
    size_t draws = 0, differing = 0;
    double gameSeconds = 0, gameCpu = 0, replaySeconds = 0, replayCpu = 0;
};

// The player: the clicks of the stronghold's play, each made once the item can be clicked at a
// point where it shows, and the animals that come clicked away first, as a player must.
class Player {
  public:
    using ItemPtr = ptr::CountedPointer<Pine::LevelItem>;

    explicit Player(Level& played) : level(played) {}

    Pine::LevelBoard& Board() { return level.app.Board(); }
    Pine::UnitsManager& Units() { return *Board().GetUnitsManager(); }

    void PlayTick() {
        if (Board().IsAnimalOnMap() && ++animalWait % 20 == 0)
            for (const auto& item : Board().GetItems())
                if (item->IsKind(Pine::KindCode::kAnimal)) {
                    Board().MouseDown(item->hitCenterX, item->hitCenterY, 0, 1);
                    break;
                }
        level.Tick();
    }
    bool PlayUntil(const std::function<bool()>& condition, int limit = 6000) {
        for (int tick = 0; tick < limit; ++tick) {
            if (condition())
                return true;
            PlayTick();
        }
        return condition();
    }
    bool AllHome() {
        for (const auto& worker : Units().GetWorkers())
            if (worker->busy || worker->GetState() != Pine::BaseUnit::STATE_AT_HOME)
                return false;
        return true;
    }
    ItemPtr TopmostAt(int x, int y) {
        const auto& items = Board().GetItems();
        for (auto entry = items.rbegin(); entry != items.rend(); ++entry)
            if ((*entry)->IsVisible() && (*entry)->HitTest(x, y))
                return *entry;
        return {};
    }
    bool VisiblePoint(const ItemPtr& item, int& x, int& y) {
        const int reachX = std::max(item->hitHalfWidth, 8), reachY = std::max(item->hitHalfHeight, 8);
        for (int radius = 0; radius <= std::max(reachX, reachY); radius += 2)
            for (int dy = -radius; dy <= radius; dy += 2)
                for (int dx = -radius; dx <= radius; dx += 2) {
                    if (std::max(std::abs(dx), std::abs(dy)) != radius)
                        continue;
                    x = item->hitCenterX + dx;
                    y = item->hitCenterY + dy;
                    if (TopmostAt(x, y).get() == item.get())
                        return true;
                }
        return false;
    }
    bool Fail(const std::string& what) {
        if (error.empty())
            error = what;
        return false;
    }
    bool Click(const ItemPtr& item, const std::string& what) {
        if (!error.empty())
            return false;
        if (!item)
            return Fail(what + ": not on the board");
        if (!PlayUntil([&] { return !Board().IsAnimalOnMap() && Board().IsItemClickable(item.get()); }))
            return Fail(what + " never became clickable");
        int x = 0, y = 0;
        if (!VisiblePoint(item, x, y))
            return Fail(what + " is covered by other items");
        Board().MouseDown(x, y, 0, 1);
        if (!PlayUntil([&] { return AllHome() || Board().IsWon(); }))
            return Fail(what + ": the workers never came home");
        return true;
    }
    bool Click(const std::string& tag) { return Click(Board().FindItemByTag(tag), tag); }
    bool Click(int column, int row) {
        for (const auto& item : Board().GetItems())
            if (item->cellColumn == column && item->cellRow == row)
                return Click(item, std::to_string(column) + ";" + std::to_string(row));
        return Fail("nothing at " + std::to_string(column) + ";" + std::to_string(row));
    }
    bool BuildRoad() {
        Pine::Road& road = Board().GetRoad();
        while (error.empty() && road.FirstBuildableIndex() >= 0) {
            const int index = road.FirstBuildableIndex();
            if (!PlayUntil([&] { return !Board().IsAnimalOnMap() && Units().CanSendWorker(); }))
                return Fail("no worker for the road");
            const SplinePoint middle = road.GetSectionMiddle(index);
            Board().MouseDown(int(middle.x), int(middle.y), 0, 1);
            if (!road.GetSection(index)->busy)
                return Fail("road section " + std::to_string(index) + " was not taken up");
            if (!PlayUntil([&] { return AllHome(); }))
                return Fail("the road's workers never came home");
        }
        return error.empty();
    }

    // The stronghold: the road and the road bonus, the castle and the fortress improved, the
    // houses of the township, the store, the fallen trees; up the cliff by the ladder and the
    // rope for the wood, the stones and the key; the teleport, the bridge, the gold, the cave,
    // the swamp; then on until the level is won.
    bool PlayStronghold() {
        // The player's start reaches the board with the first update.
        level.Tick();
        if (!Board().IsRunning())
            return Fail("the level did not start");
        BuildRoad();
        for (const char* tag : {"b_road", "t_castle", "t_fort"})
            Click(tag);
        Click(6, 24);
        Click(9, 24);
        for (const char* tag : {"t_store", "t_obst", "t_ladder", "t_rope", "t_tree", "t_wood", "t_res", "key",
                                "tp_a", "t_bridge", "t_gold", "t_cave", "t_swamp"})
            Click(tag);
        if (error.empty() && !PlayUntil([&] { return Board().IsWon(); }, 3000))
            Fail("the level was not won");
        return error.empty();
    }

    Level& level;
    int animalWait = 0;
    std::string error;
};

// One play of the whole level per iteration. The ratio of the game's time to the replay's is the
// figure to watch (goal: at most 1.25).
void BM_DemoLevel08PlayAgainstRawReplay(benchmark::State& state) {
    platform::setClockSource(&Now);
    Bench& bench = TheBench();
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    double gameSeconds = 0, gameCpu = 0, replaySeconds = 0, replayCpu = 0, writing = 0;
    size_t draws = 0, differing = 0;
    int frames = 0, ticks = 0;
    for (auto _ : state) {
        recorder = Recorder();
        auto level = std::make_unique<Level>(bench.window.get());
        if (!level->error.empty()) {
            state.SkipWithError(level->error.c_str());
            return;
        }
        Player player(*level);
        const bool won = player.PlayStronghold();
        level->CheckLastFrame();
        level->ReplayBlock();
        if (!won || !level->app.error.empty()) {
            const std::string error = !won ? player.error : level->app.error;
            state.SkipWithError(error.c_str());
            return;
        }
        gameSeconds += level->gameSeconds;
        gameCpu += level->gameCpu;
        replaySeconds += level->replaySeconds;
        replayCpu += level->replayCpu;
        writing += recorder.seconds;
        draws += level->draws;
        differing = level->differing;
        frames += level->frames;
        ticks += level->ticks;
        // The iteration's time is the game's own: the player's look-ups and the replay stay out.
        state.SetIterationTime(level->gameSeconds);
        level.reset();
    }
    const double perFrame = frames > 0 ? 1000.0 / frames : 0;
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["ticks_per_frame"] = kTicksPerFrame;
    state.counters["game_ms_per_frame"] = gameSeconds * perFrame;
    state.counters["replay_ms_per_frame"] = replaySeconds * perFrame;
    state.counters["game_over_replay"] = replaySeconds > 0 ? gameSeconds / replaySeconds : 0;
    state.counters["game_cpu_ms_per_frame"] = gameCpu * perFrame;
    state.counters["replay_cpu_ms_per_frame"] = replayCpu * perFrame;
    state.counters["recording_ms_per_frame"] = writing * perFrame;
    state.counters["draws_per_frame"] = frames > 0 ? double(draws) / frames : 0;
    state.counters["unreplayed_draws_per_frame"] = frames > 0 ? double(recorder.unrecorded) / frames : 0;
    state.counters["replay_differing_pixels_pct"] = 100.0 * double(differing) / (1024.0 * 768.0);
    state.counters["ticks"] = double(ticks) / double(state.iterations());
}
BENCHMARK(BM_DemoLevel08PlayAgainstRawReplay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace
