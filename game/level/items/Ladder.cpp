/*
 * Places a ladder between two board cells, keeps both ends closed until it is built, then passes
 * workers from one end to the other. Init reads the end offsets that GetStartCell and GetTopCell
 * turn into cells; OccupyCells closes those cells, LinkTransferCells pairs them and FinishAction
 * opens them. Transfer only hands a climb to the mover, which Update advances and Draw paints.
 */
#include "game/level/items/Ladder.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/PineImage.h"
#include "game/board/BaseUnit.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelCell.h"

namespace Pine {

namespace {

constexpr int kNorth = 4;
constexpr int kNorthWest = 5;
constexpr int kNorthEast = 3;

// Frames in one climbing sequence of the worker's ladder picture.
int ClimbFrames() {
    PineImage* climb = GetImageByName("IMG_SH_PERS_ON_LADDER", true);
    const AnimInfo anim = climb->GetAnimInfo();
    // Falls back to the picture's column count, at least 1, so the last frame index, frames - 1,
    // is not negative.
    return anim.framesPerSequence > 0 ? anim.framesPerSequence : std::max(1, climb->GetNumCols());
}

} // namespace

Ladder::Ladder() {
    kindCode = KindCode::kLadder;
}

Ladder::~Ladder() = default;

void Ladder::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    const ItemTemplate& placement = *record;
    // The offsets come from the template the placement names, not from the placement record
    // itself.
    auto found = templateMap.find(placement.GetName());
    const ItemTemplate& itemTemplate =
        *(found == templateMap.end() ? ptr::CountedPointer<ItemTemplate>() : found->second);
    startOffset = ParseItemCell(itemTemplate.GetGameValue("start_cell"));
    topOffset = ParseItemCell(itemTemplate.GetGameValue("top_cell"));
    LevelItem::Init(templateMap, record);
}

std::pair<int, int> Ladder::GetStartCell() const {
    return CellAtOffset(startOffset.first, startOffset.second);
}

std::pair<int, int> Ladder::GetTopCell() const {
    return CellAtOffset(topOffset.first, topOffset.second);
}

void Ladder::Draw(Graphics& g) {
    LevelItem::Draw(g);
    mover.DrawUnits(g);
}

void Ladder::CloseEndCell(const ptr::CountedPointer<LevelItem>& self, int row, int column) {
    // Positions travel as (row, column), but GetCell takes the column first.
    board->GetCell(column, row)->BecomeTransfer(self, false);
}

void Ladder::OccupyCells(const ptr::CountedPointer<LevelItem>& self) {
    if (board) {
        CloseEndCell(self, GetTopCell().first, GetTopCell().second);
        CloseEndCell(self, GetStartCell().first, GetStartCell().second);
    }
    LevelItem::OccupyCells(self);
}

void Ladder::LinkTransferCells() {
    const auto [topRow, topColumn] = GetTopCell();
    const auto [startRow, startColumn] = GetStartCell();
    LevelCell::Link(board->GetCell(topColumn, topRow), board->GetCell(startColumn, startRow));
    // A ladder the level places already built is climbed from the start; the level's first
    // flood finds its cells open.
    if (done)
        OpenEnds();
}

void Ladder::OpenEnds() {
    for (const auto& [row, column] : {GetTopCell(), GetStartCell()})
        board->GetCell(column, row)->OpenTransfer();
}

void Ladder::Update(int elapsedMs) {
    mover.Update(elapsedMs);
}

void Ladder::FinishAction() {
    LevelItem::FinishAction();
    checked = false;
    if (board) {
        // The ends open before the wave is reset, so a flood after the reset finds them open.
        OpenEnds();
        board->ResetWave();
    }
    NotifyTaskProgress();
}

ItemTooltip Ladder::GetTooltip(bool checkState) {
    // An interactive ladder gets the base tooltip only while it is checked and not yet done.
    if (interactive && (done || !checked))
        return ItemTooltip();
    return LevelItem::GetTooltip(checkState);
}

void Ladder::Transfer(BaseUnit* worker, LevelCell* startCell) {
    const auto [startRow, startColumn] = GetStartCell();
    const auto [topRow, topColumn] = GetTopCell();
    LevelBoard::CellPtr start = board->GetCell(startColumn, startRow);
    LevelBoard::CellPtr top = board->GetCell(topColumn, topRow);
    LevelCell* target = nullptr;
    // A worker may enter at either end; a call from another cell returns before the mover is
    // touched.
    if (startCell == start.get())
        target = &*top;
    else if (startCell == top.get())
        target = &*start;
    else
        return;
    // The subtype alone sets the facing, so it is the same for climbs up and down.
    int direction = kNorth;
    if (subtype == "left")
        direction = kNorthWest;
    else if (subtype == "right")
        direction = kNorthEast;
    // Read anew for each climb; without an app it is 0.
    mover.coefficient = gApp ? gApp->GetGlobalFloat("ON_LADDER_COEFF") : 0.0f;
    const int frames = ClimbFrames();
    // Climbing up plays the frames forward, climbing down backward.
    const bool up = startCell->row > target->row;
    // Rows grow downward, so a climb up starts at the larger row. With 8 frames the mover gets 7
    // to 0 going up and 0 to 7 going down.
    const int frameFrom = up ? frames - 1 : 0;
    const int frameTo = up ? 0 : frames - 1;
    mover.AddLadderStep(worker, startCell, target, direction, frameFrom, frameTo);
}

} // namespace Pine
