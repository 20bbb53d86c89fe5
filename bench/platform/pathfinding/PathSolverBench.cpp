// What one path costs on boards of the level board's size and up to 256 x 256: the same start and
// goal pairs, solved by our solver and, in the same run, by a textbook A* (binary heap, flat closed
// array) over the same graph (BenchBoard.h). The level-sized boards: an open field with rocks, a
// maze with loops and a board shaped like the demo level, with the level board's estimate. Then
// open fields and fields with 30 % of their cells walled, 64 x 44, 128 x 128 and 256 x 256, with
// the level board's estimate and with an exact octile one (where many states share a total).
//
// Each benchmark reports its time per solve and the allocations per solve after a warm-up pass;
// our solver must allocate nothing once warm, and the program fails when it does. The ratios at
// the end are medians over the repetitions; run with
//   --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
#include "bench/platform/pathfinding/BenchBoard.h"
#include "bench/platform/pathfinding/RatioReporter.h"
#include "bench/platform/pathfinding/TextbookAStar.h"
#include "platform/pathfinding/PathSolver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <new>
#include <queue>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {
std::atomic<std::uint64_t> allocations{0};
bool allocatedWhenWarm = false;
} // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using platform::PathGraph;
using platform::PathSolver;
using platform::PathState;
using platform::PathStep;

using pathbench::Board;
using pathbench::Estimate;
using pathbench::TextbookAStar;

struct Grid {
    std::string name;
    std::function<Board()> make;
    unsigned seed;
    int pairs; // fewer on larger boards, so that a pass takes about as long
};

std::vector<std::pair<PathState, PathState>> Pairs(const Board& board, const Grid& grid) {
    std::vector<int> free;
    for (int i = 0; i < board.Cells(); ++i)
        if (board.open[i])
            free.push_back(i);
    std::mt19937 random(grid.seed);
    std::vector<std::pair<PathState, PathState>> pairs;
    for (int i = 0; i < grid.pairs; ++i)
        pairs.emplace_back(free[random() % free.size()], free[random() % free.size()]);
    return pairs;
}

std::vector<Grid> Grids() {
    std::vector<Grid> grids = {{"open", pathbench::OpenField, 101, 1000},
                               {"maze", pathbench::Maze, 202, 1000},
                               {"demo", pathbench::DemoShaped, 303, 1000}};
    struct Size {
        int columns, rows, pairs;
    };
    unsigned seed = 404;
    for (const Size size : {Size{64, 44, 1000}, Size{128, 128, 200}, Size{256, 256, 40}})
        for (int walls : {0, 30})
            for (Estimate estimate : {Estimate::Board, Estimate::Octile}) {
                const std::string name = std::string(walls ? "walls30_" : "field_") +
                                         std::to_string(size.columns) + "x" + std::to_string(size.rows) +
                                         (estimate == Estimate::Board ? "_board" : "_octile");
                const unsigned boardSeed = seed++;
                auto make = [=] {
                    Board board = pathbench::Scattered(size.columns, size.rows, walls, boardSeed);
                    board.estimate = estimate;
                    return board;
                };
                grids.push_back({name, make, seed++, size.pairs});
            }
    return grids;
}

// Solves every pair once untimed (the warm-up), then runs the timed passes counting allocations.
template <typename Solve>
void RunPairs(benchmark::State& state, const std::vector<std::pair<PathState, PathState>>& pairs, Solve solve,
              bool mustNotAllocate) {
    std::vector<PathState> path;
    path.reserve(1 << 16);
    float cost = 0.0f;
    long found = 0;
    for (const auto& [start, goal] : pairs)
        found += solve(start, goal, path, cost) == 0;
    const std::uint64_t before = allocations.load();
    for (auto _ : state)
        for (const auto& [start, goal] : pairs) {
            benchmark::DoNotOptimize(solve(start, goal, path, cost));
            benchmark::DoNotOptimize(cost);
        }
    const double solves = double(state.iterations()) * double(pairs.size());
    const double perSolve = double(allocations.load() - before) / solves;
    state.counters["solves"] =
        benchmark::Counter(solves, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_solve"] = perSolve;
    state.counters["found"] = double(found);
    if (mustNotAllocate && perSolve > 0.0) {
        allocatedWhenWarm = true;
        state.SkipWithError("the solver allocated after warm-up");
    }
}

void KitSolve(benchmark::State& state, const Grid& grid) {
    Board board = grid.make();
    const auto pairs = Pairs(board, grid);
    PathSolver solver(&board, 1, 6);
    RunPairs(
        state, pairs,
        [&](PathState start, PathState goal, std::vector<PathState>& path, float& cost) {
            return int(solver.Solve(start, goal, &path, &cost));
        },
        true);
    double expanded = 0.0;
    std::vector<PathState> path;
    float cost = 0.0f;
    for (const auto& [start, goal] : pairs) {
        solver.Solve(start, goal, &path, &cost);
        expanded += solver.LastExpansions();
    }
    state.counters["expanded"] = expanded / double(pairs.size());
}

void TextbookSolve(benchmark::State& state, const Grid& grid) {
    Board board = grid.make();
    const auto pairs = Pairs(board, grid);
    TextbookAStar textbook(board, board.Cells());
    RunPairs(
        state, pairs,
        [&](PathState start, PathState goal, std::vector<PathState>& path, float& cost) {
            return textbook.Solve(start, goal, path, cost);
        },
        false);
}

// Both solvers order the open list alike (total, then state), so they must find the very same
// paths, or the timing compares different work.
bool SameAnswers(const Grid& grid) {
    Board board = grid.make();
    PathSolver solver(&board, 1, 6);
    TextbookAStar textbook(board, board.Cells());
    std::vector<PathState> ours, theirs;
    float ourCost = 0.0f, theirCost = 0.0f;
    for (const auto& [start, goal] : Pairs(board, grid))
        if (int(solver.Solve(start, goal, &ours, &ourCost)) !=
                textbook.Solve(start, goal, theirs, theirCost) ||
            ours != theirs || ourCost != theirCost)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int failures = 0;
    const std::vector<Grid> grids = Grids();
    for (const Grid& grid : grids) {
        if (!SameAnswers(grid)) {
            std::fprintf(stderr, "the solvers find different paths on the %s grid\n", grid.name.c_str());
            ++failures;
        }
        benchmark::RegisterBenchmark(("KitSolve/" + grid.name).c_str(), KitSolve, grid)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("TextbookSolve/" + grid.name).c_str(), TextbookSolve, grid)
            ->Unit(benchmark::kMicrosecond);
    }
    pathbench::RatioReporter reporter("solves");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Grid& grid : grids) {
        double ours = 0.0, theirs = 0.0;
        std::size_t runs = 0;
        if (reporter.Ratio("KitSolve/" + grid.name, "TextbookSolve/" + grid.name, ours, theirs, runs))
            std::printf("%-22s ours %9.2f us, textbook %9.2f us per solve: %.2fx (medians of %zu)\n",
                        grid.name.c_str(), ours * 1e6, theirs * 1e6, ours / theirs, runs);
    }
    benchmark::Shutdown();
    return failures || allocatedWhenWarm ? 1 : 0;
}
