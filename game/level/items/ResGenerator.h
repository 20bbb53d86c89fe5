#pragma once

#include "game/level/items/LevelItem.h"

namespace Pine {

// Stand-in for the resource generator until it is built: only what the bonus manager reads and
// switches. A bonus generator produces only while its bonus is active.
class ResGenerator : public LevelItem {
  public:
    std::string GetName() const override { return "ResGenerator"; }
    // How many bonuses the generator still gives ("bonus_count").
    int bonusCount = 0;
    bool bonusGenerator = false;
    bool bonusActive = false;
};

} // namespace Pine
