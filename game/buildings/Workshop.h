#pragma once

#include "game/buildings/WorkerAnimatorBuilding.h"

namespace Pine {

// The craftsman sharpens his tools while the workshop stands idle.
class Workshop : public WorkerAnimatorBuilding {
  public:
    Workshop();

    std::string GetName() const override { return "Workshop"; }
};

} // namespace Pine
