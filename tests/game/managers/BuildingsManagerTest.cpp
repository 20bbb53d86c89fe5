#include "game/managers/BuildingsManager.h"
#include "game/buildings/Building.h"
#include "tests/game/board/LevelTestSupport.h"

#include <fstream>

// The buildings manager on a real level: its lists, the storehouses' extra delivery, the boosts of
// the blacksmith and the workshop by their level, the workers' homes, and the buildings' cheering
// worker at the win.

namespace {

using Strings = std::vector<std::string>;
using BuildingPtr = ptr::CountedPointer<Pine::Building>;

class BuildingsOnBoard : public leveltest::BoardFixture {
  protected:
    BuildingsOnBoard() : BoardFixture({"level93", "level94"}) {}
    // A boost of 0.25 per building level, read when the manager is made.
    void Start(int index, const std::string& id) {
        std::ofstream("res/xml/boost.xml")
            << R"(<?xml version="1.0"?><globals><Float id="BOOST_PER_BUILDING_LEVEL" value="0.25"/></globals>)";
        app->GetGlobalValues()->ParseGlobalsFile("res/xml/boost.xml");
        StartOnBoard(index, id);
    }
    Pine::BuildingsManager& Manager() {
        return *Board().GetManager(Pine::MANAGER_BUILDINGS).staticCast<Pine::BuildingsManager>();
    }
    BuildingPtr Building(const std::string& tag) { return Tagged(tag).dynamicCast<Pine::Building>(); }
};

TEST_F(BuildingsOnBoard, ListsTheLevelsBuildings) {
    Start(94, "94");
    Strings tags;
    for (const BuildingPtr& building : Manager().GetBuildings())
        tags.push_back(building->GetTag());
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (Strings{"castle", "farm", "farm_b", "shop", "smith", "store"}));
    ASSERT_EQ(Manager().GetStorehouses().size(), 1u);
    EXPECT_EQ(Manager().GetStorehouses()[0], Building("store"));
    EXPECT_EQ(Manager().GetBlacksmith(), Building("smith"));
    EXPECT_EQ(Manager().GetWorkshop(), Building("shop"));
}

// What the manager answers as the buildings' states change: only standing buildings count.
TEST_F(BuildingsOnBoard, CountsAndBoostsOfStandingBuildings) {
    struct Case {
        const char* name;
        const char* tag; // the building whose status changes, or none
        int status;
        int expectedAddValue;
        float expectedWorkshop, expectedBlacksmith;
        size_t expectedHomes, expectedHomesWithWorkers;
    };
    const Case cases[] = {
        // The workshop stands at level 2, the blacksmith at level 1.
        {"as loaded", "", 0, 1, 0.5f, 0.25f, 1, 0},
        {"a broken storehouse", "store", Pine::BUILDING_STATUS_BROKEN, 0, 0.5f, 0.25f, 0, 0},
        {"a storehouse site", "store", Pine::BUILDING_STATUS_PLACE, 0, 0.5f, 0.25f, 0, 0},
        {"a broken blacksmith", "smith", Pine::BUILDING_STATUS_BROKEN, 1, 0.5f, 0.0f, 1, 0},
        {"a workshop site", "shop", Pine::BUILDING_STATUS_PLACE, 1, 0.0f, 0.25f, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(94, "94");
        if (*c.tag)
            Building(c.tag)->status = c.status;
        EXPECT_EQ(Manager().SumAddValue(), c.expectedAddValue);
        EXPECT_FLOAT_EQ(Manager().GetWorkshopBoost(), c.expectedWorkshop);
        EXPECT_FLOAT_EQ(Manager().GetBlacksmithBoost(), c.expectedBlacksmith);
        EXPECT_EQ(Manager().GetHomes(false).size(), c.expectedHomes);
        EXPECT_EQ(Manager().GetHomes(true).size(), c.expectedHomesWithWorkers);
        // The board's delivery bonus and build factor follow.
        EXPECT_EQ(Board().GetDeliveryBonus(), c.expectedAddValue);
    }
}

// A level without blacksmith, workshop or storehouse gives no boost, no extra and no home.
TEST_F(BuildingsOnBoard, NothingWithoutTheBuildings) {
    Start(93, "93");
    EXPECT_EQ(Manager().GetBlacksmith(), BuildingPtr());
    EXPECT_EQ(Manager().GetWorkshop(), BuildingPtr());
    EXPECT_FLOAT_EQ(Manager().GetBlacksmithBoost(), 0.0f);
    EXPECT_FLOAT_EQ(Manager().GetWorkshopBoost(), 0.0f);
    EXPECT_EQ(Manager().SumAddValue(), 0);
    EXPECT_TRUE(Manager().GetHomes(false).empty());
}

// The win makes the standing buildings show their cheering worker.
TEST_F(BuildingsOnBoard, TheWinCheers) {
    Start(94, "94");
    Play();
    const BuildingPtr farm = Building("farm_b");
    EXPECT_FALSE(farm->happyWorker);
    Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::level_won), nullptr, 0, 0);
    Tick();
    EXPECT_TRUE(farm->happyWorker);
    EXPECT_FALSE(Building("farm")->happyWorker);
}

} // namespace
