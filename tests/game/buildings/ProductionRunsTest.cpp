#include "game/items/ItemCast.h"
#include "game/buildings/BlackSmith.h"
#include "game/buildings/Building.h"
#include "game/resources/ResourceItem.h"
#include "game/buildings/Workshop.h"
#include "tests/game/items/ItemFixture.h"

#include <algorithm>
#include <map>

// The demo level left to run on the real board, on the engine's clock moved 10 ms a tick with the
// seeded random source: every producer starts its production with its own sound and leaves its
// pile at its door; the smith and the craftsman work at their idle buildings meanwhile.

namespace {

using Strings = std::vector<std::string>;

class ProductionRuns : public ItemFixture {
  protected:
    void SetUp() override {
        ItemFixture::SetUp();
        app->watchedSounds = {"SND_B_GEN_FARM", "SND_B_GEN_FISHER",    "SND_B_GEN_SAWMILL",
                              "SND_B_GEN_MINE", "SND_B_RES_GENERATED", "SND_BLACKSMITH",
                              "SND_WORKSHOP"};
        Start(1, "01");
        Play();
        app->sounds.clear();
    }
    std::map<std::string, int> CountSounds() const {
        std::map<std::string, int> counts;
        for (const std::string& sound : app->sounds)
            ++counts[sound];
        return counts;
    }
};

TEST_F(ProductionRuns, EveryProducerLeavesItsPileWithItsSound) {
    const struct {
        const char* templateName;
        const char* pile;
        int food, wood, stones, gold;
    } producers[] = {
        {"farm_1", "pile_food", 5, 0, 0, 0},     {"fisher_1", "pile_food", 4, 0, 0, 0},
        {"sawmill_1", "pile_wood", 0, 5, 0, 0},  {"stonepit_1", "pile_stones", 0, 0, 5, 0},
        {"goldmine_1", "pile_gold", 0, 0, 0, 5},
    };
    std::vector<Pine::Building*> buildings;
    for (const auto& producer : producers) {
        Pine::Building* found = nullptr;
        for (const ItemPtr& item : Board().GetItems())
            if (Pine::Building* building = ItemCast<Pine::Building>(item))
                if (building->templateName == producer.templateName)
                    found = building;
        ASSERT_TRUE(found) << producer.templateName;
        ASSERT_TRUE(found->IsStartCellFree()) << producer.templateName;
        buildings.push_back(found);
    }
    auto pileAt = [&](const Pine::Building& building) {
        return Board().GetItemAtCell(building.startCell.first, building.startCell.second);
    };
    // The slowest: 500 ms of latency and 5000 ms of production.
    int ticks = 0;
    while (ticks < 800 && !std::all_of(buildings.begin(), buildings.end(),
                                       [&](Pine::Building* b) { return bool(pileAt(*b)); })) {
        Tick();
        ++ticks;
    }
    ASSERT_LT(ticks, 800);
    for (size_t i = 0; i < buildings.size(); ++i) {
        SCOPED_TRACE(producers[i].templateName);
        ItemPtr pile = pileAt(*buildings[i]);
        ASSERT_TRUE(pile);
        EXPECT_EQ(pile->templateName, producers[i].pile);
        EXPECT_EQ(pile->gives.food, producers[i].food);
        EXPECT_EQ(pile->gives.wood, producers[i].wood);
        EXPECT_EQ(pile->gives.stones, producers[i].stones);
        EXPECT_EQ(pile->gives.gold, producers[i].gold);
        EXPECT_FALSE(buildings[i]->IsGenerating());
    }
    // One production each: the mine's sound for the stone pit and the gold mine.
    std::map<std::string, int> counts = CountSounds();
    EXPECT_EQ(counts["SND_B_GEN_FARM"], 1);
    EXPECT_EQ(counts["SND_B_GEN_FISHER"], 1);
    EXPECT_EQ(counts["SND_B_GEN_SAWMILL"], 1);
    EXPECT_EQ(counts["SND_B_GEN_MINE"], 2);
    EXPECT_EQ(counts["SND_B_RES_GENERATED"], 5);
    // Several blows of the smith and the craftsman over the seconds the producers took.
    EXPECT_GE(counts["SND_BLACKSMITH"], 3);
    EXPECT_GE(counts["SND_WORKSHOP"], 3);

    // The piles wait: no producer starts again.
    app->sounds.clear();
    Ticks(300);
    counts = CountSounds();
    for (const char* sound : {"SND_B_GEN_FARM", "SND_B_GEN_FISHER", "SND_B_GEN_SAWMILL", "SND_B_GEN_MINE"})
        EXPECT_EQ(counts[sound], 0) << sound;
}

} // namespace
