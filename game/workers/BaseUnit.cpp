/*
 * Walks a unit cell by cell along a planned path and plays the picture and sounds of its current
 * state. GoTo stores the path, reserves the transfers on it and starts the walk state; Update then
 * advances the state machine, the animation and, through MoveAlongStep, the position. Reaching a
 * cell leads to StepToNextCell, which boards or leaves a vehicle, ends the walk or aims at the
 * next cell. At a transfer the movement passes to the transport item until PlaceAtCell resumes the
 * path. The state machine calls back into the unit, so entering a state resets the animation.
 */
#include "game/workers/BaseUnit.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/RandomGenerator.h"
#include "game/board/IBoardHost.h"
#include "game/board/LevelBoard.h"
#include "game/managers/LevelManager.h"
#include "game/board/NPlayer.h"
#include "game/workers/UnitsManager.h"
#include "game/items/ItemCast.h"
#include "game/items/NotifyPoint.h"
#include "game/level/KindCodes.h"
#include "game/level/LevelCell.h"
#include "game/transports/DestPoint.h"
#include "game/transports/ITransfer.h"
#include "game/items/LevelItem.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Pine {

namespace {

constexpr int kBonusBoots = 1;

// Without a board host the answer is false, so the unit also works where no game is running.
bool IsUnitCheatMode() {
    IBoardHost* game = GetBoardHost();
    return game && game->IsCheatMode();
}

bool IsWalkState(int state) {
    return state == BaseUnit::STATE_WALK || state == BaseUnit::STATE_WALK_CARRYING ||
           state == BaseUnit::STATE_WALK_HOME || state == BaseUnit::STATE_WALK_HOME_CARRYING;
}

} // namespace

BaseUnit::BaseUnit() {
    kindCode = KindCode::kBaseUnit;
    templateName = "_base_unit_";
    type = "unit";
    subtype = "user";
    // No frame number is negative, so -1 means the state has no cue and its sound is not started
    // by a frame.
    std::fill(std::begin(firstSoundFrames), std::end(firstSoundFrames), -1);
    std::fill(std::begin(secondSoundFrames), std::end(secondSoundFrames), -1);
    machine.SetReceiver(this);
}

BaseUnit::~BaseUnit() {
    // Detaches the receiver so that the machine is not left pointing at a unit being destroyed.
    machine.SetReceiver(nullptr);
}

void BaseUnit::SetCell(int column, int row) {
    cellRow = row;
    cellColumn = column;
    depthRow = row;
    depthColumn = column;
    // Column 3, row 2 gives pixel (48, 32) with cells of 16.
    x = column * kCellSize;
    y = row * kCellSize;
}

// Rows grow downward, so a larger row is south. From (5, 5) to (6, 4) the row difference is 1 and
// the column difference -1, which gives 7. Distance does not matter: a target that differs in both
// row and column gets an odd, diagonal code, and StepToNextCell relies on that for the step
// length.
int BaseUnit::GetDirection(int row1, int column1, int row2, int column2) {
    const int dr = row2 - row1;
    const int dc = column2 - column1;
    if (dc == 0)
        return dr >= 0 ? 0 : 4;
    if (dr == 0)
        return dc > 0 ? 2 : 6;
    if (dr > 0)
        return dc > 0 ? 1 : 7;
    return dc > 0 ? 3 : 5;
}

int BaseUnit::GetDirectionXY(int x1, int y1, int x2, int y2) {
    return GetDirection(y1, x1, y2, x2);
}

void BaseUnit::SetStateAnimation(int state, PineImage* picture, const std::string& sound, int firstFrame,
                                 int secondFrame) {
    if (state < 0 || state >= kStateCount)
        return;
    stateImages[state] = picture;
    if (picture) {
        // Centres the picture on the cell and lifts it 8 pixels: a cel of 64 by 64 gives -24 and
        // -32. The offsets are shared by the states, so the last picture set decides them for the
        // whole unit.
        offsetX = (kCellSize - picture->GetCelWidth()) / 2;
        offsetY = (kCellSize - picture->GetCelHeight()) / 2 - 8;
    }
    SetStateSound(state, sound, firstFrame, secondFrame);
}

void BaseUnit::SetStateSound(int state, const std::string& sound, int firstFrame, int secondFrame) {
    if (state < 0 || state >= kStateCount)
        return;
    stateSounds[state] = sound;
    firstSoundFrames[state] = firstFrame;
    secondSoundFrames[state] = secondFrame;
}

// The animation restarts with the state. A happy unit starts at a random point of the loop and a
// digging one five frames in. Both use the timing of the picture Update read last, since the new
// state's picture has not been read yet.
void BaseUnit::OnStateEnter(NState& state) {
    previousFrame = -1;
    currentFrame = 0;
    ticks = 0;
    // Cheering workers are out of step with each other.
    if (state.id == STATE_HAPPY)
        ticks = RandomInt(0, loopLength);
    else if (state.id == STATE_DIG)
        ticks = 5 * frameTime;
    tickRemainder = 0;
    currentState = state.id;
}

// Ending an outward walk turns the unit toward the path's last cell, then drops the path. If it
// stopped in front of its target, it therefore faces the target; if it stands on the last cell,
// the direction becomes 0. The change itself is not refused.
bool BaseUnit::CanChangeState(NState& current, NState& pending) {
    if ((current.id == STATE_WALK || current.id == STATE_WALK_CARRYING) && pending.id == STATE_WALK_ENDED) {
        if (!path.empty()) {
            const Cell& last = path.back();
            facing = direction = GetDirection(cellRow, cellColumn, last.first, last.second);
        }
        path.clear();
        pathIndex = 0;
    }
    return true;
}

void BaseUnit::ResetTransferEnds() {
    // kNoCell lies outside a real board, so no cell can equal these ends and the next transfer is
    // free to take the unit.
    transferEnds[0] = transferEnds[1] = {kNoCell, kNoCell};
    handedOver = false;
}

void BaseUnit::LeaveHome() {
    busy = true;
    if (unitsManager)
        unitsManager->RemoveResident(this);
}

bool BaseUnit::GoTo(const ItemPtr& walkTarget, const Path& walkPath) {
    target = walkTarget;
    ResetTransferEnds();
    carrying = walkTarget && walkTarget->IsKind(KindCode::kGuard);
    if (busy)
        return false;
    // The old reservations go back before the path is replaced, because they belong to the plan
    // being dropped.
    ReleaseReservedTransfers();
    path = walkPath;
    if (board) {
        // A station keeps its vehicle for the crossing planned over it. What this plan made
        // busy is remembered, so that it can be given back if the plan never gets there.
        for (const auto& [row, column] : path) {
            LevelBoard::CellPtr cell = board->CellAt(row, column);
            if (cell && cell->kind == LevelCell::KIND_TRANSFER && cell->transferItem)
                if (ITransfer* transfer = ItemCast<ITransfer>(cell->transferItem)) {
                    // A cell that was busy beforehand was reserved for someone else. Remembering
                    // it here would let this unit release a crossing that is not its own.
                    const bool wasBusy = cell->transferBusy;
                    transfer->ReserveTransfer(row, column);
                    if (!wasBusy && cell->transferBusy)
                        reservedTransfers.emplace_back(row, column);
                }
        }
        board->ResetWave();
    }
    int index = 0;
    // Skips leading entries for the cell the unit stands on: at (2, 3) the path (2, 3), (2, 4)
    // starts at index 1. An empty path, or one that holds just this cell, runs off the end and
    // counts as no walk.
    while (index < int(path.size()) && path[size_t(index)] == Cell(cellRow, cellColumn))
        ++index;
    if (index >= int(path.size())) {
        ReleaseReservedTransfers();
        return false;
    }
    if (!busy)
        LeaveHome();
    pathIndex = index;
    // Set before the first step, because StepToNextCell may end the walk at once and its
    // STATE_WALK_ENDED must not be overwritten.
    SetState(carrying ? STATE_WALK_CARRYING : STATE_WALK, -1);
    StepToNextCell(index);
    NPlayer::GetInstance()->PlaySound("SND_WORKER_OUT");
    return true;
}

// Looks at the cell ahead before the unit moves toward it, so a notify point reports, and a
// vehicle is boarded or left, at the start of the step and not on arrival.
void BaseUnit::StepToNextCell(int index) {
    if (index >= int(path.size())) {
        ReleaseReservedTransfers();
        // Nobody works or goes indoors on a boat.
        if (boarded)
            LeaveVehicle();
        SetState(STATE_WALK_ENDED, -1);
        return;
    }
    const auto [row, column] = path[size_t(index)];
    nextRow = row;
    nextColumn = column;
    ItemPtr lying;
    LevelBoard::CellPtr cell;
    if (board) {
        cell = board->CellAt(row, column);
        lying = board->GetItemAtCell(row, column);
    }
    if (cell && cell->notifyFlag) {
        // Cleared before the call, so a report that leads back here finds the flag already down.
        cell->notifyFlag = false;
        // The notify point reports once, whoever passes later.
        if (auto* point = dynamic_cast<NotifyPoint*>(cell->item.get()))
            point->Trigger();
        else if (cell->item && cell->item->IsKind(KindCode::kNotify))
            cell->item->NotifyTaskProgress();
    }
    if (lying)
        BoardOrLandAt(*lying);
    // A target on a cell that is not free is not walked onto: the unit stops on the cell before
    // it. On a free cell the walk goes on until the path ends.
    if (cell && cell->kind != LevelCell::KIND_FREE && lying && target && lying.get() == target.get()) {
        ReleaseReservedTransfers();
        SetState(STATE_WALK_ENDED, -1);
        return;
    }
    facing = direction = GetDirection(cellRow, cellColumn, row, column);
    // The odd codes are the diagonals, which take the longer step, so the pace on screen stays
    // about the same in each direction.
    stepLength = remainingStep = (direction % 2 == 1) ? kDiagonalStep : kStraightStep;
}

float BaseUnit::GetSpeed() {
    if (!board)
        return 0.0f;
    // The speed values are in hundredths: a sum of 10 gives 0.1, so a straight step of 16 takes
    // 160 ms, or 400 ms when boarded at 0.4 of the speed.
    float speed = (board->GetWorkerSpeed() + board->GetBonusSpeed(IsHeadingHome())) / 100.0f;
    if (boarded)
        speed *= kBoardedSlowdown;
    return speed;
}

void BaseUnit::MoveAlongStep(int elapsedMs) {
    // While a transport has the unit, it sets the position; moving here as well would pull the
    // unit off the ride.
    if (handedOver || !IsWalkState(GetState()))
        return;
    remainingStep -= GetSpeed() * float(elapsedMs);
    if (remainingStep > 0.0f) {
        // Interpolates between the two cells. With 4 of 16 left, t is 0.75, and going from column
        // 2 to 3 puts x at 2.75 * 16 = 44.
        const float t = (stepLength - remainingStep) / stepLength;
        x = int((float(cellColumn) + t * float(nextColumn - cellColumn)) * kCellSize);
        y = int((float(cellRow) + t * float(nextRow - cellRow)) * kCellSize);
        return;
    }
    // The overshoot is dropped: every step starts whole.
    if (TryEnterTransfer(nextRow, nextColumn))
        return;
    // Reached only when no transfer took the unit. Otherwise the index stays on the entry cell and
    // PlaceAtCell advances it.
    ++pathIndex;
    SetCell(nextColumn, nextRow);
    StepToNextCell(pathIndex);
}

bool BaseUnit::TryEnterTransfer(int row, int column) {
    if (!board)
        return false;
    LevelBoard::CellPtr cell = board->CellAt(row, column);
    if (!cell || !board->IsActiveTransferEnd(*cell))
        return false;
    const Cell here(row, column);
    // The ends of the transfer already taken are ordinary cells until the next GoTo, so arriving
    // at the far end does not send the unit back.
    if (here == transferEnds[0] || here == transferEnds[1])
        return false;
    const size_t following = size_t(pathIndex) + 1;
    if (following >= path.size())
        return false;
    const auto [followRow, followColumn] = path[following];
    // The path itself shows whether the crossing is meant. From (4, 4), a following cell (5, 5) is
    // a neighbour and the unit walks on; a following cell (4, 9) can be reached only by the
    // transfer.
    if (std::abs(followRow - row) <= 1 && std::abs(followColumn - column) <= 1)
        return false;
    ITransfer* transfer = cell->transferItem ? ItemCast<ITransfer>(cell->transferItem) : nullptr;
    if (!transfer)
        return false;
    transferEnds[0] = here;
    transferEnds[1] = Cell(cell->linkedRow, cell->linkedColumn);
    // Set before the item is called, so MoveAlongStep already stands still when the item starts
    // moving the unit.
    handedOver = true;
    // From here on the vehicle's arrival frees what was reserved for this crossing.
    std::erase_if(reservedTransfers, [this](const Cell& reserved) {
        return reserved == transferEnds[0] || reserved == transferEnds[1];
    });
    // The item moves the unit from here on and lets it off with PlaceAtCell.
    transfer->Transfer(this, cell.get());
    return true;
}

void BaseUnit::PlaceAtCell(int row, int column) {
    // The index still points at the cell where the unit was handed over, so this moves on to the
    // path entry after it.
    ++pathIndex;
    nextRow = row;
    nextColumn = column;
    SetCell(column, row);
    StepToNextCell(pathIndex);
}

void BaseUnit::BoardOrLandAt(LevelItem& item) {
    if (item.IsSpecialKind(SpecialKind::kTransport)) {
        if (!boarded)
            TakeVehicle();
        return;
    }
    // The kind is tested before the cast, so an item of another kind is passed over without one.
    auto* point = item.IsKind(KindCode::kDestPoint) ? dynamic_cast<DestPoint*>(&item) : nullptr;
    // A point that a station serves is crossed by the station's transfer: here it is ground.
    if (!point || point->GetStation())
        return;
    if (boarded) {
        // The vehicle stays at the landing for whoever goes back.
        LeaveVehicle();
        // The mark stands for the vehicle left behind. The next unit that comes on foot finds it,
        // clears it and rides, so one vehicle serves one unit at a time.
        point->arrivalMark = true;
    } else if (point->IsArrivalMarked()) {
        point->arrivalMark = false;
        TakeVehicle();
        point->PlayOutSound();
    }
}

void BaseUnit::TakeVehicle() {
    boarded = true;
    // The ride picture replaces that of the walk state, while the machine stays in the walk state
    // and MoveAlongStep keeps working.
    rideState = STATE_BOAT;
}

void BaseUnit::LeaveVehicle() {
    boarded = false;
    rideState = -1;
}

void BaseUnit::ReleaseReservedTransfers() {
    if (reservedTransfers.empty())
        return;
    // The list is emptied before the transfers are called, so a call back into this method finds
    // nothing to release twice. Without a board the entries are simply dropped.
    const std::vector<Cell> reserved = std::exchange(reservedTransfers, {});
    if (!board)
        return;
    for (const auto& [row, column] : reserved) {
        LevelBoard::CellPtr cell = board->CellAt(row, column);
        if (cell && cell->transferItem)
            if (ITransfer* transfer = ItemCast<ITransfer>(cell->transferItem))
                transfer->ReleaseTransfer(row, column);
    }
    board->ResetWave();
}

bool BaseUnit::IsHeadingHome() {
    const int state = GetState();
    // Taking a resource counts as heading home too, which matters for the bonus speed the board is
    // asked for.
    return state == STATE_WALK_HOME || state == STATE_WALK_HOME_CARRYING || state == STATE_TAKE_RESOURCE;
}

int BaseUnit::GetAnimationState() {
    if (rideState > 0)
        return rideState + (carrying ? 1 : 0);
    return GetState();
}

float BaseUnit::GetAnimationSpeedFactor(int state) {
    // Later rules override earlier ones. The board's work speed is the default, walking and a few
    // other states run at normal pace, building has its own factor, and the boots rule comes last.
    float factor = board ? board->GetWorkSpeedFactor() : 1.0f;
    if ((state >= STATE_WALK_HOME && state <= 25) || state == STATE_WALK || state == STATE_WALK_CARRYING ||
        state == STATE_HAPPY || state == STATE_GATHER_GENERATOR || state == STATE_GATHER_FLOWER ||
        state == STATE_GATHER_FLOATING || state == STATE_GIVE_GUARD || state == STATE_TELEPORT)
        factor = 1.0f;
    if (state == STATE_BUILD || state == STATE_BUILD_ROAD || state == STATE_BUILD_BRIDGE)
        factor = board ? board->GetActionSpeedFactor() : 1.0f;
    const bool riding = state == STATE_WALK || state == STATE_WALK_CARRYING ||
                        (state >= STATE_WALK_HOME && state <= 22) || state == 24 || state == 25;
    if (riding && board) {
        ptr::CountedPointer<LevelManager> level = board->GetLevelManager();
        const bool boots =
            level && (level->activeBonus == kBonusBoots || (IsUnitCheatMode() && level->fastWorkers));
        const float workerSpeed = board->GetWorkerSpeed();
        // Speeds the legs up to match the faster walk: a worker speed of 100 with a bonus of 50
        // plays at 1.5. The zero test avoids a division by zero.
        if (boots && workerSpeed != 0.0f)
            factor = (workerSpeed + board->GetBonusSpeed(IsHeadingHome())) / workerSpeed;
    }
    return factor;
}

void BaseUnit::PlayFrameSounds(int state) {
    const NState& running = machine.GetState();
    if (currentFrame == previousFrame || running.remaining <= kSoundQuietMs || silent)
        return;
    const int p = previousFrame;
    const int c = currentFrame;
    auto passed = [p, c](int s) {
        if (s < 0)
            return false;
        // Catches a cue frame that a slow update jumped over. Going from frame 2 to 5 passes a cue
        // at 4; wrapping from 6 to 1 passes a cue at 7.
        return c == s || (s < c && p < s) || (s > c && p < s && c < p);
    };
    if (!passed(firstSoundFrames[state]) && !passed(secondSoundFrames[state]))
        return;
    // One call plays the sound once, even when both cues were passed.
    if (!stateSounds[state].empty())
        NPlayer::GetInstance()->PlaySound(stateSounds[state]);
    if (state == STATE_BUILD_ROAD && board) {
        ptr::CountedPointer<RoadSection> section = board->GetRoad().GetSection(roadSectionIndex);
        // Progress moves on cue frames and not on each update, so the road grows in jumps along
        // with the sound. With 1000 of 4000 ms remaining it is 0.75.
        if (section && running.duration > 0)
            section->progress = float(running.duration - running.remaining) / float(running.duration);
    }
}

void BaseUnit::Update(int elapsedMs) {
    // The machine goes first, so that a state that changes now is animated and moved in this same
    // update.
    machine.Update(elapsedMs);
    const int state = GetAnimationState();
    // Returning here also skips MoveAlongStep, so a unit without a picture for its state stays
    // where it is.
    if (state < 0 || state >= kStateCount || !stateImages[state])
        return;
    PineImage& picture = *stateImages[state];
    const AnimInfo anim = picture.GetAnimInfo();
    // Both lower limits of 1 keep the divisions and remainders below from having a zero divisor.
    frameTime = std::max(1, int(anim.frameDelay));
    loopLength = anim.totalDuration;
    framesPerRow = std::max(1, picture.GetNumCols());
    if (anim.type != ANIM_NONE && loopLength > 0) {
        const int advance = int(float(elapsedMs) * GetAnimationSpeedFactor(state)) + tickRemainder;
        // A tick is 10 ms and the rest is carried over: two updates of 16 ms at factor 1 give 1
        // tick with 6 left, then 2 ticks with 2 left. Dropping the rest would slow the animation
        // at high frame rates.
        ticks += advance / 10;
        tickRemainder = advance % 10;
        previousFrame = currentFrame;
        // With 45 ticks, a loop of 40 and 5 ticks per frame, 5 ticks into the loop is frame 1.
        currentFrame = (ticks % loopLength) / frameTime % framesPerRow;
        PlayFrameSounds(state);
    }
    MoveAlongStep(elapsedMs);
}

void BaseUnit::Draw(Graphics& g) {
    // Draw and DrawTransport test the same flag in opposite ways, so a visible unit appears in
    // just one of the two passes.
    if (visible && !transportPass)
        DrawBody(g);
}

void BaseUnit::DrawTransport(Graphics& g) {
    if (visible && transportPass)
        DrawBody(g);
}

void BaseUnit::DrawBody(Graphics& g) {
    const int state = GetAnimationState();
    if (state < 0 || state >= kStateCount || !stateImages[state])
        return;
    PineImage* picture = stateImages[state];
    int row = facing;
    // Pictures differ in how many rows they have, so the row must fit the state: the facing picks
    // it by default, while these states use one row and the next groups two or three.
    if (state == STATE_HAPPY || state == 19 || state == 20)
        row = 0;
    else if (state == STATE_ACTION || state == STATE_GIVE_GUARD || state == STATE_TELEPORT)
        row = (direction >= 4 && direction <= 7) ? 0 : 1;
    else if (state == 24 || state == 25)
        row = (direction == 0 || direction == 4) ? 1 : (direction == 5 || direction == 7) ? 2 : 0;
    // Cels are numbered row by row: facing 2 with 8 frames per row and frame 3 is cel 19.
    int cel = row * framesPerRow + currentFrame;
    int drawX = x + offsetX;
    int drawY = y + offsetY;
    if (state == 19 || state == 20) {
        drawX = x + offsetX - 40;
        drawY = y - 30 - picture->GetCelHeight() / 2;
        // These two states show one fixed cel, so the frame and row worked out above do not apply.
        cel = state == 19 ? 1 : 2;
    }
    g.DrawImageCel(picture, drawX, drawY, cel);
}

// Draws a frame chosen by the caller instead of the running one, with the three-row layout
// whatever the state. It does not test the visible flag.
void BaseUnit::DrawFrame(Graphics& g, int frame) {
    const int state = GetAnimationState();
    if (state < 0 || state >= kStateCount || !stateImages[state])
        return;
    const int row = (direction == 0 || direction == 4) ? 1 : (direction == 5 || direction == 7) ? 2 : 0;
    g.DrawImageCel(stateImages[state], x + offsetX, y + offsetY, frame + row * framesPerRow);
}

} // namespace Pine
