/*
 * Judges whether the gold for a goldmine can still be reached and drops a gold pile if not;
 * Generate checks the cell, NeedsHelp decides and GiveHelp drops.
 */
#include "game/resources/GoldHelper.h"

#include "game/board/LevelBoard.h"

namespace Pine {

GoldHelper::~GoldHelper() = default;

bool GoldHelper::NeedsHelp(const HelpSituation& s) {
    if (s.hasGoldmine || s.stock.gold >= s.maxNeed.gold)
        return false;
    const ResourceAmounts projection = s.Projection(&ResourceAmounts::gold);
    if (projection.gold + s.clearableGives.gold >= s.maxNeed.gold)
        return false;
    if (!s.goldmine.exists)
        return true;
    ResourceAmounts reachable = projection;
    reachable += s.clearableGives;
    if (reachable.Covers(s.goldmine.cost))
        return false;
    ResourceAmounts shortfall = projection;
    shortfall.food -= s.goldmine.cost.food;
    shortfall.wood -= s.goldmine.cost.wood;
    shortfall.stones -= s.goldmine.cost.stones;
    shortfall.gold -= s.goldmine.cost.gold;
    // Projected gold of 2 against a cost of 5 gives -3. Clearing that yields 2 cannot close the
    // gap, so help is due; a yield of 3 can, and the stones check decides.
    if (shortfall.gold < 0 && s.clearableGives.gold < -shortfall.gold)
        return true;
    return s.ProducerCheck(&ResourceAmounts::stones, s.stonepitProducer, shortfall, reachable) ==
           HelpSituation::CHECK_FAILED;
}

void GoldHelper::Generate(bool) {
    countdown = 0;
    if (!CanHelpNow() || !NeedsHelp(HelpSituation::Read(*board)))
        return;
    GiveHelp(&ResourceAmounts::gold);
}

} // namespace Pine
