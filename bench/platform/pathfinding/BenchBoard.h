#pragma once

// The board the path benchmarks search, kept in a file of its own so that no solver sees its
// code: every solver reaches it through the graph interface, as solvers reach the level board.
#include "platform/pathfinding/PathGraph.h"

#include <cstdint>
#include <vector>

namespace pathbench {

constexpr int kColumns = 64;
constexpr int kRows = 44;
constexpr int kCells = kColumns * kRows;

// Answers as the level board does: eight neighbours in a fixed order, 1.0 and 1.41 per step, no
// corner cut between two walls, and the square root approximated from the float's exponent bits.
class Board : public platform::PathGraph {
  public:
    std::vector<std::uint8_t> open = std::vector<std::uint8_t>(kCells, 1);

    bool IsOpen(int row, int column) const { return open[row * kColumns + column] != 0; }
    float LeastCostEstimate(platform::PathState from, platform::PathState to) override;
    void AdjacentCost(platform::PathState state, std::vector<platform::PathStep>& neighbours) override;
};

// An open field with a few single rocks.
Board OpenField();
// A maze carved on the odd cells, with a tenth of its inner walls knocked out so there are loops.
Board Maze();
// The demo level's shape: a river across the board with one ford, a cliff, a lake, and a walled
// island that cannot be reached at all.
Board DemoShaped();

} // namespace pathbench
