#include "game/workers/UserUnit.h"
#include "game/items/ItemCast.h"
#include "game/buildings/Building.h"
#include "game/effects/FloatingUpResEffect.h"
#include "game/resources/ResourceItem.h"
#include "tests/game/items/ItemFixture.h"

// The buildings of the demo level worked by the real workers on the real board, on the engine's
// clock moved 10 ms a tick: an upgrade, a construction, a producer leaving piles at its door and
// a ruin repaired, each with the events, sounds and order buttons the player gets.

namespace {

using Strings = std::vector<std::string>;
using Bar = Pine::ProgressButtonBar;

// The events of a building's work: tag action 63, work started 57, the worker's 28 and 30,
// site finished 32, break 59, task progress 61, workers 55, complete 56, repaired 29, built 31.
const std::initializer_list<int> kBuildingEvents = {63, 57, 28, 30, 32, 59, 61, 55, 56, 29, 31};

class BuildingRuns : public ItemFixture {
  protected:
    void SetUp() override {
        ItemFixture::SetUp();
        app->watchedSounds = {"SND_B_BUILD_BTN", "SND_UPGRADE_BEGIN",   "SND_UPGRADE_COMPLETE",
                              "SND_B_NEW_UNIT",  "SND_B_RES_GENERATED", "SND_B_BREAK"};
        Start(1, "01");
        Play();
        // As the buildings manager does whenever the stock changes.
        for (const ItemPtr& item : Board().GetItems())
            if (Pine::Building* building = ItemCast<Pine::Building>(item))
                building->UpdateButtons();
        Take({});
        app->sounds.clear();
    }
    Pine::Building& Built(const std::string& tag) { return *ItemCast<Pine::Building>(Tagged(tag)); }
    Pine::UnitsManager& Units() { return *Board().GetUnitsManager(); }
    Strings Sounds() { return std::exchange(app->sounds, {}); }
    // The bar as (state, frame, mode).
    static std::tuple<int, int, int> BarOf(const Pine::Building& building) {
        return {building.buttonBar.mode, building.buttonBar.buttonRow, building.buttonBar.buttonState};
    }
    // Ticks until the test holds, at most the limit; the ticks it took, -1 when it never held.
    template <typename Test> int RunUntil(Test test, int limit) {
        for (int tick = 1; tick <= limit; ++tick) {
            Tick();
            if (test())
                return tick;
        }
        return -1;
    }
};

// The castle's upgrade: no start sound and no new picture cel for a castle, the new level's
// workers granted, the castle keeping its tag, and the completion with the new worker's sound.
TEST_F(BuildingRuns, TheCastleIsUpgradedToItsSecondLevel) {
    ItemPtr item = Tagged("castle");
    Pine::Building& castle = Built("castle");
    ASSERT_EQ(castle.templateName, "castle_1");
    EXPECT_EQ(Units().GetWorkerCount(), 2);
    EXPECT_EQ(BarOf(castle), std::make_tuple(int(Bar::MODE_BUTTON), 1, 0));
    const int wood = Pine::Resources::GetInstance()->GetWood();
    const int frame = castle.frame;

    ASSERT_TRUE(Units().SendWorkerToItem(item));
    EXPECT_EQ(Pine::Resources::GetInstance()->GetWood(), wood - 5);
    ASSERT_GT(RunUntil([&] { return castle.GetState() == Pine::BUILDING_STATE_BUILD; }, 2000), 0);
    EXPECT_EQ(BarOf(castle), std::make_tuple(int(Bar::MODE_PROGRESS), 1, 0));
    EXPECT_EQ(castle.frame, frame);
    Pine::UserUnit& worker = *Units().GetWorkers().front();
    // The worker keeps at it 10 ms longer than the castle's own state.
    EXPECT_EQ(worker.GetState(), Pine::BaseUnit::STATE_BUILD);
    EXPECT_EQ(worker.GetMachineState().duration, castle.GetScaledBuildTime() + 10);
    Ticks(100);
    EXPECT_NEAR(castle.GetStateProgress(), 0.5f, 0.02f);

    ASSERT_GT(RunUntil([&] { return castle.templateName == "castle_2"; }, 200), 0);
    EXPECT_EQ(castle.GetTag(), "castle");
    EXPECT_EQ(castle.level, 2);
    EXPECT_EQ(castle.GetState(), Pine::BUILDING_STATE_IDLE);
    // The end of the chain offers nothing more.
    EXPECT_FALSE(castle.HasUpgrade());
    EXPECT_EQ(castle.buttonBar.mode, int(Bar::MODE_HIDDEN));
    Ticks(5);
    EXPECT_EQ(Units().GetWorkerCount(), 3);
    EXPECT_EQ(Take(kBuildingEvents),
              (Strings{"63:castle", "57", "30", "61:castle", "55", "56:castle", "31:castle"}));
    EXPECT_EQ(Sounds(), (Strings{"SND_B_BUILD_BTN", "SND_UPGRADE_COMPLETE", "SND_B_NEW_UNIT"}));
}

// A construction site: the order plays the button and the start sounds, the site shows the next
// picture cel and a progress bar, its tooltip names the house being made, and when the time is
// up the site reports its end (32) before it turns into the house.
TEST_F(BuildingRuns, AHouseSiteIsBuilt) {
    ItemPtr item;
    for (const ItemPtr& entry : Board().GetItems())
        if (entry->templateName == "house_0")
            item = entry;
    ASSERT_TRUE(item);
    Pine::Building& house = *ItemCast<Pine::Building>(item);
    EXPECT_EQ(house.GetName(), "House");
    EXPECT_EQ(house.specialKind, "HOUSE");
    EXPECT_EQ(house.status, Pine::BUILDING_STATUS_PLACE);
    EXPECT_EQ(BarOf(house), std::make_tuple(int(Bar::MODE_BUTTON), 0, 0));

    ASSERT_TRUE(Units().SendWorkerToItem(item));
    ASSERT_GT(RunUntil([&] { return house.GetState() == Pine::BUILDING_STATE_BUILD; }, 3000), 0);
    EXPECT_EQ(house.frame, 1);
    EXPECT_EQ(house.buttonBar.mode, int(Bar::MODE_PROGRESS));
    EXPECT_TRUE(house.IsUnderWorks());
    EXPECT_EQ(house.GetTooltip(false).text, GetStringByName("HEAD_COLOR") + GetStringByName("ITEM_HOUSE") +
                                                L"\n" + GetStringByName("LINES_COLOR") +
                                                GetStringByName("GAME_IS_BUILDING"));
    ASSERT_GT(RunUntil([&] { return house.templateName == "house_1"; }, 400), 0);
    EXPECT_EQ(house.status, Pine::BUILDING_STATUS_NORMAL);
    EXPECT_EQ(house.frame, 0);
    EXPECT_TRUE(house.checked);
    EXPECT_EQ(house.buttonBar.mode, int(Bar::MODE_HIDDEN));
    Ticks(3);
    EXPECT_EQ(Take(kBuildingEvents), (Strings{"57", "30", "32", "55", "56:", "31:"}));
    EXPECT_EQ(Sounds(), (Strings{"SND_B_BUILD_BTN", "SND_UPGRADE_BEGIN", "SND_UPGRADE_COMPLETE"}));
}

// A producer leaves a pile of its resource on the cell in front of its door once its latency and
// its generation time are over, then waits while the pile lies there; the pile carries the
// building's yield, and once a worker has taken it the next round starts at once.
TEST_F(BuildingRuns, TheFarmLeavesPilesAtItsDoor) {
    Pine::Building& farm = Built("farm_b");
    ASSERT_EQ(farm.templateName, "farm_1");
    // The farm alone produces here.
    for (const ItemPtr& item : Board().GetItems())
        if (Pine::Building* other = ItemCast<Pine::Building>(item))
            if (other != &farm)
                other->resources.clear();
    EXPECT_EQ(farm.startCell, std::make_pair(40, 18));
    const int started = RunUntil([&] { return farm.IsGenerating(); }, 100);
    ASSERT_GT(started, 0);
    EXPECT_LE(started, 51);
    EXPECT_FALSE(farm.doorsOpen);
    ASSERT_GT(RunUntil([&] { return !farm.IsGenerating(); }, 400), 290);
    Tick();
    ItemPtr pile = Board().GetItemAtCell(40, 18);
    ASSERT_TRUE(pile);
    EXPECT_EQ(pile->GetName(), "ResourceItem");
    EXPECT_EQ(pile->templateName, "pile_food");
    EXPECT_EQ(pile->gives.food, 5);
    EXPECT_TRUE(farm.doorsOpen);
    EXPECT_TRUE(farm.HasWaitingPile());
    EXPECT_EQ(Sounds(), Strings{"SND_B_RES_GENERATED"});

    // Blocked while the pile waits.
    Ticks(600);
    EXPECT_FALSE(farm.IsGenerating());
    EXPECT_EQ(Board().GetItemAtCell(40, 18).get(), pile.get());

    ASSERT_TRUE(Units().SendWorkerToItem(pile));
    ASSERT_GT(RunUntil([&] { return !Board().GetItemAtCell(40, 18); }, 3000), 0);
    EXPECT_EQ(RunUntil([&] { return farm.IsGenerating(); }, 3), 1);
    // The worker's home shows what came in rising over it: the standing storehouse, whose door is
    // nearer to the pile than the castle's.
    Pine::Building* home = nullptr;
    for (const ItemPtr& item : Board().GetItems())
        if (item->templateName == "storehouse_1")
            home = ItemCast<Pine::Building>(item);
    ASSERT_TRUE(home);
    const Pine::MultiEffects<Pine::FloatingUpResEffect>& gains =
        dynamic_cast<Pine::FloatingUpResEffects&>(*home->floatingGains).effects;
    ASSERT_GT(RunUntil([&] { return gains.GetCount() > 0; }, 3000), 0);
    EXPECT_EQ(gains.GetEffect(0)->GetKind(), 0);
    // The pile's 5 and one more from the level's standing storehouse.
    EXPECT_EQ(gains.GetEffect(0)->GetAmount(), 6);
    EXPECT_EQ(Sounds(), Strings{});
}

// A ruin and its repair: the break takes the farm's broken template of its level; the repair
// posts its start before the tag action (the build posts them the other way round), the ruin stays
// a ruin when its own time is up, and only the worker's end of work brings the farm back.
TEST_F(BuildingRuns, ABrokenFarmIsRepaired) {
    Pine::Building& farm = Built("farm_b");
    // The level's producers stay quiet while the worker walks to the ruin.
    for (const ItemPtr& item : Board().GetItems())
        if (Pine::Building* other = ItemCast<Pine::Building>(item))
            if (other != &farm)
                other->resources.clear();
    ASSERT_TRUE(farm.CanBreak());
    farm.Break();
    EXPECT_EQ(farm.templateName, "farm_1_broken");
    EXPECT_EQ(farm.status, Pine::BUILDING_STATUS_BROKEN);
    EXPECT_EQ(farm.GetTag(), "farm_b");
    EXPECT_TRUE(farm.HasUpgrade());
    EXPECT_EQ(BarOf(farm), std::make_tuple(int(Bar::MODE_BUTTON), 2, 0));
    Tick();
    EXPECT_EQ(Take(kBuildingEvents), Strings{"59:farm_b"});
    EXPECT_EQ(Sounds(), Strings{"SND_B_BREAK"});
    // A ruin makes nothing.
    Ticks(100);
    EXPECT_FALSE(farm.IsGenerating());

    ASSERT_TRUE(Units().SendWorkerToItem(Tagged("farm_b")));
    ASSERT_GT(RunUntil([&] { return farm.GetState() == Pine::BUILDING_STATE_REPAIR; }, 3000), 0);
    EXPECT_TRUE(farm.IsUnderWorks());
    EXPECT_EQ(farm.buttonBar.mode, int(Bar::MODE_PROGRESS));
    ASSERT_GT(RunUntil([&] { return farm.GetState() == Pine::BUILDING_STATE_IDLE; }, 300), 0);
    EXPECT_EQ(farm.status, Pine::BUILDING_STATUS_BROKEN);
    // The worker ends its work after the ruin's own time: it started a tick later and stays
    // 10 ms longer.
    EXPECT_EQ(RunUntil([&] { return farm.status == Pine::BUILDING_STATUS_NORMAL; }, 5), 2);
    EXPECT_EQ(farm.templateName, "farm_1");
    EXPECT_TRUE(farm.checked);
    EXPECT_FALSE(farm.HasUpgrade());
    Ticks(3);
    EXPECT_EQ(Take(kBuildingEvents),
              (Strings{"57", "63:farm_b", "28", "61:farm_b", "55", "56:farm_b", "29:farm_b"}));
    EXPECT_EQ(Sounds(), (Strings{"SND_B_BUILD_BTN", "SND_UPGRADE_BEGIN"}));
}

} // namespace
