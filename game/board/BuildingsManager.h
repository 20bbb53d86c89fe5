#pragma once

#include "game/board/BaseManager.h"

namespace Pine {

// Stand-in for the buildings manager until it is built: it keeps the board it is set up with; no building
// boosts or adds anything yet.
class BuildingsManager : public BaseManager {
  public:
    virtual void DrawStationImages(Graphics* graphics) { (void)graphics; }
    virtual float GetWorkshopBoost() const { return 0.0f; }
    virtual float GetBlacksmithBoost() const { return 0.0f; }
    virtual int SumAddValue() const { return 0; }
};

} // namespace Pine
