#include "game/items/NotifyPoint.h"

#include "game/board/LevelBoard.h"
#include "game/level/LevelCell.h"

namespace Pine {

NotifyPoint::NotifyPoint() {
    kindCode = KindCode::kNotify;
}

NotifyPoint::~NotifyPoint() = default;

void NotifyPoint::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    LevelItem::Init(templateMap, record);
    triggered = false;
}

void NotifyPoint::SetVisible(bool) {
    visible = false;
}

void NotifyPoint::OccupyCells(const ptr::CountedPointer<LevelItem>& self) {
    // A point made for a screen without a board (the episode map) has no cells to flag.
    if (!board)
        return;
    for (const auto& [columnOffset, rowOffset] : cellOffsets) {
        LevelCell& cell = *board->GetCell(cellColumn + columnOffset, cellRow + rowOffset);
        cell.item = self;
        cell.notifyFlag = true;
    }
}

void NotifyPoint::Trigger() {
    if (triggered)
        return;
    triggered = true;
    NotifyTaskProgress();
}

} // namespace Pine
