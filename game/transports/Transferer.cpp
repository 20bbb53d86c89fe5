/*
 * Carries workers between cells over a run of updates. Adding a step records the worker, its two
 * cells and a distance or waiting time, and marks the worker through rideState. Update then spends
 * the elapsed time on each step, writes the worker's position while it moves, and on completion
 * frees the worker and tells the listener. Steps keep plain pointers, so the worker and both cells
 * must outlive the step.
 */
#include "game/transports/Transferer.h"

#include "framework/app/PineAppBase.h"
#include "game/workers/BaseUnit.h"
#include "game/level/LevelCell.h"
#include "game/transports/ITransfererListener.h"

#include <cmath>

namespace {

float Distance(float dx, float dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// Cell 3 has its centre at 3 * 16 + 8 = 56 pixels.
int CentreOf(int cellIndex) {
    return cellIndex * Transferer::kCellSize + Transferer::kCellSize / 2;
}

} // namespace

// Has to run before the new step overwrites rideState. A carrying worker already in ride state 21
// gives 22; one whose ride state is not above 0 gives its ordinary state.
int Transferer::SavedDisplayState(Pine::BaseUnit& unit) {
    if (unit.rideState > 0)
        return unit.rideState + (unit.carrying ? 1 : 0);
    return unit.GetState();
}

void Transferer::AddStraightStep(Pine::BaseUnit* unit, LevelCell* from, LevelCell* to, int direction,
                                 int kind, bool vertical, int frameFrom, int frameTo) {
    TransferStep step;
    step.unit = unit;
    step.savedDisplayState = SavedDisplayState(*unit);
    step.kind = kind;
    step.direction = direction;
    step.from = from;
    step.to = to;
    // Only the difference between the cells counts: row 5 to row 2 in one column is 48 pixels.
    step.total = step.remaining =
        Distance(float((to->column - from->column) * kCellSize), float((to->row - from->row) * kCellSize));
    step.vertical = vertical;
    step.frameFrom = frameFrom;
    step.frameTo = frameTo;
    unit->rideState = kind;
    steps.push_back(step);
}

void Transferer::AddRopeStep(Pine::BaseUnit* unit, LevelCell* from, LevelCell* to, int direction) {
    AddStraightStep(unit, from, to, direction, kRopeState, false, 0, 0);
}

void Transferer::AddLadderStep(Pine::BaseUnit* unit, LevelCell* from, LevelCell* to, int direction,
                               int frameFrom, int frameTo) {
    AddStraightStep(unit, from, to, direction, kLadderState, true, frameFrom, frameTo);
    unit->visible = false;
}

void Transferer::AddRideStep(Pine::BaseUnit* unit, LevelCell* from, LevelCell* to, int displayState, bool via,
                             int viaX, int viaY) {
    TransferStep step;
    step.unit = unit;
    step.savedDisplayState = SavedDisplayState(*unit);
    step.kind = displayState;
    step.from = from;
    step.to = to;
    step.startX = CentreOf(from->column);
    step.startY = CentreOf(from->row);
    // With a via point, the length and direction worked out here reach only that far; Update
    // measures the second leg when the first one ends.
    step.targetX = via ? viaX : CentreOf(to->column);
    step.targetY = via ? viaY : CentreOf(to->row);
    step.direction = Pine::BaseUnit::GetDirectionXY(step.startX, step.startY, step.targetX, step.targetY);
    step.total = step.remaining =
        Distance(float(step.targetX - step.startX), float(step.targetY - step.startY));
    step.ride = true;
    step.viaPending = via;
    unit->rideState = displayState;
    steps.push_back(step);
}

// Places the worker before the wait begins, so Update only has to reveal it. No distance is set:
// total stays 0 and the elapsed time alone ends the step.
void Transferer::AddTeleportStep(Pine::BaseUnit* unit, LevelCell* from, LevelCell* to) {
    TransferStep step;
    step.unit = unit;
    step.savedDisplayState = SavedDisplayState(*unit);
    step.from = from;
    step.to = to;
    step.timed = true;
    step.durationMs = gApp ? gApp->GetGlobalInt("TELEPORT_TIME") : 0;
    unit->rideState = -1;
    unit->PlaceAtCell(to->row, to->column);
    unit->visible = false;
    steps.push_back(step);
}

// The worker is freed and placed before the listener is called, so a step the listener adds for it
// keeps its own ride state.
void Transferer::Arrive(TransferStep& step) {
    Pine::BaseUnit& unit = *step.unit;
    unit.rideState = -1;
    unit.PlaceAtCell(step.to->row, step.to->column);
    unit.visible = true;
    unit.handedOver = false;
    if (listener)
        listener->OnTransferFinished(step.unit);
}

// Has to agree with the completion tests in Update, because a step erased by this test gets no
// arrival call afterwards.
bool Transferer::IsFinished(const TransferStep& step) {
    return step.timed ? step.elapsedMs >= step.durationMs : step.remaining <= 0.0f;
}

void Transferer::Update(int elapsedMs) {
    // By index: a listener may add steps, and the vector may move.
    const size_t count = steps.size();
    for (size_t i = 0; i < count; ++i) {
        TransferStep& step = steps[i];
        if (step.timed) {
            step.elapsedMs += elapsedMs;
            if (step.elapsedMs >= step.durationMs) {
                Pine::BaseUnit& unit = *step.unit;
                unit.rideState = -1;
                unit.visible = true;
                unit.handedOver = false;
                if (listener)
                    listener->OnTransferFinished(step.unit);
            }
            continue;
        }
        // At speed 1 and coefficient 0.5, 20 ms take off 10 pixels.
        step.remaining -= float(elapsedMs) * step.unit->GetSpeed() * coefficient;
        if (step.ride && step.remaining <= 0.0f && step.viaPending) {
            // The overshoot of the first leg is dropped.
            step.startX = step.targetX;
            step.startY = step.targetY;
            step.targetX = CentreOf(step.to->column);
            step.targetY = CentreOf(step.to->row);
            step.viaPending = false;
            step.direction =
                Pine::BaseUnit::GetDirectionXY(step.startX, step.startY, step.targetX, step.targetY);
            step.total = step.remaining =
                Distance(float(step.targetX - step.startX), float(step.targetY - step.startY));
        }
        // Also catches a second leg of zero length, which keeps a total of 0 away from the
        // division below.
        if (step.remaining <= 0.0f) {
            // Arrival may add steps: work on a copy.
            TransferStep arrived = step;
            Arrive(arrived);
            continue;
        }
        Pine::BaseUnit& unit = *step.unit;
        // With 12 of 48 pixels remaining, t is 0.75: a climb from row 5 to row 2 is then at row
        // 2.75, so y is 44. Rides interpolate between pixel points, the other steps between cell
        // corners.
        const float t = (step.total - step.remaining) / step.total;
        if (step.ride) {
            unit.x = int(float(step.startX) + t * float(step.targetX - step.startX));
            unit.y = int(float(step.startY) + t * float(step.targetY - step.startY));
        } else {
            float x = (float(step.from->column) + t * float(step.to->column - step.from->column)) * kCellSize;
            float y = (float(step.from->row) + t * float(step.to->row - step.from->row)) * kCellSize;
            if (step.direction == 5) {
                x -= float(kNorthWestShift);
                y -= float(kNorthWestShift);
            }
            unit.x = int(x);
            unit.y = int(y);
        }
        unit.facing = unit.direction = step.direction;
    }
    // Erasing waits for the end of the loop, as removing entries inside it would shift the
    // indexes.
    std::erase_if(steps, IsFinished);
}

// The share still to go picks the frame, so the sequence runs from frameTo back towards frameFrom:
// with 0 and 8, a step with a quarter left shows frame 2. A step without distance shows frameFrom.
void Transferer::DrawUnits(Pine::Graphics& g) {
    for (const TransferStep& step : steps) {
        int frame = step.frameFrom;
        if (step.total > 0.0f)
            frame = int(step.remaining / step.total * float(step.frameTo - step.frameFrom) +
                        float(step.frameFrom));
        step.unit->DrawFrame(g, frame);
    }
}
