/*
 * Decides whether a level has run short of food and drops a pile if so. Generate first asks the
 * base class whether the cell can take a pile, then reads the board's figures into a HelpSituation
 * for NeedsHelp to judge, and leaves the drop to GiveHelp. NeedsHelp works on those figures alone
 * and changes nothing.
 */
#include "game/resources/FoodHelper.h"

#include "game/board/LevelBoard.h"

namespace Pine {

namespace {

ResourceAmounts Minus(ResourceAmounts a, const ResourceAmounts& b) {
    a.food -= b.food;
    a.wood -= b.wood;
    a.stones -= b.stones;
    a.gold -= b.gold;
    return a;
}

} // namespace

FoodHelper::~FoodHelper() = default;

bool FoodHelper::NeedsHelp(const HelpSituation& s) {
    if (s.hasFoodBuilding || s.stock.food >= s.maxNeed.food)
        return false;
    const ResourceAmounts projection = s.Projection(&ResourceAmounts::food);
    if (projection.food >= s.maxNeed.food)
        return false;
    if (!s.farm.exists && !s.fisher.exists)
        return true;
    ResourceAmounts reachable = projection;
    reachable += s.clearableGives;
    const ResourceAmounts afterClearing = Minus(reachable, s.clearableNeeds);
    bool needed = false;
    for (const HelpSituation::Target* target : {&s.farm, &s.fisher}) {
        if (!target->exists)
            continue;
        // One target within reach settles it for both: if the farm has already set needed, an
        // affordable fisher still returns false.
        if (projection.Covers(target->cost) || afterClearing.Covers(target->cost))
            return false;
        const ResourceAmounts shortfall = Minus(projection, target->cost);
        const struct {
            int ResourceAmounts::*resource;
            const HelpSituation::Producer* producer;
        } checks[] = {{&ResourceAmounts::gold, &s.goldmineProducer},
                      {&ResourceAmounts::stones, &s.stonepitProducer},
                      {&ResourceAmounts::wood, &s.sawmillProducer}};
        bool failed = false;
        for (const auto& check : checks)
            if (s.ProducerCheck(check.resource, *check.producer, shortfall, reachable) ==
                HelpSituation::CHECK_FAILED) {
                failed = true;
                break;
            }
        // Projected food of 3 against a cost of 5 leaves -2, which is enough for help even when no
        // producer check failed.
        if (failed || shortfall.food < 0)
            needed = true;
    }
    return needed;
}

void FoodHelper::Generate(bool) {
    // The countdown restarts even when help is refused, so the timer runs another full period
    // before the next look.
    countdown = 0;
    if (!CanHelpNow() || !NeedsHelp(HelpSituation::Read(*board)))
        return;
    GiveHelp(&ResourceAmounts::food);
}

} // namespace Pine
