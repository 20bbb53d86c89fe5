// What a level's start costs as its items grow: a level of 1,000 and one of 10,000 items, read by
// the loader, laid on the board by the level start and dispatched once, against the least any
// loader does with the same file (parsing it and visiting every item's attributes). Part of a start
// costs the same whatever the level holds (the grid's pictures, the water, the managers), so a start
// that stays linear in the items costs less than ten times as much for ten times the items; the
// program fails when it costs more.
#include "engine/system/KRendererFactory.h"
#include "bench/game/board/BenchApp.h"
#include "bench/Runs.h"
#include "engine/window/KWindow.h"
#include "framework/events/EventsManager.h"
#include "framework/graphics/FontManager.h"
#include "framework/graphics/ImageManager.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/RandomGenerator.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/board/LevelBoard.h"
#include "game/resources/Resources.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kSide = 128;
constexpr int kStarts = benchruns::Runs(3);
const int kItemCounts[] = {1000, 10000};
// Items after the castle, in turn; each stands on a cell of its own.
const char* const kKinds[] = {"tree_1", "pile_wood", "obst_stones", "pile_food", "obst_sands", "pile_gold"};

using benchgame::BenchApp;

std::string LevelText(int items) {
    std::string text = "<?xml version=\"1.0\"?>\n<root><settings res_section=\"LEVEL01\" episode_section=\"EP01\" "
                       "bgimage_id=\"IMG_EP01_BG\" road_wood=\"1\" road_build_ms=\"2000\" food=\"10\" "
                       "leveltime_ms=\"100000\"/>\n<items>\n<item name=\"castle_1\" x=\"1\" y=\"1\" tag=\"castle\"/>\n";
    for (int i = 0; i < items; ++i) {
        const int cell = 4 * kSide + i;
        text += "<item name=\"" + std::string(kKinds[i % std::size(kKinds)]) + "\" x=\"" +
                std::to_string(cell % kSide) + "\" y=\"" + std::to_string(cell / kSide) + "\"/>\n";
    }
    text += "</items>\n<road tag=\"road\" texture_empty=\"IMG_SH_ROAD_EMPTY\" texture_normal=\"IMG_SH_ROAD_NORMAL\" "
            "texture_delim=\"IMG_SH_ROAD_DELIM\"><point x=\"40\" y=\"40\" type=\"builded\"/>"
            "<point x=\"200\" y=\"40\" type=\"empty\"/></road>\n";
    text += "<passabilities columns=\"" + std::to_string(kSide) + "\" rows=\"" + std::to_string(kSide) + "\">\n";
    for (int row = 0; row < kSide; ++row)
        text += "<row tiles=\"" + std::string(kSide, '1') + "\"/>\n";
    text += "</passabilities>\n<taskslist><task text=\"TASK_ART\" complete_tag=\"t_art\"/></taskslist></root>\n";
    return text;
}

// The window, the application, and a data tree of the generated levels beside the templates: the
// loader reads it while the game's own tree stays untouched.
struct StartBench {
    StartBench() {
        gameFolder = std::filesystem::current_path();
        window.reset(KRendererFactory::createWindow(K_RENDERER_OPENGL, false));
        if (!window || !window->createGameWindow(1024, 768, 32, true, "Kelvara bench")) {
            error = "no OpenGL window";
            return;
        }
        app = std::make_unique<BenchApp>(window.get());
        if (!app->error.empty()) {
            error = app->error;
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error = "no folder for the levels";
            return;
        }
        levelFolder = pattern;
        std::filesystem::create_directories(levelFolder / "res/xml/levels");
        std::filesystem::copy_file(gameFolder / "res/xml/levels/templates.xml",
                                   levelFolder / "res/xml/levels/templates.xml");
        for (int items : kItemCounts)
            std::ofstream(levelFolder / "res/xml/levels" / (Name(items) + ".xml")) << LevelText(items);
    }
    ~StartBench() {
        app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(levelFolder, ignored);
    }
    static std::string Name(int items) { return "level_items" + std::to_string(items); }
    std::filesystem::path LevelFile(int items) const {
        return levelFolder / "res/xml/levels" / (Name(items) + ".xml");
    }
    // The loader reads relative to the working folder.
    bool Load(LevelData& level, int items) {
        std::filesystem::current_path(levelFolder);
        const bool loaded = level.LoadLevelFile(Name(items));
        std::filesystem::current_path(gameFolder);
        return loaded;
    }

    std::filesystem::path gameFolder;
    std::filesystem::path levelFolder;
    std::unique_ptr<KWindow> window;
    std::unique_ptr<BenchApp> app;
    std::string error;
};

// Made at the first use and ended before the program's own exit, while the engine still stands.
std::unique_ptr<StartBench>& Holder() {
    static std::unique_ptr<StartBench> bench;
    return bench;
}

void StartLevel(StartBench& bench, int items, benchmark::State* state);

StartBench& TheBench() {
    if (!Holder()) {
        Holder() = std::make_unique<StartBench>();
        // The first start loads what every later one finds ready (the music, the sounds).
        if (Holder()->error.empty())
            StartLevel(*Holder(), kItemCounts[0], nullptr);
    }
    return *Holder();
}

// One start of the level, dispatched and updated once; with a state, only the start is timed.
void StartLevel(StartBench& bench, int items, benchmark::State* state) {
    RandomGenerator::Instance().Seed(29);
    ptr::CountedPointer<LevelData> level(new LevelData());
    Pine::Resources::CreateInstance();
    auto board = std::make_unique<Pine::LevelBoard>();
    board->Resize(0, 54, 1024, 714);
    Pine::EventsManager::GetInstance()->Clear();
    if (state)
        state->ResumeTiming();
    const bool loaded = bench.Load(*level, items);
    if (loaded) {
        board->Init(1, level);
        Pine::EventsManager::GetInstance()->DispatchEvents();
        board->Update();
    }
    if (state)
        state->PauseTiming();
    if (!loaded)
        bench.error = "the level did not load";
    else if (board->GetItems().size() < size_t(items))
        bench.error = "the level did not start with its items";
    board.reset();
    Pine::EventsManager::GetInstance()->Clear();
    Pine::Resources::ReleaseInstance();
}

void LevelStart(benchmark::State& state) {
    const int items = int(state.range(0));
    StartBench& bench = TheBench();
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        StartLevel(bench, items, &state);
        state.ResumeTiming();
        if (!bench.error.empty() || !bench.app->error.empty()) {
            state.SkipWithError(bench.error.empty() ? bench.app->error.c_str() : bench.error.c_str());
            break;
        }
    }
    state.counters["items"] = items;
}

// The floor: the file parsed and every item's attributes visited.
void ParseAndVisit(benchmark::State& state) {
    const int items = int(state.range(0));
    StartBench& bench = TheBench();
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    const std::filesystem::path file = bench.LevelFile(items);
    for (auto _ : state) {
        pugi::xml_document document;
        document.load_file(file.c_str());
        size_t attributes = 0;
        for (pugi::xml_node item : document.child("root").child("items").children())
            for (pugi::xml_attribute attribute : item.attributes())
                attributes += attribute.value()[0] != 0;
        benchmark::DoNotOptimize(attributes);
    }
    state.counters["items"] = items;
}

class PerItemReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                perRun[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedCPUTime();
    }
    std::map<std::string, double> perRun;
};

} // namespace

int main(int argc, char** argv) {
    // The data tree lies beside the built programs.
    if (chdir(KELVARA_TEST_BIN_DIR) != 0)
        std::fprintf(stderr, "cannot enter %s\n", KELVARA_TEST_BIN_DIR);
    benchmark::Initialize(&argc, argv);
    for (int items : kItemCounts) {
        benchmark::RegisterBenchmark("LevelStart", LevelStart)
            ->Arg(items)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(kStarts);
        benchmark::RegisterBenchmark("ParseAndVisit", ParseAndVisit)->Arg(items)->Unit(benchmark::kMillisecond);
    }
    PerItemReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    Holder().reset();
    // Processor time: the machine's other work shows less in it than in the time on the clock.
    auto time = [&reporter](const std::string& name, int items) {
        const auto found = reporter.perRun.find(name + "/" + std::to_string(items));
        return found == reporter.perRun.end() ? -1.0 : found->second;
    };
    for (int items : kItemCounts) {
        const double ours = time("LevelStart", items);
        const double floor = time("ParseAndVisit", items);
        if (ours < 0 || floor < 0)
            return 1;
        std::printf("%5d items: start %.1f ms, parse %.2f ms: %.0fx; %.1f us an item\n", items, ours, floor,
                    ours / floor, ours / items * 1000.0);
    }
    const double growth = time("LevelStart", kItemCounts[1]) / time("LevelStart", kItemCounts[0]);
    std::printf("ten times the items: the start costs %.2fx\n", growth);
    return growth > 10.0 ? 1 : 0;
}
