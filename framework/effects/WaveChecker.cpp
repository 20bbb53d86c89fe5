/*
 * Floods a board from its start cell in breadth-first rings to find what can be reached. Resize
 * sets the grid and the board; Run then clears old marks and spreads through Visit, which marks a
 * cell and queues it if the wave goes on from there. Items at blocked and linked cells are told
 * they are accessible; none is told the opposite here.
 */
#include "framework/effects/WaveChecker.h"

#include "framework/effects/IWaveBoard.h"
#include "framework/effects/IWaveItem.h"

#include <algorithm>
#include <new>

namespace Pine {

namespace {
constexpr int kNoCell = -10000;
}

void WaveChecker::Resize(int newRows, int newColumns, IWaveBoard* newBoard) {
    Clear();
    // One negative size empties the whole grid.
    if (newRows < 0 || newColumns < 0)
        newRows = newColumns = 0;
    size_t cells = size_t(newRows) * size_t(newColumns);
    if (cells >= (size_t(1) << 30))
        throw std::bad_alloc();
    grid.assign(cells, NOT_VISITED);
    rows = newRows;
    columns = newColumns;
    board = newBoard;
    // A head start, not a limit: a wider ring still makes the lists grow.
    current.reserve(size_t(2) * size_t(columns));
    previous.reserve(size_t(2) * size_t(columns));
}

void WaveChecker::Clear() {
    current.clear();
    previous.clear();
    std::fill(grid.begin(), grid.end(), NOT_VISITED);
}

void WaveChecker::Visit(int row, int column) {
    int& cell = At(row, column);
    // Skipping marked cells is what makes the wave end.
    if (cell != NOT_VISITED)
        return;
    if (board->IsPassable(row, column)) {
        cell = REACHED;
        current.emplace_back(row, column);
        return;
    }
    if (!board->IsLinkCell(row, column)) {
        // Marked but not queued: the wave touches this cell and stops there.
        cell = BLOCKED;
        if (IWaveItem* item = board->GetWaveItem(row, column))
            item->SetAccessible(true);
        return;
    }
    cell = REACHED;
    current.emplace_back(row, column);
    int linkedRow = kNoCell;
    int linkedColumn = kNoCell;
    board->GetLinkedCell(linkedRow, linkedColumn, row, column);
    // A partner off the grid is as good as none: there is no cell to mark.
    if ((linkedRow == kNoCell && linkedColumn == kNoCell) || !Inside(linkedRow, linkedColumn))
        return;
    // Marked without asking whether the partner is passable, so the wave goes on from there in the
    // next ring.
    At(linkedRow, linkedColumn) = REACHED;
    current.emplace_back(linkedRow, linkedColumn);
    if (IWaveItem* item = board->GetWaveItem(row, column))
        item->SetAccessible(true);
    if (IWaveItem* item = board->GetWaveItem(linkedRow, linkedColumn))
        item->SetAccessible(true);
}

void WaveChecker::Run() {
    if (!board)
        return;
    int startRow = kNoCell;
    int startColumn = kNoCell;
    board->GetStartCell(startRow, startColumn);
    std::fill(grid.begin(), grid.end(), NOT_VISITED);
    current.clear();
    previous.clear();
    if (!Inside(startRow, startColumn))
        return;
    // The start goes through the same tests: if it is neither passable nor a link, the wave ends
    // at once.
    Visit(startRow, startColumn);
    while (!current.empty()) {
        // Visit appends to current, so the loop must walk another list; swapping reuses both
        // allocations. From (2, 2) the first ring tries (2, 1), (1, 2), (2, 3) and (3, 2).
        std::swap(current, previous);
        current.clear();
        for (const auto& [row, column] : previous) {
            if (column > 0)
                Visit(row, column - 1);
            if (row > 0)
                Visit(row - 1, column);
            if (column < columns - 1)
                Visit(row, column + 1);
            if (row < rows - 1)
                Visit(row + 1, column);
        }
    }
}

} // namespace Pine
