// What the board's path queries cost on the demo level: across the west bank through the
// cliff's one gap, down the east bank, and over the river by its ford. The baseline is the
// textbook A* over the same board, asked through the same graph calls. A board query must
// allocate nothing once warm; the program fails when one does. The ratios at the end are medians
// over the repetitions; run with
//   --benchmark_filter=Query --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "bench/platform/pathfinding/RatioReporter.h"
#include "bench/platform/pathfinding/TextbookAStar.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelData.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<std::uint64_t> allocations{0};
bool allocatedWhenWarm = false;
} // namespace

// All out of line: where the compiler sees into both, malloc() paired with delete, or new with
// free(), looks to it like a mismatch, and it warns.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return operator new(size);
}
// The non-throwing forms too, so every allocation of the program pairs with the free below.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return operator new(size, std::nothrow);
}
[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory) noexcept {
    std::free(memory);
}
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
[[gnu::noinline]] void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

struct Query {
    const char* name;
    int fromRow, fromColumn, toRow, toColumn;
};
const Query kQueries[] = {{"through_the_gap", 24, 3, 5, 5},
                          {"down_the_east_bank", 0, 22, 29, 39},
                          {"over_the_river", 10, 5, 10, 30}};

std::unique_ptr<Pine::LevelBoard> DemoBoard() {
    ptr::CountedPointer<LevelData> level(new LevelData());
    if (!level->LoadLevelFile("level01"))
        return nullptr;
    auto board = std::make_unique<Pine::LevelBoard>();
    board->InitGrid(level);
    return board;
}

void BoardQuery(benchmark::State& state, const Query& query) {
    std::unique_ptr<Pine::LevelBoard> board = DemoBoard();
    if (!board) {
        state.SkipWithError("the demo level did not load");
        return;
    }
    const ptr::CountedPointer<Pine::LevelItem> none;
    board->FindPath(false, query.toRow, query.toColumn, query.fromRow, query.fromColumn, none);
    const std::uint64_t before = allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            board->FindPath(false, query.toRow, query.toColumn, query.fromRow, query.fromColumn, none)
                .size());
    const double perQuery = double(allocations.load() - before) / double(state.iterations());
    state.counters["allocs_per_query"] = perQuery;
    state.counters["cells"] = double(board->GetPathResult().size());
    if (perQuery > 0.0) {
        allocatedWhenWarm = true;
        state.SkipWithError("a board query allocated after warm-up");
    }
}

void TextbookQuery(benchmark::State& state, const Query& query) {
    std::unique_ptr<Pine::LevelBoard> board = DemoBoard();
    if (!board) {
        state.SkipWithError("the demo level did not load");
        return;
    }
    pathbench::TextbookAStar textbook(*board, board->GetCellCount());
    std::vector<platform::PathState> path;
    float cost = 0.0f;
    const platform::PathState from = board->CellToIndex(query.fromRow, query.fromColumn);
    const platform::PathState to = board->CellToIndex(query.toRow, query.toColumn);
    for (auto _ : state)
        benchmark::DoNotOptimize(textbook.Solve(from, to, path, cost));
    state.counters["cells"] = double(path.size());
}

} // namespace

int main(int argc, char** argv) {
    // The data tree lies beside the built programs.
    if (chdir(KELVARA_TEST_BIN_DIR) != 0)
        std::fprintf(stderr, "cannot enter %s\n", KELVARA_TEST_BIN_DIR);
    benchmark::Initialize(&argc, argv);
    for (const Query& query : kQueries) {
        benchmark::RegisterBenchmark((std::string("BoardQuery/") + query.name).c_str(), BoardQuery, query)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("TextbookQuery/") + query.name).c_str(), TextbookQuery,
                                     query)
            ->Unit(benchmark::kMicrosecond);
    }
    pathbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Query& query : kQueries) {
        double ours = 0.0, theirs = 0.0;
        std::size_t runs = 0;
        if (reporter.Ratio(std::string("BoardQuery/") + query.name,
                           std::string("TextbookQuery/") + query.name, ours, theirs, runs))
            std::printf("%-18s board %.1f us, textbook %.1f us per query: %.2fx (medians of %zu)\n",
                        query.name, ours, theirs, ours / theirs, runs);
    }
    benchmark::Shutdown();
    return allocatedWhenWarm ? 1 : 0;
}
