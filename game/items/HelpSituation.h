#pragma once

#include "game/level/ResourceAmounts.h"

namespace Pine {

class LevelBoard;
class LevelItem;

// What a helping generator reads of the board when it decides whether the level can still be
// finished without its pile. The figures are gathered once per decision, so the rules below work
// on plain numbers.
struct HelpSituation {
    // A building the helper may have to pay for: C(T), the path to it plus its own needs.
    struct Target {
        bool exists = false;
        ResourceAmounts cost;
    };
    // The first reachable building of a producing kind, and what it needs.
    struct Producer {
        bool accessible = false;
        ResourceAmounts needs;
    };
    enum Check { CHECK_NOT_APPLIED, CHECK_PASSED, CHECK_FAILED };
    // Stands for "unlimited" once a producer of a resource works.
    static constexpr int kUnlimited = 10000;
    static constexpr int kBushDueMs = 5000;

    ResourceAmounts stock;
    ResourceAmounts maxNeed;
    ResourceAmounts freePiles;
    ResourceAmounts clearableGives;
    ResourceAmounts clearableNeeds;
    int bushFood = 0;
    // A producer of the resource is built or under works.
    bool hasFoodBuilding = false;
    bool hasSawmill = false;
    bool hasStonepit = false;
    bool hasGoldmine = false;
    Target farm;
    Target fisher;
    Target goldmine;
    Target sawmill;
    Producer goldmineProducer;
    Producer stonepitProducer;
    Producer sawmillProducer;

    // Reads the board.
    static HelpSituation Read(LevelBoard& board);

    // P: stock and free piles, bush food, and every resource but the helper's own counted
    // unlimited once its producer works.
    ResourceAmounts Projection(int ResourceAmounts::*own) const;
    // Whether clearing trees and obstacles cannot make up the shortfall D.r and, if so, whether the
    // producer is reachable and R covers its needs.
    Check ProducerCheck(int ResourceAmounts::*resource, const Producer& producer,
                        const ResourceAmounts& shortfall, const ResourceAmounts& reachable) const;
};

} // namespace Pine
