#pragma once

// The boards the path benchmarks search, kept in a file of their own so that no solver sees their
// code: every solver reaches a board through the graph interface, as solvers reach the level board.
#include "platform/pathfinding/PathGraph.h"

#include <cstdint>
#include <vector>

namespace pathbench {

// The level board's size.
constexpr int kColumns = 64;
constexpr int kRows = 44;

enum class Estimate {
    // The level board's: the straight-line distance with its square root taken from the float's
    // exponent bits, up to 6 % high, so states are reopened now and then.
    Board,
    // Straight steps for the longer side's excess, diagonal steps for the rest: never above the
    // true cost, and many states of an open field share one total.
    Octile,
};

// Answers as the level board does: eight neighbours in a fixed order, 1.0 and 1.41 per step, no
// corner cut between two walls.
class Board : public platform::PathGraph {
  public:
    Board(int columns, int rows) : columns(columns), rows(rows), open(std::size_t(columns) * rows, 1) {}

    int columns;
    int rows;
    std::vector<std::uint8_t> open;
    Estimate estimate = Estimate::Board;

    int Cells() const { return columns * rows; }
    bool IsOpen(int row, int column) const { return open[std::size_t(row) * columns + column] != 0; }
    float LeastCostEstimate(platform::PathState from, platform::PathState to) override;
    void AdjacentCost(platform::PathState state, std::vector<platform::PathStep>& neighbours) override;
};

// An open field with a few single rocks, of the level board's size.
Board OpenField();
// A maze carved on the odd cells, with a tenth of its inner walls knocked out so there are loops.
Board Maze();
// The demo level's shape: a river across the board with one ford, a cliff, a lake, and a walled
// island that cannot be reached at all.
Board DemoShaped();
// A field of any size with walls on the given share of its cells, scattered at random.
Board Scattered(int columns, int rows, int wallPercent, unsigned seed);

} // namespace pathbench
