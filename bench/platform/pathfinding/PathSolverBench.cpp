// What one path costs on a 64 x 44 board: the same 1000 start and goal pairs on an open field, a
// maze with loops and a board shaped like the demo level, solved by our solver and, in the same
// run, by a textbook A* (binary heap, std::vector nodes) over the same graph (BenchBoard.h).
//
// Each benchmark reports its time per solve and the allocations per solve after a warm-up pass;
// our solver must allocate nothing once warm, and the program fails when it does.
#include "bench/platform/pathfinding/BenchBoard.h"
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
using pathbench::kCells;
using pathbench::TextbookAStar;
constexpr int kPairs = 1000;

std::vector<std::pair<PathState, PathState>> Pairs(const Board& board, unsigned seed) {
    std::vector<int> free;
    for (int i = 0; i < kCells; ++i)
        if (board.open[i])
            free.push_back(i);
    std::mt19937 random(seed);
    std::vector<std::pair<PathState, PathState>> pairs;
    for (int i = 0; i < kPairs; ++i)
        pairs.emplace_back(free[random() % free.size()], free[random() % free.size()]);
    return pairs;
}

struct Grid {
    const char* name;
    std::function<Board()> make;
    unsigned seed;
};
const Grid kGrids[] = {{"open", pathbench::OpenField, 101},
                       {"maze", pathbench::Maze, 202},
                       {"demo", pathbench::DemoShaped, 303}};

// Solves every pair once untimed (the warm-up), then runs the timed passes counting allocations.
template <typename Solve>
void RunPairs(benchmark::State& state, const std::vector<std::pair<PathState, PathState>>& pairs, Solve solve,
              bool mustNotAllocate) {
    std::vector<PathState> path;
    path.reserve(kCells);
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
    const auto pairs = Pairs(board, grid.seed);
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
    const auto pairs = Pairs(board, grid.seed);
    TextbookAStar textbook(board, kCells);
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
    TextbookAStar textbook(board, kCells);
    std::vector<PathState> ours, theirs;
    float ourCost = 0.0f, theirCost = 0.0f;
    for (const auto& [start, goal] : Pairs(board, grid.seed))
        if (int(solver.Solve(start, goal, &ours, &ourCost)) !=
                textbook.Solve(start, goal, theirs, theirCost) ||
            ours != theirs || ourCost != theirCost)
            return false;
    return true;
}

// Collects the time per solve of each benchmark to print the ratio of ours to the textbook's.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.counters.count("solves"))
                perSolve[run.benchmark_name()] = run.counters.at("solves").value;
    }
    std::map<std::string, double> perSolve;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int failures = 0;
    for (const Grid& grid : kGrids) {
        if (!SameAnswers(grid)) {
            std::fprintf(stderr, "the solvers find different paths on the %s grid\n", grid.name);
            ++failures;
        }
        benchmark::RegisterBenchmark((std::string("KitSolve/") + grid.name).c_str(), KitSolve, grid)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("TextbookSolve/") + grid.name).c_str(), TextbookSolve, grid)
            ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Grid& grid : kGrids) {
        const auto ours = reporter.perSolve.find(std::string("KitSolve/") + grid.name);
        const auto theirs = reporter.perSolve.find(std::string("TextbookSolve/") + grid.name);
        if (ours == reporter.perSolve.end() || theirs == reporter.perSolve.end())
            continue;
        std::printf("%-5s ours %.2f us, textbook %.2f us per solve: %.2fx\n", grid.name, ours->second * 1e6,
                    theirs->second * 1e6, ours->second / theirs->second);
    }
    benchmark::Shutdown();
    return failures || allocatedWhenWarm ? 1 : 0;
}
