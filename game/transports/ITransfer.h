#pragma once

#include "framework/util/CountedPointer.h"

class LevelCell;

namespace Pine {

class BaseUnit;

// The item behind a transfer cell: it carries a worker from one of its cells to the cell linked
// to it (a ladder, a rope, a teleport, a station or its destination point).
class ITransfer {
  public:
    virtual ~ITransfer() = default;
    // Carries the worker from the start cell, one of this item's transfer cells, to its linked
    // cell; the worker stays put until the item moves it.
    virtual void Transfer(BaseUnit* worker, LevelCell* startCell) = 0;
    // A newly planned path holds this item's transfer cell at (row, column).
    virtual void ReserveTransfer(int row, int column) = 0;
    // The plan that reserved the transfer at (row, column) was dropped before it got there.
    virtual void ReleaseTransfer(int row, int column) {
        (void)row;
        (void)column;
    }
};

} // namespace Pine
