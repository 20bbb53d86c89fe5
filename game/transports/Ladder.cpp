/*
 * Lets workers climb between the two end cells of a ladder. PrepareEndCell turns the ends into
 * closed transfer cells, FinishAction opens them, and Transfer then queues climbing steps on the
 * mover, whose units Draw paints after the ladder's own picture.
 */
#include "game/transports/Ladder.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/PineImage.h"
#include "game/workers/BaseUnit.h"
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
    // The lower limit of 1 on the fallback keeps the last frame index, frames - 1, from going
    // below 0.
    return anim.framesPerSequence > 0 ? anim.framesPerSequence : std::max(1, climb->GetNumCols());
}

} // namespace

Ladder::Ladder() {
    kindCode = KindCode::kLadder;
}

Ladder::~Ladder() = default;

void Ladder::Draw(Graphics& g) {
    LevelItem::Draw(g);
    mover.DrawUnits(g);
}

void Ladder::PrepareEndCell(const ptr::CountedPointer<LevelItem>& self, int row, int column) {
    board->GetCell(column, row)->BecomeTransfer(self, false);
}

void Ladder::FinishAction() {
    LevelItem::FinishAction();
    OpenForWorkers();
}

ItemTooltip Ladder::GetTooltip(bool checkState) {
    if (interactive && (done || !checked))
        return ItemTooltip();
    return LevelItem::GetTooltip(checkState);
}

void Ladder::Transfer(BaseUnit* worker, LevelCell* startCell) {
    LevelCell* target = OtherEnd(startCell);
    if (!target)
        return;
    // The subtype alone fixes the direction, so it is the same for the way up and the way down.
    int direction = kNorth;
    if (subtype == "left")
        direction = kNorthWest;
    else if (subtype == "right")
        direction = kNorthEast;
    mover.coefficient = gApp ? gApp->GetGlobalFloat("ON_LADDER_COEFF") : 0.0f;
    const int frames = ClimbFrames();
    // Climbing up plays the frames forward, climbing down backward.
    const bool up = startCell->row > target->row;
    // With 8 frames, a climb from row 6 to row 2 runs from frame 7 to frame 0, and the way down
    // from 0 to 7.
    const int frameFrom = up ? frames - 1 : 0;
    const int frameTo = up ? 0 : frames - 1;
    mover.AddLadderStep(worker, startCell, target, direction, frameFrom, frameTo);
}

} // namespace Pine
