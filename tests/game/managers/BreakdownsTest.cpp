#include "game/managers/BrokeManager.h"
#include "game/effects/EarthQuake.h"
#include "game/buildings/Building.h"
#include "tests/game/board/LevelTestSupport.h"

#include <filesystem>
#include <fstream>

// Breakdowns on a real level: the schedule of "res/xml/broken.xml", the earthquake before each
// break, the building broken when it ends, and a worker repairing it.

namespace {

using Strings = std::vector<std::string>;
using BuildingPtr = ptr::CountedPointer<Pine::Building>;

class Breakdowns : public leveltest::BoardFixture {
  protected:
    Breakdowns() : BoardFixture({"level94"}) {}
    // The schedule file of the test's data tree; the demo's is a link, so it is replaced, not
    // written through.
    static void WriteSchedule(const std::string& body) {
        std::filesystem::remove("res/xml/broken.xml");
        if (body.empty())
            return;
        std::ofstream("res/xml/broken.xml") << "<?xml version=\"1.0\"?>\n<broken>" << body << "</broken>";
    }
    Pine::BrokeManager& Manager() {
        return *Board().GetManager(Pine::MANAGER_BROKE).staticCast<Pine::BrokeManager>();
    }
    BuildingPtr Building(const std::string& tag) { return Tagged(tag).dynamicCast<Pine::Building>(); }
    void ClickItem(const ItemPtr& item) { Board().MouseDown(item->hitCenterX, item->hitCenterY, 0, 1); }
    void PostBuilt(const std::string& tag) {
        Pine::EventsManager::GetInstance()->PostTagEvent(Pine::ToInt(Pine::GameEventId::building_built),
                                                         nullptr, tag, 1);
    }
};

// The farm site is built by the worker, which arms its schedule: 2 s later the board shakes, the
// quake ends with 58 and the farm lies broken; the worker repairs it, and the schedule breaks it
// again; with its two breaks spent it stays standing.
TEST_F(Breakdowns, QuakeBreaksTheBuiltFarmAndAWorkerRepairsIt) {
    WriteSchedule(R"(<level index="94"><b building_tag="farm" time_ms="2000" count="2"/></level>)");
    Start(94, "94");
    Play();
    const BuildingPtr farm = Building("farm");
    ASSERT_TRUE(farm);
    ASSERT_EQ(Manager().GetTasks().size(), 1u);
    EXPECT_EQ(farm->status, Pine::BUILDING_STATUS_PLACE);
    Take({});

    ClickItem(farm);
    ASSERT_GT(TicksUntil(31, 2000), 0);
    EXPECT_EQ(farm->status, Pine::BUILDING_STATUS_NORMAL);
    EXPECT_TRUE(Manager().GetTasks()[0]->armed);
    Take({});

    // 2000 ms of schedule, then 1500 ms of quake and one update more.
    const int ticks = TicksUntil(58, 1000);
    EXPECT_NEAR(ticks, 200 + 151, 3);
    Tick();
    EXPECT_EQ(Take({58, 59}), (Strings{"58", "59:farm"}));
    EXPECT_EQ(farm->status, Pine::BUILDING_STATUS_BROKEN);
    EXPECT_FALSE(farm->aboutToBreak);
    EXPECT_EQ(Manager().GetTasks()[0]->count, 1);

    ClickItem(farm);
    int repaired = -1;
    for (int tick = 1; tick <= 2000 && repaired < 0; ++tick) {
        Tick();
        if (farm->status == Pine::BUILDING_STATUS_NORMAL)
            repaired = tick;
    }
    ASSERT_GT(repaired, 0);
    Take({});
    ASSERT_GT(TicksUntil(58, 1000), 0);
    Tick();
    EXPECT_EQ(farm->status, Pine::BUILDING_STATUS_BROKEN);
    EXPECT_EQ(Manager().GetTasks()[0]->count, 0);
}

// The schedule's rules on a board of the test's own, the building reported built by hand.
TEST_F(Breakdowns, ScheduleRules) {
    struct Case {
        const char* name;
        const char* schedule;
        Strings built; // building_built tags posted at the start
        size_t expectedTasks;
        std::vector<int> expectedCounts;
        std::vector<bool> expectedArmed;
        int expectedQuakeTick; // the tick 58 arrives at, -1: none within 6 s
        const char* brokenTag; // the building broken by it
    };
    const Case cases[] = {
        {"no count: 10000 breaks",
         R"(<level index="94"><b building_tag="farm_b" time_ms="1000"/></level>)",
         {"farm_b"},
         1,
         {9999},
         {true},
         100 + 151,
         "farm_b"},
        {"never built, never broken",
         R"(<level index="94"><b building_tag="farm_b" time_ms="100" count="3"/></level>)",
         {},
         1,
         {3},
         {false},
         -1,
         ""},
        {"the first of two entries is armed",
         R"(<level index="94"><b building_tag="farm_b" time_ms="500" count="2"/><b building_tag="farm_b" time_ms="100"/></level>)",
         {"farm_b"},
         2,
         {1, 10000},
         {true, false},
         50 + 151,
         "farm_b"},
        {"unknown tags and other levels are left out",
         R"(<level index="93"><b building_tag="farm_b" time_ms="100"/></level><level index="94"><b building_tag="nothing" time_ms="100"/><b building_tag="shop" time_ms="300" count="1"/></level><level index="94"><b building_tag="farm_b" time_ms="200" count="1"/></level>)",
         // The farm was armed first, so its time runs first.
         {"farm_b", "shop"},
         2,
         {1, 0},
         {true, true},
         20 + 151,
         "farm_b"},
        {"no file", "", {"farm_b"}, 0, {}, {}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSchedule(c.schedule);
        StartOnBoard(94, "94");
        Play();
        for (const std::string& tag : c.built)
            PostBuilt(tag);
        Take({});
        const int tick = TicksUntil(58, 600);
        EXPECT_NEAR(tick, c.expectedQuakeTick, c.expectedQuakeTick < 0 ? 0 : 2);
        Tick();
        const auto& tasks = Manager().GetTasks();
        ASSERT_EQ(tasks.size(), c.expectedTasks);
        for (size_t i = 0; i < tasks.size(); ++i) {
            EXPECT_EQ(tasks[i]->count, c.expectedCounts[i]) << i;
            EXPECT_EQ(tasks[i]->armed, bool(c.expectedArmed[i])) << i;
        }
        for (const char* tag : {"farm_b", "smith", "shop"})
            EXPECT_EQ(Building(tag)->status == Pine::BUILDING_STATUS_BROKEN, std::string(tag) == c.brokenTag)
                << tag;
        EXPECT_EQ(app->fatals, Strings());
    }
}

// A building that is not free to break when its time comes (it is under works) breaks 5 s after
// it is free again, not at once.
TEST_F(Breakdowns, ABusyBuildingBreaksFiveSecondsAfterItIsFree) {
    WriteSchedule(R"(<level index="94"><b building_tag="farm_b" time_ms="1000" count="1"/></level>)");
    StartOnBoard(94, "94");
    Play();
    const BuildingPtr farm = Building("farm_b");
    farm->GetStateMachine().SetState(Pine::BUILDING_STATE_BUILD, 100000);
    ASSERT_FALSE(farm->CanBreak());
    PostBuilt("farm_b");
    Take({});
    EXPECT_EQ(TicksUntil(58, 300), -1);
    farm->GetStateMachine().SetState(Pine::BUILDING_STATE_IDLE, -1);
    ASSERT_TRUE(farm->CanBreak());
    const int tick = TicksUntil(58, 1000);
    EXPECT_NEAR(tick, 500 + 151, 6);
    Tick();
    EXPECT_EQ(farm->status, Pine::BUILDING_STATUS_BROKEN);
}

} // namespace
