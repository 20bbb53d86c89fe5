/*
 * Joins two cells of one item into a transfer that workers can use once the item is done. Init
 * reads the offsets of both ends, OccupyCells prepares the end cells, and LinkTransferCells ties
 * them together. They open at linking if the item is already done, or later through
 * OpenForWorkers; Update then moves the workers under way.
 */
#include "game/transports/TwoEndedTransfer.h"

#include "game/board/LevelBoard.h"
#include "game/level/LevelCell.h"

namespace Pine {

TwoEndedTransfer::~TwoEndedTransfer() = default;

void TwoEndedTransfer::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    const ItemTemplate& placement = *record;
    auto found = templateMap.find(placement.GetName());
    const ItemTemplate& itemTemplate =
        *(found == templateMap.end() ? ptr::CountedPointer<ItemTemplate>() : found->second);
    startOffset = ParseItemCell(itemTemplate.GetGameValue("start_cell"));
    topOffset = ParseItemCell(itemTemplate.GetGameValue("top_cell"));
    LevelItem::Init(templateMap, record);
}

std::pair<int, int> TwoEndedTransfer::GetStartCell() const {
    return CellAtOffset(startOffset.first, startOffset.second);
}

std::pair<int, int> TwoEndedTransfer::GetTopCell() const {
    return CellAtOffset(topOffset.first, topOffset.second);
}

// The ends are prepared before the base class takes the item's cells; without a board only the
// base call runs.
void TwoEndedTransfer::OccupyCells(const ptr::CountedPointer<LevelItem>& self) {
    if (board) {
        PrepareEndCell(self, GetTopCell().first, GetTopCell().second);
        PrepareEndCell(self, GetStartCell().first, GetStartCell().second);
    }
    LevelItem::OccupyCells(self);
}

void TwoEndedTransfer::LinkTransferCells() {
    const auto [topRow, topColumn] = GetTopCell();
    const auto [startRow, startColumn] = GetStartCell();
    // The pairs hold the row first, but GetCell takes the column first.
    LevelCell::Link(board->GetCell(topColumn, topRow), board->GetCell(startColumn, startRow));
    // One the level places already done is climbed from the start; the level's first flood
    // finds its cells open.
    if (done)
        OpenEnds();
}

void TwoEndedTransfer::OpenEnds() {
    for (const auto& [row, column] : {GetTopCell(), GetStartCell()})
        board->GetCell(column, row)->OpenTransfer();
}

void TwoEndedTransfer::Update(int elapsedMs) {
    mover.Update(elapsedMs);
}

void TwoEndedTransfer::OpenForWorkers() {
    checked = false;
    if (board) {
        // Opening comes before the reset, so the new wave finds both ends usable.
        OpenEnds();
        board->ResetWave();
    }
    NotifyTaskProgress();
}

// Compares cell addresses, not positions, so the argument must be the board's own cell.
LevelCell* TwoEndedTransfer::OtherEnd(const LevelCell* from) const {
    const auto [startRow, startColumn] = GetStartCell();
    const auto [topRow, topColumn] = GetTopCell();
    LevelBoard::CellPtr start = board->GetCell(startColumn, startRow);
    LevelBoard::CellPtr top = board->GetCell(topColumn, topRow);
    if (from == start.get())
        return top.get();
    if (from == top.get())
        return start.get();
    return nullptr;
}

} // namespace Pine
