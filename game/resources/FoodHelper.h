#pragma once

#include "game/items/HelpSituation.h"
#include "game/resources/ResGenerator.h"

namespace Pine {

// Drops food when the player could no longer afford a farm or a fisher without it.
class FoodHelper : public ResGenerator {
  public:
    FoodHelper() = default;
    ~FoodHelper() override;

    void Generate(bool forced) override;
    // The decision on the board's figures: true when the pile is to be dropped.
    static bool NeedsHelp(const HelpSituation& situation);
};

} // namespace Pine
