#pragma once

#include "framework/util/CountedPointer.h"
#include "game/board/BaseManager.h"

#include <vector>

namespace Pine {

class LevelItem;

// Stand-in for the buildings manager until it is built: it keeps the board it is set up with; no building
// boosts or adds anything yet.
class BuildingsManager : public BaseManager {
  public:
    virtual void DrawStationImages(Graphics* graphics) { (void)graphics; }
    virtual float GetWorkshopBoost() const { return 0.0f; }
    virtual float GetBlacksmithBoost() const { return 0.0f; }
    virtual int SumAddValue() const { return 0; }
    // The storehouses that can house workers; none yet.
    virtual std::vector<ptr::CountedPointer<LevelItem>> GetHomes(bool onlyWithWorkers) const {
        (void)onlyWithWorkers;
        return {};
    }
};

} // namespace Pine
