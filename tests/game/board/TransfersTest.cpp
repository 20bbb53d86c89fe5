#include "framework/app/GlobalValues.h"
#include "game/board/BaseUnit.h"
#include "game/board/UnitsManager.h"
#include "game/board/UserUnit.h"
#include "game/level/LevelCell.h"
#include "game/level/items/Building.h"
#include "tests/game/board/LevelTestSupport.h"

#include <set>

// A worker of the first level sent across each of its transfers to an item on the far side: it
// is carried there, does its work, is carried back on the way home and stands at home again with
// nothing of the crossing left on it.

namespace {

using leveltest::BoardFixture;

class Transfers : public BoardFixture {
  public:
    Transfers() : BoardFixture({}) {}

  protected:
    void StartLevel() {
        Start(1, "01");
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
    auto cliffTop = [](int row, int column) { return row < 14 && column < 18; };
    auto eastBank = [](int, int column) { return column > 21; };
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
        {"ladder", 14, 4, 10, 2, true, {24}, true, false, {}, {}},
        {"rope", 14, 9, 10, 2, true, {21}, false, false, {}, {}},
        // Teleports hide the worker on the far cell for their time.
        {"teleport", 19, 9, 12, 35, false, {}, true, false, {}, {}},
        {"boat", 22, 14, 12, 35, false, {17}, false, true, {22, 16}, {22, 22}},
        {"balloon", 24, 14, 12, 35, false, {19}, false, true, {24, 16}, {24, 24}},
        // The submarine hides its passenger under water.
        {"submarine", 26, 14, 12, 35, false, {}, true, true, {26, 16}, {26, 22}},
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

} // namespace
