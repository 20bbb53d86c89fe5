#pragma once

#include "game/buildings/WorkerAnimatorBuilding.h"

namespace Pine {

// The guard walks his round while the fortress stands idle; he keeps his post when the level is
// won ("fortress" and "fortress_wood").
class Fortress : public WorkerAnimatorBuilding {
  public:
    Fortress();

    std::string GetName() const override { return "Fortress"; }

  protected:
    void DrawOverWorker(Graphics& g) override;
};

} // namespace Pine
