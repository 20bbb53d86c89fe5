#pragma once

#include "game/items/HelpSituation.h"
#include "game/resources/ResGenerator.h"

namespace Pine {

// Drops gold when the player could no longer afford a goldmine without it.
class GoldHelper : public ResGenerator {
  public:
    GoldHelper() = default;
    ~GoldHelper() override;

    void Generate(bool forced) override;
    // The decision on the board's figures: true when the pile is to be dropped.
    static bool NeedsHelp(const HelpSituation& situation);
};

} // namespace Pine
