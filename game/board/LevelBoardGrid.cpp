/*
 * Holds the level's grid of cells: creates it, fills in walls and fog from the level data, and
 * lets items take and give back cells. It also answers the path search, which asks which cells can
 * be walked on and which are joined by a transfer. Cells lie row by row in one list, so
 * columnCount must be right before CreateCells runs, and the cells must exist before
 * LoadPassabilities writes their kinds. An item's cells go through OccupyItemCells and
 * ReleaseItemCells, which work as a pair through baseKind.
 */
#include "engine/system/KMiscTools.h"
#include "framework/effects/IWaveItem.h"
#include "framework/events/EventsManager.h"
#include "framework/util/FatalError.h"
#include "framework/util/Utils.h"
#include "game/board/GameEventId.h"
#include "game/board/LevelBoard.h"
#include "game/workers/UnitsManager.h"
#include "game/level/LevelData.h"
#include "game/items/LevelItem.h"

#include <algorithm>

namespace Pine {

// Replaces the whole grid. The old cells are reset before the list drops them, as cells refer to
// items and to each other.
void LevelBoard::CreateCells(int count) {
    for (const CellPtr& cell : cells)
        cell->Reset();
    cells.clear();
    // A negative count is raised to 0 here, since converted to size_t it would ask for an enormous
    // reservation.
    cells.reserve(std::size_t(std::max(count, 0)));
    for (int index = 0; index < count; ++index) {
        CellPtr cell(new LevelCell());
        // Needs a columnCount above zero. With 10 columns, index 23 becomes row 2, column 3, the
        // reverse of CellToIndex.
        cell->row = index / columnCount;
        cell->column = index % columnCount;
        cells.push_back(cell);
    }
    itemsContainer.Init(rowCount, this);
    solver.Reset();
}

void LevelBoard::LoadPassabilities(const LevelData& level) {
    const std::vector<std::string>& rows = level.GetPassabilityRows();
    // The level's size is taken over before the checks, because CellAt uses it for its bounds and
    // the messages quote it as the expected size.
    columnCount = level.GetColumns();
    rowCount = level.GetRows();
    const char* file = level.GetFileName().c_str();
    if (rows.empty()) {
        ShowFatalErrorAndStop(FormatString(
            "LevelBoard: error in %s - no passabilities: %d rows of %d columns expected", file, rowCount, columnCount));
        return;
    }
    if (int(rows.size()) != rowCount) {
        ShowFatalErrorAndStop(FormatString("LevelBoard: error in %s - wrong passabilities rows count: %d expected, %zu found",
                                           file, rowCount, rows.size()));
        return;
    }
    for (int row = 0; row < rowCount; ++row) {
        const std::string& text = rows[std::size_t(row)];
        if (int(text.size()) != columnCount) {
            ShowFatalErrorAndStop(FormatString(
                "LevelBoard: error in %s - wrong passabilities columns count in line '%02d': %d expected, %zu found",
                file, row, columnCount, text.size()));
            return;
        }
        // Only '0' makes a wall; any other character leaves the cell free. In "0110" columns 0 and
        // 3 are blocked.
        for (int column = 0; column < columnCount; ++column)
            CellAt(row, column)->kind =
                text[std::size_t(column)] == '0' ? LevelCell::KIND_BLOCKED : LevelCell::KIND_FREE;
    }
}

void LevelBoard::LoadFog(const LevelData& level) {
    fogGrid.clear();
    const std::vector<std::string>& rows = level.GetFogRows();
    if (rows.empty()) {
        // A level without fog rows still gets a full grid of zeros, so the fog is initialised with
        // the same size either way. That size is fixed and does not follow the level's rows and
        // columns.
        fogGrid.assign(std::size_t(kFogColumns) * kFogRows, 0);
    } else {
        if (int(rows.size()) != kFogRows) {
            ShowFatalErrorAndStop(FormatString("LevelBoard: error in %s - wrong fog rows count: %d expected, %zu found",
                                               level.GetFileName().c_str(), kFogRows, rows.size()));
            return;
        }
        fogGrid.reserve(std::size_t(kFogColumns) * kFogRows);
        for (int row = 0; row < kFogRows; ++row) {
            const std::string& text = rows[std::size_t(row)];
            if (int(text.size()) != kFogColumns) {
                // Drops the rows already read, so a bad line does not leave a partly filled grid
                // behind.
                fogGrid.clear();
                ShowFatalErrorAndStop(
                    FormatString("LevelBoard: error in %s - wrong fog columns count in line '%02d': %d expected, %zu found",
                                 level.GetFileName().c_str(), row, kFogColumns, text.size()));
                return;
            }
            // Marks other than '1' and '2' count as 0, so "012x" is stored as 0, 1, 2, 0.
            for (char mark : text)
                fogGrid.push_back(mark == '2' ? 2 : mark == '1' ? 1 : 0);
        }
    }
    fog->Init(fogGrid, this);
}

// Only the flat index is checked, not the column by itself, so callers must pass a column inside
// the grid. With 10 columns, row 2, column 12 gives 32, which is row 3, column 2. An index out of
// range is logged and moved to the nearest end.
int LevelBoard::CellToIndex(int row, int column) const {
    const int index = row * columnCount + column;
    if (index >= cellCount) {
        KMiscTools::logMessage("CellToIndex: wrong cell(c:%d, r:%d)", column, row);
        return cellCount - 1;
    }
    // Nothing should ask for a cell above or left of the grid; such a cell reads as the first.
    if (index < 0) {
        KMiscTools::logMessage("CellToIndex: wrong cell(c:%d, r:%d)", column, row);
        return 0;
    }
    return index;
}

LevelBoard::CellPtr LevelBoard::GetCell(int column, int row) const {
    // A column past the edge must not wrap round to the next row's cells.
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount)
        return CellPtr();
    // The size check still matters after the bounds test: the row and column counts may be set
    // while the list holds fewer cells.
    const std::size_t index = std::size_t(row) * std::size_t(columnCount) + std::size_t(column);
    return index < cells.size() ? cells[index] : CellPtr();
}

// Takes the row first, whereas GetCell takes the column first; swapping them by mistake still
// compiles.
LevelBoard::CellPtr LevelBoard::CellAt(int row, int column) const {
    return GetCell(column, row);
}

LevelBoard::ItemPtr LevelBoard::GetItemAtCell(int row, int column) {
    // The cell is used without a test, so the position must lie inside the grid.
    return CellAt(row, column)->item;
}

bool LevelBoard::IsCellOfItem(int row, int column, const ItemPtr& item) {
    const ItemPtr& linked = CellByIndex(CellToIndex(row, column)).item;
    // Both pointers must be set, so an empty cell does not match a null item.
    return linked && item && linked.get() == item.get();
}

bool LevelBoard::IsCellKind(int row, int column, int kind) {
    return CellByIndex(CellToIndex(row, column)).kind == kind;
}

// Takes the cells under an item in one of two ways. Without setKind every cell becomes occupied,
// walls included. With setKind the cells get the given kind, and blocked ones are passed over and
// do not record the item.
void LevelBoard::OccupyItemCells(bool setKind, int kind, const ItemPtr& item) {
    for (const auto& [columnOffset, rowOffset] : item->cellOffsets) {
        LevelCell& cell = *GetCell(item->cellColumn + columnOffset, item->cellRow + rowOffset);
        if (!setKind) {
            cell.item = item;
            // Remembers what to restore on release: a transfer cell becomes occupied now and a
            // transfer again later. Any kind other than blocked or transfer is remembered as free.
            cell.baseKind = cell.kind == LevelCell::KIND_BLOCKED    ? LevelCell::KIND_BLOCKED
                            : cell.kind == LevelCell::KIND_TRANSFER ? LevelCell::KIND_TRANSFER
                                                                    : LevelCell::KIND_FREE;
            cell.kind = LevelCell::KIND_OCCUPIED;
        } else if (cell.kind != LevelCell::KIND_BLOCKED) {
            cell.item = item;
            // The former kind is kept exactly here, but ReleaseItemCells brings back only blocked
            // and transfer; the rest become free.
            cell.baseKind = cell.kind;
            cell.kind = kind;
        }
    }
    // Posted after the loop, and followed by the wave reset, so that both work from the finished
    // grid.
    EventsManager::GetInstance()->PostEvent(int(GameEventId::board_items_changed), this, 0, 0);
    ResetWave();
}

void LevelBoard::ReleaseItemCells(const ItemPtr& item) {
    // The board must not go on marking an item that is giving up its place.
    if (hoveredItem && hoveredItem.get() == item.get())
        hoveredItem.reset();
    for (const auto& [columnOffset, rowOffset] : item->cellOffsets) {
        LevelCell& cell = *GetCell(item->cellColumn + columnOffset, item->cellRow + rowOffset);
        // A cell the item never took (a blocked one under a station) or that another item has
        // taken since keeps its kind: freeing it would open a wall.
        if (cell.item.get() != item.get())
            continue;
        cell.item.reset();
        cell.kind = cell.baseKind == LevelCell::KIND_BLOCKED    ? LevelCell::KIND_BLOCKED
                    : cell.baseKind == LevelCell::KIND_TRANSFER ? LevelCell::KIND_TRANSFER
                                                                : LevelCell::KIND_FREE;
        cell.baseKind = LevelCell::KIND_FREE;
    }
}

bool LevelBoard::IsCellFogged(int row, int column) {
    return fog->IsCellFogged(row, column);
}

bool LevelBoard::IsCellFreeOfUnits(int row, int column) {
    ptr::CountedPointer<UnitsManager> units = GetUnitsManager();
    // While there is no units manager, every cell counts as free of units.
    return !units || units->IsCellFreeOfUnits(row, column);
}

std::pair<int, int> LevelBoard::GetUnitsStartCell() const {
    // The units manager's start cell; (0, 0) while there is none.
    std::pair<int, int> start{0, 0};
    if (ptr::CountedPointer<UnitsManager> units = GetUnitsManager())
        units->GetStartCell(start.first, start.second);
    return start;
}

// A transfer works only if both ends are of the transfer kind and enabled. An end taken by
// OccupyItemCells without setKind is of the occupied kind, which switches off the pair.
bool LevelBoard::IsActiveTransferEnd(const LevelCell& cell) const {
    const LevelCell* linked = cell.linkedCell.get();
    return cell.kind == LevelCell::KIND_TRANSFER && linked && linked->kind == LevelCell::KIND_TRANSFER &&
           cell.transferEnabled && linked->transferEnabled;
}

void LevelBoard::GetStartCell(int& row, int& column) {
    std::tie(row, column) = GetUnitsStartCell();
}

// The wave's grid may be larger than the level's: cells outside the level stop it like walls.
bool LevelBoard::IsPassable(int row, int column) {
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount)
        return false;
    const int kind = CellAt(row, column)->kind;
    // Transfer cells are not walkable in the ordinary sense; IsLinkCell and GetLinkedCell report
    // them separately.
    return kind == LevelCell::KIND_FREE || kind == LevelCell::KIND_STATION;
}

bool LevelBoard::IsBlocked(int row, int column) {
    return !IsPassable(row, column);
}

bool LevelBoard::IsLinkCell(int row, int column) {
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount)
        return false;
    const LevelCell& cell = *CellAt(row, column);
    return IsActiveTransferEnd(cell) && !cell.transferBusy;
}

void LevelBoard::GetLinkedCell(int& linkedRow, int& linkedColumn, int row, int column) {
    // Set first, so that every early way out leaves both results defined as "no cell".
    linkedRow = kNoCell;
    linkedColumn = kNoCell;
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount)
        return;
    const LevelCell& cell = *CellAt(row, column);
    // Unlike IsLinkCell, this ignores transferBusy: a transfer in use still tells where its other
    // end is.
    if (IsActiveTransferEnd(cell)) {
        linkedRow = cell.linkedCell->row;
        linkedColumn = cell.linkedCell->column;
    }
}

IWaveItem* LevelBoard::GetWaveItem(int row, int column) {
    if (row < 0 || row >= rowCount || column < 0 || column >= columnCount)
        return nullptr;
    // The cast gives null both for an empty cell and for an item that does not implement
    // IWaveItem.
    return dynamic_cast<IWaveItem*>(CellAt(row, column)->item.get());
}

} // namespace Pine
