#include "platform/pathfinding/PathSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using platform::PathGraph;
using platform::PathSolver;
using platform::PathState;
using platform::PathStep;

namespace {

// A grid read from rows of text: '.' is open, '#' is a wall. Eight neighbours, diagonal steps
// 1.41, straight 1, walls listed as impassable; the estimate is the straight-line distance, or
// the octile one (exact on an open grid, so every state on a shortest way has the same total).
class GridGraph : public PathGraph {
  public:
    explicit GridGraph(std::vector<std::string> rows, bool octile = false)
        : rows(std::move(rows)), octile(octile) {}

    int Columns() const { return int(rows[0].size()); }
    PathState At(int row, int column) const { return PathState(row * Columns() + column); }
    bool Open(int row, int column) const {
        return row >= 0 && column >= 0 && row < int(rows.size()) && column < Columns() &&
               rows[row][column] != '#';
    }

    float LeastCostEstimate(PathState from, PathState to) override {
        ++estimates;
        const float dr = float(from / Columns() - to / Columns());
        const float dc = float(from % Columns() - to % Columns());
        if (octile) {
            const float across = std::abs(dr), along = std::abs(dc);
            return std::max(across, along) - std::min(across, along) + 1.41f * std::min(across, along);
        }
        return std::sqrt(dr * dr + dc * dc);
    }
    void AdjacentCost(PathState state, std::vector<PathStep>& neighbours) override {
        ++expansions;
        const int row = int(state / Columns());
        const int column = int(state % Columns());
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                if (dr == 0 && dc == 0)
                    continue;
                const float cost = dr != 0 && dc != 0 ? 1.41f : 1.0f;
                const bool open = Open(row + dr, column + dc);
                neighbours.push_back(
                    {open ? At(row + dr, column + dc) : state, open ? cost : PathGraph::kImpassable});
            }
    }

    std::vector<std::string> rows;
    bool octile;
    int estimates = 0;
    int expansions = 0;
};

// A hand-made graph: edges and estimates given per state.
class TableGraph : public PathGraph {
  public:
    struct Edge {
        PathState from;
        PathState to;
        float cost;
    };
    float LeastCostEstimate(PathState from, PathState) override {
        return from < PathState(estimates.size()) ? estimates[from] : 0.0f;
    }
    void AdjacentCost(PathState state, std::vector<PathStep>& neighbours) override {
        ++expanded[state];
        for (const Edge& edge : edges)
            if (edge.from == state)
                neighbours.push_back({edge.to, edge.cost});
    }
    std::vector<Edge> edges;
    std::vector<float> estimates;
    std::map<PathState, int> expanded; // how often each state's neighbours were asked for
};

struct Outcome {
    PathSolver::Result result;
    std::vector<PathState> path;
    float cost;
};

Outcome Solve(PathSolver& solver, PathState start, PathState end) {
    // A stale path in the caller's vector must never survive.
    Outcome outcome{PathSolver::Found, {PathState(999)}, -1.0f};
    outcome.result = solver.Solve(start, end, &outcome.path, &outcome.cost);
    return outcome;
}

TEST(PathSolverTest, ResultCodesAndWhatTheyLeaveInThePath) {
    GridGraph grid({"....#...", "....#...", "....#..."});
    PathSolver solver(&grid, 1, 6);

    Outcome same = Solve(solver, grid.At(1, 1), grid.At(1, 1));
    EXPECT_EQ(same.result, PathSolver::AlreadyThere);
    EXPECT_EQ(int(same.result), 2);
    EXPECT_TRUE(same.path.empty());
    EXPECT_EQ(same.cost, 0.0f);

    Outcome sealed = Solve(solver, grid.At(1, 1), grid.At(1, 6));
    EXPECT_EQ(sealed.result, PathSolver::Unreachable);
    EXPECT_EQ(int(sealed.result), 1);
    EXPECT_TRUE(sealed.path.empty());

    Outcome found = Solve(solver, grid.At(0, 0), grid.At(0, 3));
    EXPECT_EQ(int(found.result), 0);
    EXPECT_EQ(found.path,
              (std::vector<PathState>{grid.At(0, 0), grid.At(0, 1), grid.At(0, 2), grid.At(0, 3)}));
    EXPECT_FLOAT_EQ(found.cost, 3.0f);
}

TEST(PathSolverTest, GoesAroundWallsAndNeverThroughThem) {
    GridGraph grid({"........", ".######.", "........"});
    PathSolver solver(&grid);
    Outcome outcome = Solve(solver, grid.At(0, 3), grid.At(2, 3));
    ASSERT_EQ(outcome.result, PathSolver::Found);
    for (PathState state : outcome.path)
        EXPECT_NE(grid.rows[state / 8][state % 8], '#') << state;
    // Round the nearer end: two diagonals and four straight steps.
    EXPECT_NEAR(outcome.cost, 2 * 1.41f + 4.0f, 1e-4f);
    EXPECT_EQ(outcome.path.front(), grid.At(0, 3));
    EXPECT_EQ(outcome.path.back(), grid.At(2, 3));
}

TEST(PathSolverTest, OvershootingEstimateStillFindsTheCheaperWayByReopening) {
    // S=0 A=1 B=2 M=3 G=4. The estimate at A overshoots, so B and M are expanded through the dear
    // step S-B first; A's cheap way to B must reopen them.
    TableGraph graph;
    graph.edges = {{0, 1, 1.0f}, {0, 2, 4.0f}, {1, 2, 1.0f}, {2, 3, 1.0f}, {3, 4, 10.0f}};
    graph.estimates = {0.0f, 10.0f, 0.0f, 0.0f, 0.0f};
    PathSolver solver(&graph);
    Outcome outcome = Solve(solver, 0, 4);
    ASSERT_EQ(outcome.result, PathSolver::Found);
    EXPECT_EQ(outcome.path, (std::vector<PathState>{0, 1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(outcome.cost, 13.0f);
}

TEST(PathSolverTest, StepsItMustNotTake) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        TableGraph::Edge shortcut; // 0 -> 3 directly; the long way costs 3
        std::vector<PathState> expected;
    };
    const Case cases[] = {
        {"impassable", {0, 3, PathGraph::kImpassable}, {0, 1, 2, 3}},
        {"infinite", {0, 3, std::numeric_limits<float>::infinity()}, {0, 1, 2, 3}},
        {"negative", {0, 3, -1.0f}, {0, 1, 2, 3}},
        {"not a number", {0, 3, nan}, {0, 1, 2, 3}},
        {"negative state", {0, -3, 0.5f}, {0, 1, 2, 3}},
        {"cheap", {0, 3, 0.5f}, {0, 3}},
    };
    for (const Case& c : cases) {
        TableGraph graph;
        graph.edges = {c.shortcut, {0, 1, 1.0f}, {1, 2, 1.0f}, {2, 3, 1.0f}, {-3, 3, 0.0f}};
        PathSolver solver(&graph);
        Outcome outcome = Solve(solver, 0, 3);
        EXPECT_EQ(outcome.result, PathSolver::Found) << c.name;
        EXPECT_EQ(outcome.path, c.expected) << c.name;
    }
}

TEST(PathSolverTest, AStateListedTwiceCountsWithItsCheaperStep) {
    for (bool cheapFirst : {true, false}) {
        TableGraph graph;
        graph.edges = {{0, 1, 5.0f}, {1, 2, 1.0f}};
        graph.edges.insert(graph.edges.begin() + (cheapFirst ? 0 : 1), {0, 1, 2.0f});
        PathSolver solver(&graph);
        Outcome outcome = Solve(solver, 0, 2);
        ASSERT_EQ(outcome.result, PathSolver::Found);
        EXPECT_FLOAT_EQ(outcome.cost, 3.0f) << cheapFirst;
    }
}

TEST(PathSolverTest, AStateWhoseCheaperWayRoundsToTheSameTotalIsExpandedOnce) {
    // S=0 A=1 B=2 X=3 Y=4; nothing leads to 5. A reaches X for 2, then B for 1.5; with X's estimate
    // at 1e8 both totals round to the one float 1e8, so X is queued twice under one key.
    TableGraph graph;
    graph.edges = {{0, 1, 1.0f}, {0, 2, 1.0f}, {1, 3, 1.0f}, {2, 3, 0.5f}, {3, 4, 1.0f}};
    graph.estimates = {0.0f, 0.0f, 0.5f, 1e8f, 0.0f, 0.0f};
    ASSERT_EQ(1e8f + 2.0f, 1e8f + 1.5f);
    PathSolver solver(&graph);
    EXPECT_EQ(Solve(solver, 0, 5).result, PathSolver::Unreachable);
    EXPECT_EQ(graph.expanded[3], 1);
    EXPECT_EQ(solver.LastExpansions(), 5u);
    // The way through B is the one kept.
    Outcome toY = Solve(solver, 0, 4);
    EXPECT_EQ(toY.path, (std::vector<PathState>{0, 2, 3, 4}));
    EXPECT_FLOAT_EQ(toY.cost, 2.5f);
}

TEST(PathSolverTest, EqualCostsGiveTheSamePathEveryTime) {
    // An open field has many paths of one cost; the choice must not depend on the solver's history.
    GridGraph grid(std::vector<std::string>(12, std::string(16, '.')));
    PathSolver fresh(&grid);
    const Outcome first = Solve(fresh, grid.At(0, 0), grid.At(11, 15));
    ASSERT_EQ(first.result, PathSolver::Found);

    PathSolver used(&grid);
    for (int i = 0; i < 20; ++i) {
        Solve(used, grid.At(i % 12, (i * 7) % 16), grid.At((i * 5) % 12, i % 16));
        const Outcome again = Solve(used, grid.At(0, 0), grid.At(11, 15));
        EXPECT_EQ(again.path, first.path);
        EXPECT_EQ(again.cost, first.cost);
    }
}

TEST(PathSolverTest, AChangedGraphIsSolvedAfreshWithoutAReset) {
    GridGraph grid({"......", "......", "......"});
    PathSolver solver(&grid);
    const Outcome before = Solve(solver, grid.At(1, 0), grid.At(1, 5));
    ASSERT_EQ(before.result, PathSolver::Found);
    EXPECT_EQ(before.path.size(), 6u);

    grid.rows[1][3] = '#';
    const Outcome detour = Solve(solver, grid.At(1, 0), grid.At(1, 5));
    ASSERT_EQ(detour.result, PathSolver::Found);
    for (PathState state : detour.path)
        EXPECT_NE(state, grid.At(1, 3));

    grid.rows[0][3] = grid.rows[2][3] = '#';
    EXPECT_EQ(Solve(solver, grid.At(1, 0), grid.At(1, 5)).result, PathSolver::Unreachable);

    grid.rows = {"......", "......", "......"};
    EXPECT_EQ(Solve(solver, grid.At(1, 0), grid.At(1, 5)).path, before.path);
}

TEST(PathSolverTest, ResetForgetsTheRecordsAndSolvingGoesOn) {
    GridGraph wide(std::vector<std::string>(10, std::string(30, '.')));
    PathSolver solver(&wide);
    const Outcome first = Solve(solver, wide.At(0, 0), wide.At(9, 29));
    solver.Reset();
    // The graph is rebuilt smaller with other indices.
    wide.rows.assign(4, std::string(5, '.'));
    const Outcome small = Solve(solver, wide.At(0, 0), wide.At(3, 4));
    ASSERT_EQ(small.result, PathSolver::Found);
    EXPECT_NEAR(small.cost, 3 * 1.41f + 1.0f, 1e-4f);
    EXPECT_NE(small.path, first.path);
}

TEST(PathSolverTest, AsksTheEstimateOncePerStateAndSolve) {
    GridGraph grid(std::vector<std::string>(8, std::string(8, '.')));
    PathSolver solver(&grid);
    Solve(solver, grid.At(0, 0), grid.At(7, 7));
    EXPECT_LE(grid.estimates, 64);
    EXPECT_EQ(unsigned(grid.expansions) + 1, solver.LastExpansions());
}

TEST(PathSolverTest, StatesOutsideTheTableRangeAreUnreachable) {
    TableGraph graph;
    graph.edges = {{0, PathState(1) << 40, 1.0f}};
    PathSolver solver(&graph);
    EXPECT_EQ(Solve(solver, 0, PathState(1) << 40).result, PathSolver::Unreachable);
    EXPECT_EQ(Solve(solver, -1, 0).result, PathSolver::Unreachable);
}

// A plain A* to check the solver against: a binary heap with repeated entries ordered by total and
// then by state, a state reopened whenever a cheaper way to it turns up.
PathSolver::Result ReferenceSolve(PathGraph& graph, int states, PathState start, PathState end,
                                  std::vector<PathState>& path, float& cost) {
    path.clear();
    cost = 0.0f;
    if (start == end)
        return PathSolver::AlreadyThere;
    std::vector<float> g(states, std::numeric_limits<float>::infinity());
    std::vector<PathState> parent(states, -1);
    std::vector<char> closed(states, 0);
    using Entry = std::pair<float, PathState>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    g[start] = 0.0f;
    open.push({0.0f + graph.LeastCostEstimate(start, end), start});
    std::vector<PathStep> neighbours;
    while (!open.empty()) {
        const PathState current = open.top().second;
        open.pop();
        if (closed[current])
            continue;
        closed[current] = true;
        if (current == end) {
            for (PathState state = end; state != start; state = parent[state])
                path.push_back(state);
            path.push_back(start);
            std::reverse(path.begin(), path.end());
            cost = g[end];
            return PathSolver::Found;
        }
        neighbours.clear();
        graph.AdjacentCost(current, neighbours);
        for (const PathStep& step : neighbours) {
            if (!(step.cost >= 0.0f && step.cost < PathGraph::kImpassable))
                continue;
            const float next = g[current] + step.cost;
            if (next < g[step.state]) {
                g[step.state] = next;
                parent[step.state] = current;
                closed[step.state] = false;
                open.push({next + graph.LeastCostEstimate(step.state, end), step.state});
            }
        }
    }
    return PathSolver::Unreachable;
}

// A random directed graph whose estimates over- and undershoot at will.
class RandomGraph : public PathGraph {
  public:
    RandomGraph(std::mt19937& random, int states, float scale) : edges(states), estimates(states) {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int from = 0; from < states; ++from) {
            const int count = int(random() % 7);
            for (int i = 0; i < count; ++i) {
                const float roll = unit(random);
                const float cost = roll < 0.1f   ? PathGraph::kImpassable
                                   : roll < 0.2f ? 1.0f
                                                 : unit(random) * scale;
                edges[from].push_back({PathState(random() % states), cost});
            }
            estimates[from] = unit(random) < 0.3f ? 0.0f : unit(random) * scale * 3.0f;
        }
    }
    float LeastCostEstimate(PathState from, PathState) override { return estimates[from]; }
    void AdjacentCost(PathState state, std::vector<PathStep>& neighbours) override {
        neighbours.insert(neighbours.end(), edges[state].begin(), edges[state].end());
    }
    std::vector<std::vector<PathStep>> edges;
    std::vector<float> estimates;
};

TEST(PathSolverTest, AgreesWithAPlainAStarOnRandomGraphsOfEveryCostScale) {
    std::mt19937 random(1234);
    // From fine fractions to costs far beyond a board's, so totals fall below, inside and above
    // any span the solver keeps in order cheaply.
    for (float scale : {0.001f, 1.0f, 40.0f, 3000.0f, 1e7f}) {
        RandomGraph graph(random, 300, scale);
        PathSolver solver(&graph, 1, 6);
        int found = 0;
        for (int i = 0; i < 400; ++i) {
            const PathState start = random() % 300, end = random() % 300;
            std::vector<PathState> expectedPath, path;
            float expectedCost = 0.0f, cost = 0.0f;
            const auto expected = ReferenceSolve(graph, 300, start, end, expectedPath, expectedCost);
            ASSERT_EQ(solver.Solve(start, end, &path, &cost), expected)
                << scale << " " << start << "->" << end;
            ASSERT_EQ(path, expectedPath) << scale << " " << start << "->" << end;
            ASSERT_EQ(cost, expectedCost) << scale;
            found += expected == PathSolver::Found;
        }
        EXPECT_GT(found, 100) << scale;
    }
}

TEST(PathSolverTest, AgreesWithAPlainAStarOnWalledGridsWithManyNearlyEqualTotals) {
    // Steps of 1 and 1.41 and a straight-line estimate give many totals a hair apart.
    std::mt19937 random(99);
    for (int wallsInTen : {0, 2, 4}) {
        std::vector<std::string> rows(44, std::string(64, '.'));
        for (std::string& row : rows)
            for (char& cell : row)
                cell = int(random() % 10) < wallsInTen ? '#' : '.';
        GridGraph grid(rows);
        PathSolver solver(&grid, 1, 6);
        for (int i = 0; i < 150; ++i) {
            const PathState start = random() % (44 * 64), end = random() % (44 * 64);
            std::vector<PathState> expectedPath, path;
            float expectedCost = 0.0f, cost = 0.0f;
            const auto expected = ReferenceSolve(grid, 44 * 64, start, end, expectedPath, expectedCost);
            ASSERT_EQ(solver.Solve(start, end, &path, &cost), expected)
                << wallsInTen << " " << start << "->" << end;
            ASSERT_EQ(path, expectedPath) << wallsInTen << " " << start << "->" << end;
            ASSERT_EQ(cost, expectedCost);
        }
    }
}

TEST(PathSolverTest, AgreesWithAPlainAStarWhereThousandsOfStatesShareOneTotal) {
    // An exact estimate on an open field gives every state between the ends one total; scattered
    // walls split it into a few totals shared by many states. The order among them, by state, is
    // what decides which of the many shortest ways is walked.
    std::mt19937 random(5);
    constexpr int kSide = 96;
    for (int wallsInTen : {0, 1, 3}) {
        std::vector<std::string> rows(kSide, std::string(kSide, '.'));
        for (std::string& row : rows)
            for (char& cell : row)
                cell = int(random() % 10) < wallsInTen ? '#' : '.';
        GridGraph grid(rows, true);
        PathSolver solver(&grid, 1, 6);
        for (int i = 0; i < 25; ++i) {
            const PathState start = random() % (kSide * kSide), end = random() % (kSide * kSide);
            std::vector<PathState> expectedPath, path;
            float expectedCost = 0.0f, cost = 0.0f;
            const auto expected = ReferenceSolve(grid, kSide * kSide, start, end, expectedPath, expectedCost);
            ASSERT_EQ(solver.Solve(start, end, &path, &cost), expected)
                << wallsInTen << " " << start << "->" << end;
            ASSERT_EQ(path, expectedPath) << wallsInTen << " " << start << "->" << end;
            ASSERT_EQ(cost, expectedCost);
            // With no walls the shortest way is the estimate itself: straight steps for the longer
            // side's excess, diagonal ones for the rest.
            if (wallsInTen == 0)
                EXPECT_NEAR(cost, grid.LeastCostEstimate(start, end), 1e-3f) << start << "->" << end;
        }
    }
}

TEST(PathSolverTest, AGraphThatThrowsLeavesNothingBehindForTheNextSolve) {
    GridGraph grid(std::vector<std::string>(6, std::string(10, '.')));
    PathSolver solver(&grid);
    const Outcome clean = Solve(solver, grid.At(0, 0), grid.At(5, 9));

    struct Throwing : PathGraph {
        GridGraph& grid;
        int left;
        Throwing(GridGraph& grid, int left) : grid(grid), left(left) {}
        float LeastCostEstimate(PathState from, PathState to) override {
            return grid.LeastCostEstimate(from, to);
        }
        void AdjacentCost(PathState state, std::vector<PathStep>& neighbours) override {
            if (--left == 0)
                throw std::runtime_error("cell missing");
            grid.AdjacentCost(state, neighbours);
        }
    } throwing(grid, 5);
    PathSolver shared(&throwing);
    std::vector<PathState> path;
    float cost = 0.0f;
    EXPECT_THROW(shared.Solve(grid.At(0, 0), grid.At(5, 9), &path, &cost), std::runtime_error);
    EXPECT_EQ(shared.Solve(grid.At(0, 0), grid.At(5, 9), &path, &cost), PathSolver::Found);
    EXPECT_EQ(path, clean.path);
    EXPECT_EQ(cost, clean.cost);
}

} // namespace
