#pragma once

#include "game/items/HelpSituation.h"
#include "game/resources/ResGenerator.h"

namespace Pine {

// Drops wood when the player could no longer afford a sawmill without it.
class WoodHelper : public ResGenerator {
  public:
    WoodHelper() = default;
    ~WoodHelper() override;

    void Generate(bool forced) override;
    // The decision on the board's figures: true when the pile is to be dropped.
    static bool NeedsHelp(const HelpSituation& situation);
};

} // namespace Pine
