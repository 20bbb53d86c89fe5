#pragma once

#include "game/board/BaseManager.h"

namespace Pine {

// Stand-in for the units manager until the workers are built: it keeps the board it is set up
// with and has no workers, so nothing can be sent and every cell is free of units.
class UnitsManager : public BaseManager {
  public:
    virtual int CountIdleWorkers() const { return 0; }
    virtual int GetWorkerCount() const { return 0; }
    virtual bool CanSendWorker() const { return false; }
    // A worker is out building a road section.
    virtual bool IsBuildingRoad() const { return false; }
    virtual bool IsCellFreeOfUnits(int row, int column) const {
        (void)row;
        (void)column;
        return true;
    }
    // (row, column) where the workers start: the main castle's door, (0, 0) without one.
    virtual void GetStartCell(int& row, int& column) const {
        row = 0;
        column = 0;
    }
    virtual void CelebrateAll() {}
    virtual void BuildNextSection() {}
};

} // namespace Pine
