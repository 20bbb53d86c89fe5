#include "game/workers/BaseUnit.h"
#include "game/effects/EffectsLayer.h"
#include "game/effects/ELParticle.h"
#include "game/workers/UnitsManager.h"
#include "game/workers/UserUnit.h"
#include "game/transports/Bridge.h"
#include "tests/game/board/LevelTestSupport.h"

// Workers of the demo level on the game screen, on the manual clock, at the items of their own
// kinds: an obstacle cleared, a tree felled, the bridge built and a bonus picked up.

namespace {

using leveltest::BoardFixture;
using Strings = std::vector<std::string>;

class ItemWork : public BoardFixture {
  protected:
    void SetUp() override {
        BoardFixture::SetUp();
        Start(1, "01");
        Play();
        Pine::Resources::GetInstance()->SetFood(50);
        Pine::Resources::GetInstance()->SetWood(50);
        events.entries.clear();
    }
    Pine::UnitsManager& Units() { return *Board().GetUnitsManager(); }
    bool AllHome() {
        for (const auto& worker : Units().GetWorkers())
            if (worker->busy || worker->GetState() != Pine::BaseUnit::STATE_AT_HOME)
                return false;
        return true;
    }
    ItemPtr At(int column, int row) {
        for (const auto& item : Board().GetItems())
            if (item->cellColumn == column && item->cellRow == row)
                return item;
        ADD_FAILURE() << "nothing at " << column << ";" << row;
        return {};
    }
};

TEST_F(ItemWork, WorkersClearFellBuildAndPickUp) {
    struct Case {
        const char* name;
        int column;
        int row;
        Strings events;
        bool staysOnBoard;
        int woodGained;
    } cases[] = {
        {"swamp", 16, 4, {"23", "62", "39"}, false, 0},
        // The storehouse adds one to every load brought home.
        {"tree", 3, 15, {"62"}, false, 6},
        {"bridge", 28, 15, {"26", "63:t_bridge", "62", "61:t_bridge", "27"}, false, 0},
        {"bonus", 3, 33, {"63:bonus1", "21", "61:bonus1"}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemPtr item = At(c.column, c.row);
        ASSERT_TRUE(item);
        const int wood = Pine::Resources::GetInstance()->GetWood() - item->GetNeeds().wood;
        ASSERT_TRUE(Units().SendWorkerToItem(item));
        int ticks = 0;
        while (!AllHome() && ticks < 6000) {
            Tick();
            ++ticks;
        }
        ASSERT_LT(ticks, 6000);
        // The home event and the task progress it posts each wait for the next dispatch: a worker
        // whose work ends at the store house's door is in at once.
        Ticks(2);
        EXPECT_TRUE(item->IsDone());
        EXPECT_EQ(Take({21, 23, 26, 27, 39, 61, 62, 63}), c.events);
        EXPECT_EQ(bool(Board().FindItem(item.get())), c.staysOnBoard);
        EXPECT_EQ(Pine::Resources::GetInstance()->GetWood(), wood + c.woodGained);
    }
}

} // namespace
