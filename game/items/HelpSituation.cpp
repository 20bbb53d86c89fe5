/*
 * Gathers the board's figures and the stock into one snapshot and answers questions from it. Read
 * fills every figure in one go, with ReadTarget and ReadProducer looking up single buildings;
 * Projection and ProducerCheck then use only the stored numbers and their arguments. The snapshot
 * does not follow later changes on the board, so each decision needs a fresh Read.
 */
#include "game/items/HelpSituation.h"

#include "game/board/LevelBoard.h"
#include "game/resources/Resources.h"
#include "game/items/LevelItem.h"

namespace Pine {

namespace {

// Looks the building up whether or not it can be reached, since the cost of the path is part of
// the answer. With no such building, exists stays false and the cost means nothing.
HelpSituation::Target ReadTarget(LevelBoard& board, const char* subtype) {
    HelpSituation::Target target;
    LevelBoard::ItemPtr building = board.FindItemByType("building", subtype);
    if (!building)
        return target;
    target.exists = true;
    target.cost = board.GetPathBuildCost(building);
    target.cost += building->GetNeeds();
    return target;
}

// Unlike ReadTarget, this asks for an accessible building and leaves the path out of the needs.
HelpSituation::Producer ReadProducer(LevelBoard& board, const char* subtype) {
    HelpSituation::Producer producer;
    LevelBoard::ItemPtr building = board.FindAccessibleItem("building", subtype);
    if (!building)
        return producer;
    producer.accessible = true;
    producer.needs = building->GetNeeds();
    return producer;
}

} // namespace

HelpSituation HelpSituation::Read(LevelBoard& board) {
    HelpSituation situation;
    const Resources& stock = *Resources::GetInstance();
    // The order must match the fields of ResourceAmounts: food, wood, stones, gold.
    situation.stock = {stock.GetFood(), stock.GetWood(), stock.GetStones(), stock.GetGold()};
    situation.maxNeed = board.GetMaxPendingCost();
    situation.freePiles = board.SumFreeResourcePiles();
    board.SumClearableResources(situation.clearableGives, situation.clearableNeeds);
    situation.bushFood = board.SumPendingBushYield();
    situation.hasFoodBuilding = board.HasFoodBuilding();
    situation.hasSawmill = board.HasSawmill();
    situation.hasStonepit = board.HasStonepit();
    situation.hasGoldmine = board.HasGoldmine();
    situation.farm = ReadTarget(board, "farm");
    situation.fisher = ReadTarget(board, "fisher");
    situation.goldmine = ReadTarget(board, "goldmine");
    situation.sawmill = ReadTarget(board, "sawmill");
    situation.goldmineProducer = ReadProducer(board, "goldmine");
    situation.stonepitProducer = ReadProducer(board, "stonepit");
    situation.sawmillProducer = ReadProducer(board, "sawmill");
    return situation;
}

// The parameter own names the field of the helper's resource, which keeps its real figure. With 5
// wood in stock, 3 in piles and a sawmill, wood becomes 10000, but stays 8 when own is wood.
ResourceAmounts HelpSituation::Projection(int ResourceAmounts::*own) const {
    ResourceAmounts projection = stock;
    projection += freePiles;
    // Must come before the loop, which overwrites the food figure instead of adding to it.
    projection.food += bushFood;
    const struct {
        int ResourceAmounts::*resource;
        bool producing;
    } producers[] = {{&ResourceAmounts::food, hasFoodBuilding},
                     {&ResourceAmounts::wood, hasSawmill},
                     {&ResourceAmounts::stones, hasStonepit},
                     {&ResourceAmounts::gold, hasGoldmine}};
    for (const auto& producer : producers)
        if (producer.resource != own && producer.producing)
            projection.*producer.resource = kUnlimited;
    return projection;
}

HelpSituation::Check HelpSituation::ProducerCheck(int ResourceAmounts::*resource, const Producer& producer,
                                                  const ResourceAmounts& shortfall,
                                                  const ResourceAmounts& reachable) const {
    // A shortfall is negative: -6 means six are missing. If clearing gives 6, the check does not
    // apply; if it gives 4, the producer has to be accessible and its needs covered by reachable,
    // or the check fails.
    const int missing = shortfall.*resource;
    if (missing >= 0 || clearableGives.*resource >= -missing)
        return CHECK_NOT_APPLIED;
    return producer.accessible && reachable.Covers(producer.needs) ? CHECK_PASSED : CHECK_FAILED;
}

} // namespace Pine
