#include "framework/app/GlobalValues.h"
#include "game/workers/BaseUnit.h"
#include "game/workers/UnitsManager.h"
#include "game/workers/UserUnit.h"
#include "game/level/LevelCell.h"
#include "game/buildings/Building.h"
#include "game/transports/DestPoint.h"
#include "game/transports/Teleport.h"
#include "game/transports/TransportStation.h"
#include "tests/game/board/LevelTestSupport.h"

#include <functional>
#include <set>

// A worker of the first level sent across each of its transfers to an item on the far side: it
// is carried there, does its work, is carried back on the way home and stands at home again with
// nothing of the crossing left on it.

namespace {

using leveltest::BoardFixture;

class Transfers : public BoardFixture {
  public:
    Transfers(std::vector<std::string> fixtureLevels = {}) : BoardFixture(std::move(fixtureLevels)) {}

  protected:
    void StartLevel(int index = 1, const std::string& id = "01") {
        Start(index, id);
        gApp->GetGlobalValues()->ParseGlobalsFile("res/xml/globals.xml");
        Play();
    }
    Pine::UnitsManager& Units() { return *Board().GetUnitsManager(); }
    Pine::UserUnit& Worker() { return *Units().GetWorkers().front(); }

    struct Trip {
        int crossings = 0;
        std::set<int> rideStates;
        bool hidden = false;
        bool reachedFarSide = false;
        bool home = false;
    };
    // Sends the worker to the item and follows it until it is home again.
    template <typename FarSide> Trip Follow(const ItemPtr& target, FarSide onFarSide) {
        Trip trip;
        EXPECT_TRUE(Units().StartWorker(Units().GetWorkers().front(), target));
        bool carried = false;
        for (int tick = 0; tick < 12000 && !trip.home; ++tick) {
            Tick();
            Pine::UserUnit& worker = Worker();
            if (worker.handedOver) {
                carried = true;
                if (worker.rideState > 0)
                    trip.rideStates.insert(worker.rideState);
                trip.hidden = trip.hidden || !worker.visible;
            } else if (carried) {
                carried = false;
                ++trip.crossings;
            }
            if (onFarSide(worker.cellRow, worker.cellColumn))
                trip.reachedFarSide = true;
            trip.home = !worker.busy && worker.GetState() == Pine::BaseUnit::STATE_AT_HOME;
        }
        return trip;
    }
};

TEST_F(Transfers, AWorkerCrossesEachTransferOutAndBack) {
    auto cliffTop = [](int row, int column) { return row < 20 && column < 28; };
    auto eastBank = [](int, int column) { return column > 31; };
    struct Case {
        const char* name;
        // The transfer opened for the trip, found at a cell of it.
        int openRow, openColumn;
        // The item worked on beyond it.
        int targetRow, targetColumn;
        bool toCliffTop;
        std::set<int> rideStates;
        bool hidden;
        // A station, built for the trip; (row, column) of its two ends.
        bool station;
        std::pair<int, int> boarding, landing;
    } cases[] = {
        {"ladder", 20, 6, 15, 3, true, {24}, true, false, {}, {}},
        {"rope", 20, 11, 15, 3, true, {21}, false, false, {}, {}},
        // Teleports hide the worker on the far cell for their time.
        {"teleport", 30, 15, 17, 55, false, {}, true, false, {}, {}},
        {"boat", 33, 24, 17, 55, false, {17}, false, true, {33, 26}, {33, 32}},
        {"balloon", 36, 24, 17, 55, false, {19}, false, true, {36, 26}, {36, 34}},
        // The submarine hides its passenger under water.
        {"submarine", 39, 24, 17, 55, false, {}, true, true, {39, 26}, {39, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartLevel();
        ItemPtr transfer = Board().GetItemAtCell(c.openRow, c.openColumn);
        ASSERT_TRUE(transfer);
        ItemPtr target = Board().GetItemAtCell(c.targetRow, c.targetColumn);
        ASSERT_TRUE(target);
        if (c.station)
            static_cast<Pine::Building&>(*transfer).ApplyNextLevel();
        else
            transfer->FinishAction();
        const Trip trip = c.toCliffTop ? Follow(target, cliffTop) : Follow(target, eastBank);
        EXPECT_TRUE(trip.reachedFarSide);
        EXPECT_TRUE(trip.home);
        EXPECT_EQ(trip.crossings, 2);
        EXPECT_EQ(trip.rideStates, c.rideStates);
        EXPECT_EQ(trip.hidden, c.hidden);
        Pine::UserUnit& worker = Worker();
        EXPECT_EQ(worker.rideState, -1);
        EXPECT_TRUE(worker.visible);
        EXPECT_FALSE(worker.handedOver);
        EXPECT_FALSE(worker.overItem);
        EXPECT_FALSE(worker.transportPass);
        if (c.station) {
            // Both ends free for the next trip once the vehicle is back.
            EXPECT_FALSE(Board().CellAt(c.boarding.first, c.boarding.second)->transferBusy);
            EXPECT_FALSE(Board().CellAt(c.landing.first, c.landing.second)->transferBusy);
        }
        EXPECT_EQ(app->fatals, Strings());
    }
}

// The teleport's locked button stands in the row of the buttons' picture after the buildings'
// three rows; the picture must have it.
TEST_F(Transfers, TheTeleportButtonRowIsInThePicture) {
    StartLevel();
    auto& teleport = static_cast<Pine::Teleport&>(*Tagged("tp_a"));
    ASSERT_TRUE(teleport.IsLocked());
    Tick();
    const Pine::ProgressButtonBar& button = teleport.GetButton();
    ASSERT_TRUE(button.buttonImage);
    EXPECT_EQ(button.buttonRow, 3);
    EXPECT_GT(button.buttonImage->GetNumRows(), button.buttonRow);
    EXPECT_GT(button.buttonImage->GetNumCols(), button.buttonState);
}

// A small level whose ladder, rope and boat station are placed ready: no worker ever built them.
class ReadyTransfers : public Transfers {
  public:
    ReadyTransfers() : Transfers({"level38"}) {}
    // For the cases' own steps.
    using BoardFixture::Ticks;
    using Transfers::Units;
    using Transfers::Worker;

    void StartLevel() { Transfers::StartLevel(38, "38"); }
    LevelCell& Cell(std::pair<int, int> at) { return *Board().CellAt(at.first, at.second); }
    // Runs the board until done says so, at most the limit of ticks.
    void RunUntil(const std::function<bool()>& done, int limit) {
        for (int tick = 0; tick < limit && !done(); ++tick)
            Tick();
    }
    bool IsHome() { return !Worker().busy && Worker().GetState() == Pine::BaseUnit::STATE_AT_HOME; }
    // A walk along the cells from the first, with no item at its end.
    void Walk(std::vector<Pine::BaseUnit::Cell> cells) {
        Pine::UserUnit& worker = Worker();
        worker.busy = false;
        worker.SetState(Pine::BaseUnit::STATE_AT_HOME, -1);
        worker.SetCell(cells.front().second, cells.front().first);
        worker.actionTimeMs = 1000;
        ASSERT_TRUE(worker.GoTo(ItemPtr(), cells));
    }
};

// The level's first flood already finds the transfers open, and a worker crosses each of them
// to the tree below or beyond it and back.
TEST_F(ReadyTransfers, TransfersPlacedReadyCarryFromTheStart) {
    auto south = [](int row, int) { return row > 10; };
    auto eastBank = [](int, int column) { return column > 16; };
    struct Case {
        const char* tag;
        const char* target;
        std::pair<int, int> ends[2];
        bool toSouth;
        std::set<int> rideStates;
    } cases[] = {
        {"ladder", "t_ladder", {{12, 2}, {8, 2}}, true, {24}},
        {"rope", "t_rope", {{12, 13}, {8, 13}}, true, {21}},
        {"boat", "t_far", {{2, 13}, {2, 18}}, false, {17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TearDown();
        SetUp();
        app->watchedSounds = {"SND_OUT_BOAT"};
        StartLevel();
        ItemPtr transfer = Tagged(c.tag);
        if (auto* station = dynamic_cast<Pine::Building*>(transfer.get()))
            EXPECT_EQ(station->status, Pine::BUILDING_STATUS_NORMAL);
        else
            EXPECT_TRUE(transfer->IsDone());
        for (const auto& end : c.ends) {
            EXPECT_EQ(Cell(end).kind, LevelCell::KIND_TRANSFER);
            EXPECT_TRUE(Cell(end).transferEnabled);
            EXPECT_FALSE(Cell(end).transferBusy);
        }
        ItemPtr target = Tagged(c.target);
        EXPECT_TRUE(target->IsAccessible());
        const Trip trip = c.toSouth ? Follow(target, south) : Follow(target, eastBank);
        EXPECT_TRUE(trip.reachedFarSide);
        EXPECT_TRUE(trip.home);
        EXPECT_EQ(trip.crossings, 2);
        EXPECT_EQ(trip.rideStates, c.rideStates);
        EXPECT_EQ(app->fatals, Strings());
    }
    // A rope put up already shows the picture of a rope that is up; the station's own cells are
    // passable like a built station's, and its boat waits at the station.
    EXPECT_EQ(Tagged("rope")->frame, 1);
    auto& boat = static_cast<Pine::TransportStation&>(*Tagged("boat"));
    EXPECT_EQ(Cell({2, 11}).kind, LevelCell::KIND_STATION);
    EXPECT_TRUE(boat.GetStationVehicle().IsPlaying());
    // Out and back by boat; the station's landing is an ordinary cell of the path.
    EXPECT_EQ(app->sounds, (Strings{"SND_OUT_BOAT", "SND_OUT_BOAT"}));
    EXPECT_FALSE(static_cast<Pine::DestPoint&>(*Tagged("d_boat")).IsArrivalMarked());
}

// A plan makes the boarding cell busy so that nobody else plans across meanwhile; when the plan
// never takes the boat, the cell is free again once the plan is over.
TEST_F(ReadyTransfers, AReservedCrossingIsGivenBackWhenThePlanDoesNotTakeIt) {
    const std::pair<int, int> boarding{2, 13};
    struct Case {
        const char* name;
        const char* target;
        // Ends the plan, or lets it end by itself.
        void (*cut)(ReadyTransfers& test);
    } cases[] = {
        // The only way to the pile leads over the boarding cell, which the walk just crosses.
        {"a walk over the boarding cell", "t_shore",
         [](ReadyTransfers& test) {
             test.RunUntil([&] { return test.Worker().GetState() == Pine::BaseUnit::STATE_TAKE_RESOURCE; },
                           3000);
         }},
        // The level is won on the way to the boat: the workers line up at home.
        {"a walk called off", "t_far",
         [](ReadyTransfers& test) {
             test.Ticks(20);
             ASSERT_FALSE(test.Worker().handedOver);
             test.Units().CelebrateAll();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartLevel();
        ASSERT_TRUE(Units().StartWorker(Units().GetWorkers().front(), Tagged(c.target)));
        EXPECT_TRUE(Cell(boarding).transferBusy);
        c.cut(*this);
        EXPECT_FALSE(Cell(boarding).transferBusy);
        EXPECT_TRUE(Worker().reservedTransfers.empty());
    }
    // Taken, the crossing stays reserved until the boat is back: it waits at the landing first.
    TearDown();
    SetUp();
    StartLevel();
    ASSERT_TRUE(Units().StartWorker(Units().GetWorkers().front(), Tagged("t_far")));
    RunUntil([&] { return Worker().cellColumn > 18; }, 3000);
    EXPECT_TRUE(Cell(boarding).transferBusy);
    EXPECT_FALSE(Cell({2, 18}).transferBusy);
    RunUntil([&] { return IsHome(); }, 6000);
    ASSERT_TRUE(IsHome());
    EXPECT_FALSE(Cell(boarding).transferBusy);
}

// A carried walk (the worker on a vehicle of its own) leaves the vehicle at a landing point that
// no station serves and marks it; the next worker passing takes the vehicle on from there. Such
// a point knows no station to sound its departure, so nothing is heard.
TEST_F(ReadyTransfers, ALandingWithoutAStationKeepsTheVehicleForTheNextWorker) {
    app->watchedSounds = {"SND_OUT_BOAT", "SND_OUT_BALLOON"};
    StartLevel();
    auto& landing = static_cast<Pine::DestPoint&>(*Tagged("d_alone"));
    ASSERT_FALSE(landing.GetStation());
    Pine::UserUnit& worker = Worker();
    auto at = [&worker](int row, int column) { return worker.cellRow == row && worker.cellColumn == column; };

    // Arriving carried.
    Walk({{6, 3}, {6, 4}, {6, 5}, {6, 6}, {6, 7}, {6, 8}});
    worker.boarded = true;
    worker.rideState = Pine::BaseUnit::STATE_BOAT;
    RunUntil([&] { return at(6, 6); }, 200);
    ASSERT_TRUE(at(6, 6));
    EXPECT_TRUE(landing.IsArrivalMarked());
    EXPECT_FALSE(worker.boarded);
    EXPECT_EQ(worker.rideState, -1);
    RunUntil([&] { return at(6, 8); }, 200);

    // The next one passing boards there and goes on at the vehicle's pace, until its walk ends.
    Walk({{6, 8}, {6, 7}, {6, 6}, {6, 5}, {6, 4}});
    RunUntil([&] { return at(6, 6); }, 200);
    ASSERT_TRUE(at(6, 6));
    EXPECT_FALSE(landing.IsArrivalMarked());
    EXPECT_TRUE(worker.boarded);
    EXPECT_EQ(worker.rideState, Pine::BaseUnit::STATE_BOAT);
    int ticks = 0;
    for (; !at(6, 5) && ticks < 200; ++ticks)
        Tick();
    // 16 pixels at 0.4 of 0.32 pixels a millisecond.
    EXPECT_GE(ticks, 12);
    EXPECT_LE(ticks, 14);
    RunUntil([&] { return at(6, 4); }, 200);
    Tick();
    EXPECT_FALSE(worker.boarded);
    EXPECT_EQ(worker.rideState, -1);
    EXPECT_EQ(app->sounds, Strings());

    // A landing a station serves is ground for a walk: no mark, no boarding.
    Walk({{3, 18}, {2, 18}, {1, 18}});
    RunUntil([&] { return at(1, 18); }, 200);
    EXPECT_FALSE(static_cast<Pine::DestPoint&>(*Tagged("d_boat")).IsArrivalMarked());
    EXPECT_FALSE(worker.boarded);
}

} // namespace
