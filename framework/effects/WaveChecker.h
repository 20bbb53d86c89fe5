#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace Pine {

class IWaveBoard;

// Which cells the workers can reach from the board's start cell: a breadth-first flood that
// wakes the items standing on the cells where it stops.
class WaveChecker {
  public:
    enum CellState { NOT_VISITED = 0, REACHED = 1, BLOCKED = 2 };

    WaveChecker() = default;
    virtual ~WaveChecker() = default;

    void Resize(int newRows, int newColumns, IWaveBoard* newBoard);
    void Clear();
    void Run();
    // The cell must lie inside the grid.
    bool IsReached(int row, int column) const {
        return grid[size_t(row) * size_t(columns) + size_t(column)] == REACHED;
    }
    int GetCell(int row, int column) const { return grid[size_t(row) * size_t(columns) + size_t(column)]; }
    int GetRows() const { return rows; }
    int GetColumns() const { return columns; }

  private:
    void Visit(int row, int column);
    bool Inside(int row, int column) const {
        return row >= 0 && row < rows && column >= 0 && column < columns;
    }
    int& At(int row, int column) { return grid[size_t(row) * size_t(columns) + size_t(column)]; }

    std::vector<std::pair<int, int>> current;
    std::vector<std::pair<int, int>> previous;
    std::vector<int> grid;
    int columns = 0;
    int rows = 0;
    IWaveBoard* board = nullptr;
};

} // namespace Pine
