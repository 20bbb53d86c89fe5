/*
 * Decides from the board's figures whether the player is stuck without wood, and gives a pile if
 * so. Generate reads the figures only when help is possible now; NeedsHelp changes nothing and
 * leaves the producer checks for last.
 */
#include "game/resources/WoodHelper.h"

#include "game/board/LevelBoard.h"

namespace Pine {

WoodHelper::~WoodHelper() = default;

bool WoodHelper::NeedsHelp(const HelpSituation& s) {
    if (s.hasSawmill || s.stock.wood >= s.maxNeed.wood)
        return false;
    const ResourceAmounts projection = s.Projection(&ResourceAmounts::wood);
    if (projection.wood + s.clearableGives.wood >= s.maxNeed.wood)
        return false;
    if (!s.sawmill.exists)
        return true;
    ResourceAmounts reachable = projection;
    reachable += s.clearableGives;
    if (reachable.Covers(s.sawmill.cost))
        return false;
    // What would be left of the projection after paying for the sawmill; below 0 is missing. With
    // 3 wood and a cost of 5, wood is -2 and help is due.
    ResourceAmounts shortfall = projection;
    shortfall.food -= s.sawmill.cost.food;
    shortfall.wood -= s.sawmill.cost.wood;
    shortfall.stones -= s.sawmill.cost.stones;
    shortfall.gold -= s.sawmill.cost.gold;
    if (shortfall.wood < 0)
        return true;
    if (s.ProducerCheck(&ResourceAmounts::gold, s.goldmineProducer, shortfall, reachable) ==
        HelpSituation::CHECK_FAILED)
        return true;
    return s.ProducerCheck(&ResourceAmounts::stones, s.stonepitProducer, shortfall, reachable) ==
           HelpSituation::CHECK_FAILED;
}

void WoodHelper::Generate(bool) {
    countdown = 0;
    if (!CanHelpNow() || !NeedsHelp(HelpSituation::Read(*board)))
        return;
    GiveHelp(&ResourceAmounts::wood);
}

} // namespace Pine
