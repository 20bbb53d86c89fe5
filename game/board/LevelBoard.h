#pragma once

#include "framework/effects/IWaveBoard.h"
#include "framework/effects/WaveChecker.h"
#include "framework/util/CountedPointer.h"
#include "framework/widgets/Widget.h"
#include "game/board/Fog.h"
#include "game/level/LevelCell.h"
#include "game/level/ResourceAmounts.h"
#include "platform/pathfinding/PathGraph.h"
#include "platform/pathfinding/PathSolver.h"

#include <string>
#include <utility>
#include <vector>

class LevelData;

namespace Pine {

class BaseElement;
class IWaveItem;
class LevelItem;

// The widget on which one level is played. It holds the level's grid of 16-pixel cells with their
// kinds and the fog grid (LevelBoardGrid.cpp), searches paths over the grid for the workers
// (LevelBoardPaths.cpp), and answers the reachability wave. Always created on the heap.
class LevelBoard : public Widget, public platform::PathGraph, public IWaveBoard {
  public:
    using CellPtr = ptr::CountedPointer<LevelCell>;
    using ItemPtr = ptr::CountedPointer<LevelItem>;
    // (row, column) pairs.
    using Path = std::vector<std::pair<int, int>>;

    static constexpr int kDefaultColumns = 64;
    static constexpr int kDefaultRows = 44;
    // The fog grid has this size whatever the level's.
    static constexpr int kFogColumns = 64;
    static constexpr int kFogRows = 44;
    static constexpr int kNoCell = -10000;

    LevelBoard();
    ~LevelBoard() override;
    LevelBoard(const LevelBoard&) = delete;
    LevelBoard& operator=(const LevelBoard&) = delete;

    // The item linked to the cell, null when none; the cell must exist
    // (ptr::NullPointerException otherwise).
    virtual ItemPtr GetItemAtCell(int row, int column);
    // The cell's kind equals the given kind.
    virtual bool IsCellKind(int row, int column, int kind);

    // The grid steps of a level start: the level's column and row counts, its cells, their kinds
    // from the passability rows and the fog grid. A null record throws ptr::NullPointerException.
    void InitGrid(const ptr::CountedPointer<LevelData>& level);
    // The grid's part of ending a level: every cell reset, the fog grid emptied, the path target
    // and the hovered item released.
    void ClearGrid();

    // Grid (LevelBoardGrid.cpp).
    // Resets and drops the old cells and makes new free ones; the path solver starts afresh.
    void CreateCells(int count);
    // Fatal errors for row counts and row lengths that do not match the level's counts.
    void LoadPassabilities(const LevelData& level);
    void LoadFog(const LevelData& level);
    // row x columns + column; an index outside the cells is logged and clamped to the nearest.
    int CellToIndex(int row, int column) const;
    // Null when the cell lies outside the grid.
    CellPtr GetCell(int column, int row) const;
    CellPtr CellAt(int row, int column) const;
    // The cell (a missing one throws ptr::NullPointerException) holds this very item; false when
    // either is null.
    bool IsCellOfItem(int row, int column, const ItemPtr& item);
    // Links the item to each of its cells and sets their kinds; posts that the board's items
    // changed and reruns the wave.
    void OccupyItemCells(bool setKind, int kind, const ItemPtr& item);
    // Unlinks the item from its cells and gives them back their kinds.
    void ReleaseItemCells(const ItemPtr& item);
    bool IsCellFogged(int row, int column);
    bool IsCellFreeOfUnits(int row, int column);
    // Floods the wave from the start cell again.
    void ResetWave();
    // Kind 6 with a linked cell of kind 6, both transfer-enabled.
    bool IsActiveTransferEnd(const LevelCell& cell) const;

    int GetColumnCount() const { return columnCount; }
    int GetRowCount() const { return rowCount; }
    int GetCellCount() const { return cellCount; }
    const std::vector<int>& GetFogGrid() const { return fogGrid; }
    const WaveChecker& GetWaveChecker() const { return waveChecker; }
    const ItemPtr& GetHoveredItem() const { return hoveredItem; }

    // The board as the reachability wave sees it.
    void GetStartCell(int& row, int& column) override;
    bool IsPassable(int row, int column) override;
    bool IsBlocked(int row, int column) override;
    bool IsLinkCell(int row, int column) override;
    void GetLinkedCell(int& linkedRow, int& linkedColumn, int row, int column) override;
    IWaveItem* GetWaveItem(int row, int column) override;

    // Paths (LevelBoardPaths.cpp). A state is a cell index.
    float LeastCostEstimate(platform::PathState from, platform::PathState to) override;
    void AdjacentCost(platform::PathState state, std::vector<platform::PathStep>& neighbours) override;
    void DescribeState(platform::PathState) override {}

    // Free ground, a built station or a transfer end; any cell of the path target item.
    bool IsPathFree(int index) const;
    bool IsPathBlocked(int index) const { return !IsPathFree(index); }
    // Passable only in the mode of the query running: every unblocked cell while build costs are
    // summed; resource piles and transport items when the query passes resources.
    bool IsModePassable(int index) const;
    // The step from (row, column) by (columnStep, rowStep) onto (newRow, newColumn).
    bool CanEnter(int row, int column, int columnStep, int rowStep, int newRow, int newColumn) const;

    // The queries share one path result, overwritten by each: a caller that keeps a path copies it.
    // The path from the start to the end cell, both included; empty when there is none or the two
    // are one cell.
    const Path& FindPath(bool passResources, int toRow, int toColumn, int fromRow, int fromColumn,
                         const ItemPtr& target);
    // A worker's way to an item, ending on the first cell of the item (the whole way onto a rope).
    const Path& FindPathToItem(bool passResources, const ptr::CountedPointer<BaseElement>& unit,
                               const ItemPtr& item);
    // What is still to be paid for the items lying on the way from the workers' start to the item.
    ResourceAmounts GetPathBuildCost(const ItemPtr& item);
    static bool IsResourceAmountsZero(const ResourceAmounts& amounts);

    const Path& GetPathResult() const { return pathResult; }
    const ItemPtr& GetPathTargetItem() const { return pathTargetItem; }

  protected:
    // The cell at an index that CellToIndex gave; ptr::NullPointerException when there is none.
    LevelCell& CellByIndex(int index) const {
        if (index < 0 || index >= int(cells.size()))
            throw ptr::NullPointerException();
        return *cells[std::size_t(index)];
    }
    // Where the workers start: the units manager's start cell.
    std::pair<int, int> GetUnitsStartCell() const;
    // A station on the way that still waits for its builders.
    static bool IsUnbuiltIdleStation(const ItemPtr& item);

    // Grid and level.
    int columnCount = kDefaultColumns;
    int rowCount = kDefaultRows;
    int cellCount = kDefaultColumns * kDefaultRows;
    std::vector<CellPtr> cells;
    std::vector<int> fogGrid;
    ptr::CountedPointer<LevelData> levelData;
    Fog fog;
    WaveChecker waveChecker;
    ItemPtr hoveredItem;

    // Path finding.
    platform::PathSolver solver;
    Path pathResult;
    std::vector<platform::PathState> rawPath;
    ItemPtr pathTargetItem;
    bool passResourcesMode = false;
    bool passUnblockedMode = false;
};

} // namespace Pine
