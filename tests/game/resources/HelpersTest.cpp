/*
 * Checks when the food, gold and wood helpers decide that a level would get stuck, and what the
 * gold helper then puts on the board. The decision test needs no board: each case fills in a fresh
 * HelpSituation and hands it to one helper's static NeedsHelp. The board test first takes away the
 * demo level's ways to gold, reads the situation from the board, and then lets set-up and Generate
 * act. A dropped pile is looked for among the board's pending additions.
 */
#include "game/resources/Resources.h"
#include "game/resources/FoodHelper.h"
#include "game/resources/GoldHelper.h"
#include "game/items/HelpSituation.h"
#include "game/resources/WoodHelper.h"
#include "tests/game/items/ItemTestSupport.h"

// The helping generators: their decision on the board's figures, and the pile one drops on the
// demo level's board.

namespace {

using Pine::HelpSituation;

// The four amounts stand in the order food, wood, stones, gold; these makers keep the cases below
// free of bare positions.
ResourceAmounts Food(int amount) {
    return {amount, 0, 0, 0};
}
ResourceAmounts Wood(int amount) {
    return {0, amount, 0, 0};
}
ResourceAmounts Stones(int amount) {
    return {0, 0, amount, 0};
}
ResourceAmounts Gold(int amount) {
    return {0, 0, 0, amount};
}
// The left side is taken by value, so adding to it leaves the caller's amounts unchanged.
ResourceAmounts operator+(ResourceAmounts a, const ResourceAmounts& b) {
    a += b;
    return a;
}
// A target that exists and costs this much. Cases that have no such building leave the target
// untouched.
HelpSituation::Target Costing(const ResourceAmounts& cost) {
    return {true, cost};
}
// A producer that can be reached, with what it needs first. Cases where it is unreachable leave it
// untouched.
HelpSituation::Producer Reachable(const ResourceAmounts& needs) {
    return {true, needs};
}

enum Helper { FOOD, GOLD, WOOD };

// Every example of the rules, and the edges they turn on.
TEST(HelpersDecide, DecisionTable) {
    struct Case {
        const char* name;
        Helper helper;
        // Lambdas without captures convert to this plain function pointer, so each case can set
        // just the figures it turns on.
        void (*set)(HelpSituation& s);
        bool help;
    } cases[] = {
        {"food: a built farm never needs help", FOOD,
         [](HelpSituation& s) {
             // The stock is empty and 50 food is needed, yet the built farm alone settles it.
             s.hasFoodBuilding = true;
             s.maxNeed = Food(50);
             s.farm = Costing(Food(50));
         },
         false},
        {"food: no farm nor fisher, stock, piles and bushes short of the largest need", FOOD,
         [](HelpSituation& s) {
             // 5 in stock, 3 in piles and 2 on bushes make 10, one short of 11.
             s.stock = Food(5);
             s.freePiles = Food(3);
             s.bushFood = 2;
             s.maxNeed = Food(11);
         },
         true},
        {"food: no farm nor fisher, stock, piles and bushes enough", FOOD,
         [](HelpSituation& s) {
             // One more on the bushes makes exactly 11, and an equal amount is enough.
             s.stock = Food(5);
             s.freePiles = Food(3);
             s.bushFood = 3;
             s.maxNeed = Food(11);
         },
         false},
        {"food: the stock alone covers the largest need", FOOD,
         [](HelpSituation& s) {
             s.stock = Food(50);
             s.maxNeed = Food(50);
         },
         false},
        {"food: a farm needing 50 food and nothing else", FOOD,
         [](HelpSituation& s) {
             s.maxNeed = Food(50);
             s.farm = Costing(Food(50));
         },
         true},
        {"food: 60 food from free trees covers the farm", FOOD,
         [](HelpSituation& s) {
             // What clearing gives counts as obtainable: 60 covers the farm's 50.
             s.maxNeed = Food(50);
             s.farm = Costing(Food(50));
             s.clearableGives = Food(60);
         },
         false},
        {"food: trees that cost more than they leave", FOOD,
         [](HelpSituation& s) {
             // Clearing counts by its net gain: 60 - 20 = 40, short of the farm's 50.
             s.maxNeed = Food(50);
             s.farm = Costing(Food(50));
             s.clearableGives = Food(60);
             s.clearableNeeds = Food(20);
         },
         true},
        {"food: the fisher is affordable though the farm is not", FOOD,
         [](HelpSituation& s) {
             // One affordable food building is enough: 10 food pays for the fisher, though not for
             // the farm at 50.
             s.stock = Food(10);
             s.maxNeed = Food(50);
             s.farm = Costing(Food(50));
             s.fisher = Costing(Food(10));
         },
         false},
        {"food: the farm's gold can only come from an unreachable goldmine", FOOD,
         [](HelpSituation& s) {
             // The 40 food covers the farm's 30 but not the largest need of 50, so the farm is
             // required, and its 5 gold has no source.
             s.stock = Food(40);
             s.maxNeed = Food(50);
             s.farm = Costing(Food(30) + Gold(5));
         },
         true},
        {"food: a reachable, affordable goldmine", FOOD,
         [](HelpSituation& s) {
             // The same farm, but 5 wood pays for the goldmine that can supply the gold.
             s.stock = Food(40) + Wood(5);
             s.maxNeed = Food(50);
             s.farm = Costing(Food(30) + Gold(5));
             s.goldmineProducer = Reachable(Wood(5));
         },
         false},
        {"gold: a reachable, affordable stonepit for the goldmine's stones", GOLD,
         [](HelpSituation& s) {
             // The chain is followed back a step: 10 wood pays the 5 for the stonepit, which
             // supplies the stones for the goldmine.
             s.stock = Wood(10);
             s.maxNeed = Gold(20);
             s.goldmine = Costing(Stones(10));
             s.stonepitProducer = Reachable(Wood(5));
         },
         false},
        {"gold: the stonepit is not reachable", GOLD,
         [](HelpSituation& s) {
             s.stock = Wood(10);
             s.maxNeed = Gold(20);
             s.goldmine = Costing(Stones(10));
         },
         true},
        {"gold: the stonepit is too dear", GOLD,
         [](HelpSituation& s) {
             // With 4 wood against the 5 needed the chain breaks at its first step.
             s.stock = Wood(4);
             s.maxNeed = Gold(20);
             s.goldmine = Costing(Stones(10));
             s.stonepitProducer = Reachable(Wood(5));
         },
         true},
        {"gold: the goldmine itself costs gold nobody can get", GOLD,
         [](HelpSituation& s) {
             s.maxNeed = Gold(20);
             s.goldmine = Costing(Gold(5));
         },
         true},
        {"gold: obstacles give the gold wanted", GOLD,
         [](HelpSituation& s) {
             // The 20 gold from clearing meets the largest need itself, so the goldmine's cost no
             // longer matters.
             s.maxNeed = Gold(20);
             s.clearableGives = Gold(20);
             s.goldmine = Costing(Gold(5));
         },
         false},
        {"gold: no goldmine at all", GOLD, [](HelpSituation& s) { s.maxNeed = Gold(20); }, true},
        {"gold: a built goldmine", GOLD,
         [](HelpSituation& s) {
             s.maxNeed = Gold(20);
             s.hasGoldmine = true;
         },
         false},
        {"wood: the sawmill's gold fails though its wood is there", WOOD,
         [](HelpSituation& s) {
             // The wood suffices, 40 against 30, but the sawmill's whole cost must be met and its
             // 10 gold has no source.
             s.stock = Wood(40);
             s.maxNeed = Wood(50) + Gold(10);
             s.sawmill = Costing(Wood(30) + Gold(10));
         },
         true},
        {"wood: with a built goldmine the gold counts unlimited", WOOD,
         [](HelpSituation& s) {
             // Only the goldmine differs from the case before, and it turns the answer round.
             s.stock = Wood(40);
             s.maxNeed = Wood(50) + Gold(10);
             s.sawmill = Costing(Wood(30) + Gold(10));
             s.hasGoldmine = true;
         },
         false},
        {"wood: short of the sawmill's own wood", WOOD,
         [](HelpSituation& s) {
             s.stock = Wood(20);
             s.maxNeed = Wood(50);
             s.sawmill = Costing(Wood(30));
         },
         true},
        {"wood: the stock covers the largest need", WOOD,
         [](HelpSituation& s) {
             // The largest need is checked before the sawmill: 50 in stock covers 50, so a sawmill
             // at 80 is not needed.
             s.stock = Wood(50);
             s.maxNeed = Wood(50);
             s.sawmill = Costing(Wood(80));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new situation for each case, so no figure carries over from the one before.
        HelpSituation s;
        c.set(s);
        const bool help = c.helper == FOOD   ? Pine::FoodHelper::NeedsHelp(s)
                          : c.helper == GOLD ? Pine::GoldHelper::NeedsHelp(s)
                                             : Pine::WoodHelper::NeedsHelp(s);
        EXPECT_EQ(help, c.help);
    }
}

// The decision table uses the separate suite name HelpersDecide because gtest does not allow TEST
// and TEST_F in one suite.
class Helpers : public itemtest::DemoLevelItems {};

// On the board: the pile carries only the helper's own resource, in its amount; the helper acts
// off the interactive board too and ignores the forced flag; once the level is won it drops
// nothing, and never while its cell is taken.
TEST_F(Helpers, DropsItsPileWhenTheLevelWouldStick) {
    // The stock is a single shared instance, so its gold is set to 0 before the situation is read;
    // gold in hand could cover the need and no pile would drop.
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    stock.SetGold(0);
    // Without its goldmine the level has no way to gold.
    Board().RemoveItem(Board().FindItemByType("building", "goldmine"));
    const HelpSituation situation = HelpSituation::Read(Board());
    // Guards the premise: if the demo level offered another way to gold, the cases below would
    // fail for a reason that has nothing to do with dropping.
    ASSERT_TRUE(Pine::GoldHelper::NeedsHelp(situation)) << situation.maxNeed.gold;
    struct Case {
        bool interactive;
        bool forced;
        bool won;
        bool dropped;
    } cases[] = {
        {true, false, false, true},
        {false, true, false, true},
        {true, true, true, false},
    };
    int column = 34;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interactive) + std::to_string(c.forced) + std::to_string(c.won));
        // Cases use columns 35, 36 and 37. A pile holds its cell, so a shared one would block the
        // next case's drop.
        ++column;
        // Set before the item is placed, because the helper already decides during set-up.
        Board().levelWon = c.won;
        const size_t pending = Board().GetPendingAdditions().size();
        // Started at once, it decides during its set-up already.
        ItemPtr item = Place("help_gold", column, 20, {}, c.interactive);
        // Casting to a reference throws if the template made some other class, instead of leaving
        // a null pointer to be used.
        auto& helper = dynamic_cast<Pine::GoldHelper&>(*item);
        helper.Generate(c.forced);
        // Set-up and this Generate call together add one pile, not two. The count is relative,
        // since piles of earlier cases are still pending; the first case's pile does not keep the
        // second from dropping its own.
        ASSERT_EQ(Board().GetPendingAdditions().size(), pending + (c.dropped ? 1 : 0));
        if (!c.dropped)
            continue;
        const ItemPtr& pile = Board().GetPendingAdditions().back();
        EXPECT_EQ(pile->templateName, "pile_gold");
        EXPECT_EQ(pile->gives, Gold(20));
        EXPECT_EQ(pile->workingGives, Gold(20));
        EXPECT_EQ(std::make_pair(pile->cellColumn, pile->cellRow), std::make_pair(column, 20));
        // The pile holds the cell: no second one.
        helper.Generate(true);
        // Even a forced call adds nothing, although the pile is still only pending and not yet
        // among the board's items.
        EXPECT_EQ(Board().GetPendingAdditions().size(), pending + 1);
    }
}

} // namespace
