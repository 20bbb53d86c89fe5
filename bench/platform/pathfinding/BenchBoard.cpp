/*
 * Builds the benchmark boards and answers a solver's questions about them. A state is row *
 * columns + column, also its index into open, where 0 is a wall. Seeds are fixed or passed in, so
 * repeated calls give equal boards, which the benchmark needs because each solver's run makes its
 * own.
 */
#include "bench/platform/pathfinding/BenchBoard.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

namespace pathbench {

using platform::PathGraph;
using platform::PathState;
using platform::PathStep;

float Board::LeastCostEstimate(PathState from, PathState to) {
    const int dr = int(from / columns - to / columns);
    const int dc = int(from % columns - to % columns);
    if (estimate == Estimate::Octile) {
        const int across = std::abs(dr), along = std::abs(dc);
        const int diagonal = std::min(across, along);
        // For 3 rows and 5 columns apart this gives 2 straight and 3 diagonal steps, 2 + 4.23 =
        // 6.23.
        return float(std::max(across, along) - diagonal) + 1.41f * float(diagonal);
    }
    const float distance = float(dr * dr + dc * dc);
    std::int32_t bits;
    std::memcpy(&bits, &distance, sizeof bits);
    // Halving the offset from the bits of 1.0 halves the exponent, which approximates the root: 25
    // gives 5.125, and 2 gives 1.5 instead of 1.414. A distance of 0 gives a tiny positive number,
    // not 0.
    bits = ((bits - 0x3F800000) >> 1) + 0x3F800000;
    float root;
    std::memcpy(&root, &bits, sizeof root);
    return root;
}

void Board::AdjacentCost(PathState state, std::vector<PathStep>& neighbours) {
    static constexpr int kSteps[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                         {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    const int row = int(state / columns);
    const int column = int(state % columns);
    for (const auto& step : kSteps) {
        const int dc = step[0], dr = step[1];
        const int nr = row + dr, nc = column + dc;
        const float cost = dc != 0 && dr != 0 ? 1.41f : 1.0f;
        bool enter = nr >= 0 && nr < rows && nc >= 0 && nc < columns && IsOpen(nr, nc);
        // Both side cells are on the board here, because enter has already vouched for nr and nc.
        // One open side is enough for a diagonal.
        if (enter && dc != 0 && dr != 0 && !IsOpen(row + dr, column) && !IsOpen(row, column + dc))
            enter = false;
        // Blocked steps are appended too, so there are eight entries per call. Off the board the
        // state may be negative or name a cell of another row, so callers must check the cost
        // before using it.
        neighbours.push_back({PathState(nr * columns + nc), enter ? cost : PathGraph::kImpassable});
    }
}

Board OpenField() {
    Board board(kColumns, kRows);
    // Draws may repeat a cell, so the 2816 / 25 = 112 draws leave at most 112 rocks.
    std::mt19937 random(7);
    // A few single rocks, as on open ground.
    for (int i = 0; i < board.Cells() / 25; ++i)
        board.open[random() % board.Cells()] = 0;
    return board;
}

// Carves depth first with an explicit stack. Moves of two from (1, 1) keep the targets on odd rows
// and columns, and an open target counts as visited.
Board Maze() {
    Board board(kColumns, kRows);
    board.open.assign(board.open.size(), 0);
    std::mt19937 random(11);
    std::vector<std::pair<int, int>> stack{{1, 1}};
    board.open[1 * kColumns + 1] = 1;
    while (!stack.empty()) {
        // Copied, since emplace_back below may move the stack's storage.
        auto [row, column] = stack.back();
        std::pair<int, int> choices[4];
        int count = 0;
        for (auto [dr, dc] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{0, -2}, std::pair{-2, 0}}) {
            const int nr = row + dr, nc = column + dc;
            if (nr > 0 && nr < kRows - 1 && nc > 0 && nc < kColumns - 1 && !board.open[nr * kColumns + nc])
                choices[count++] = {nr, nc};
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        auto [nr, nc] = choices[random() % count];
        board.open[((row + nr) / 2) * kColumns + (column + nc) / 2] = 1;
        board.open[nr * kColumns + nc] = 1;
        stack.emplace_back(nr, nc);
    }
    // Must follow the carving, which would take an odd cell opened early for a visited one.
    for (int row = 1; row < kRows - 1; ++row)
        for (int column = 1; column < kColumns - 1; ++column)
            if (!board.open[row * kColumns + column] && random() % 10 == 0)
                board.open[row * kColumns + column] = 1;
    return board;
}

Board DemoShaped() {
    static const char* const kRowsText[] = {
        "1111111111111111111111111111100001111111111111111111111111111111",
        "1111111111111111111111111111100001111111111111111111111111111111",
        "1111110011111111111111111111100001111111111111111000000011111111",
        "1111110011111111111111111111100001111111111111111011111011111111",
        "1111111111111111111111111111100001111111111111111011111011111111",
        "1111111111111111111111111111100001111111111111111011111011111111",
        "1111111111111111111111111111100001111111111111111000000011111111",
        "1111111111111111111111111111100001111111111111111111111111111111",
    };
    Board board(kColumns, kRows);
    for (int row = 0; row < kRows; ++row) {
        // Rows from 8 down repeat the last text row; the ford, cliff and lake then overwrite parts
        // of it.
        const char* text = kRowsText[row < 8 ? row : 7];
        for (int column = 0; column < kColumns; ++column)
            board.open[row * kColumns + column] = text[column] != '0';
    }
    // The ford.
    for (int row = 20; row < 22; ++row)
        for (int column = 29; column < 33; ++column)
            board.open[row * kColumns + column] = 1;
    // The cliff along row 14, west of the river, open at its far end.
    for (int column = 3; column < 29; ++column)
        board.open[14 * kColumns + column] = 0;
    // A lake in the south-east.
    for (int row = 30; row < 40; ++row)
        for (int column = 42; column < 56; ++column)
            if ((row - 35) * (row - 35) + (column - 49) * (column - 49) / 2 < 20)
                board.open[row * kColumns + column] = 0;
    return board;
}

Board Scattered(int columns, int rows, int wallPercent, unsigned seed) {
    Board board(columns, rows);
    std::mt19937 random(seed);
    // At 30 percent, draws 0 to 29 make walls; at 0 every cell stays open.
    for (std::uint8_t& cell : board.open)
        cell = int(random() % 100) >= wallPercent;
    return board;
}

} // namespace pathbench
