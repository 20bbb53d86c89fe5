#pragma once

#include "game/effects/TargetParticle.h"

#include <string>

namespace Pine {

// A comet of the effects layer: a homing particle with a particle effect as its trail that
// knows what it delivers on arrival (a goal's tag, a bonus, or a teleport's hidden item).
class ELParticle : public TargetParticle {
  public:
    bool isTask = false;
    bool isBonus = false;
    bool isTeleport = false;
    int bonusKind = 0;
    std::string tag;
};

} // namespace Pine
