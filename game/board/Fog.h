#pragma once

#include <utility>
#include <vector>

namespace Pine {

class LevelBoard;

// Stand-in for the board's fog until its clouds and fires are built: it keeps which cells the
// level's fog grid covers and answers whether a cell is fogged.
class Fog {
  public:
    Fog() { Reset(); }

    // No fogged cells; on, not lifting.
    void Reset();
    // The grid is 64 x 44 values in row order; above 0 is fogged.
    void Init(const std::vector<int>& grid, LevelBoard* levelBoard);
    // False while the fog is off or lifting.
    bool IsCellFogged(int row, int column) const;

  private:
    std::vector<std::pair<int, int>> fogCells; // (row, column)
    bool on = true;
    bool lifting = false;
    LevelBoard* board = nullptr;
};

} // namespace Pine
