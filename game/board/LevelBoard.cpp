#include "game/board/LevelBoard.h"

#include "game/level/LevelData.h"
#include "game/level/items/LevelItem.h"

#include <algorithm>

namespace Pine {

LevelBoard::LevelBoard() : solver(this, 1, 6) {}

LevelBoard::~LevelBoard() {
    ClearGrid();
}

void LevelBoard::InitGrid(const ptr::CountedPointer<LevelData>& level) {
    const LevelData& record = *level;
    columnCount = kDefaultColumns;
    rowCount = kDefaultRows;
    cellCount = kDefaultColumns * kDefaultRows;
    passResourcesMode = false;
    passUnblockedMode = false;
    levelData = level;

    columnCount = record.GetColumns();
    rowCount = record.GetRows();
    cellCount = columnCount * rowCount;
    // The wave covers the default 64 x 44 grid, or a larger level whole.
    waveChecker.Resize(std::max(rowCount, int(kDefaultRows)), std::max(columnCount, int(kDefaultColumns)),
                       this);
    CreateCells(cellCount);
    LoadPassabilities(record);
    LoadFog(record);
}

void LevelBoard::ClearGrid() {
    for (const CellPtr& cell : cells)
        cell->Reset();
    fog.Reset();
    fogGrid.clear();
    waveChecker.Clear();
    levelData.reset();
    pathTargetItem.reset();
    hoveredItem.reset();
}

} // namespace Pine
