#include "framework/app/GlobalValues.h"
#include "game/workers/BaseUnit.h"
#include "game/level/LevelGoal.h"
#include "game/managers/LevelManager.h"
#include "game/workers/UnitsManager.h"
#include "game/workers/UserUnit.h"
#include "game/level/LevelCell.h"
#include "tests/game/board/RecordingDialogs.h"

#include <algorithm>
#include <set>

// The demo episode's levels after the first, each loaded by the real loader onto the real board
// of the game screen and played by clicks on its road and items, as a player would, to a win with
// its score; the second level runs its tutorial on the way.

namespace {

using Strings = std::vector<std::string>;

class EpisodeApp : public leveltest::RecordingApp {
  public:
    explicit EpisodeApp(KWindow* openWindow) : leveltest::RecordingApp(openWindow) {
        // The score values and the transfers' speeds.
        globalValues->ParseGlobalsFile("res/xml/globals.xml");
        // The levels' own pictures, as the level loading dialog loads them.
        for (const wchar_t* group : {L"LEVEL02", L"LEVEL03", L"LEVEL04"})
            if (!resourceManager->LoadGroup(group))
                error += NarrowString(resourceManager->GetErrorText());
    }
};

// A player's action: a click on the item at a cell, or on a road section; then the wait until
// every worker is idle at home again (or, for a pile a producer makes, until it lies there).
struct Action {
    enum Kind { kItem, kSection, kPile } kind;
    int row = 0; // the item's cell, or the section's index
    int column = 0;
};
constexpr Action Item(int column, int row) {
    return {Action::kItem, row, column};
}
constexpr Action Section(int index) {
    return {Action::kSection, index, 0};
}
// Waits for the pile a producer puts at the cell, then clicks it.
constexpr Action Pile(int column, int row) {
    return {Action::kPile, row, column};
}

struct LevelPlay {
    int number;
    std::vector<Action> actions;
    int score;
    // The tutorial popups, in the order they opened.
    Strings tutorials;
};

class DemoEpisode : public leveltest::BoardFixture {
  protected:
    DemoEpisode() : BoardFixture({}) {}
    void SetUp() override {
        GLTestWindow::SetUp();
        auto owned = std::make_unique<EpisodeApp>(window.get());
        episodeApp = owned.get();
        app = std::move(owned);
        ASSERT_EQ(app->error, "");
    }
    void StartLevel(int number) {
        Start(number, "0" + std::to_string(number));
        Play();
    }
    Pine::UnitsManager& Units() { return *Board().GetUnitsManager(); }
    Pine::LevelManager& Clock() { return *Board().GetLevelManager(); }
    leveltest::RecordingDialogs& Dialogs() { return *episodeApp->dialogs; }
    Pine::ProfileManager& Profiles() { return *app->GetProfileManager(); }
    bool AllHome() {
        for (const auto& worker : Units().GetWorkers())
            if (worker->busy || worker->GetState() != Pine::BaseUnit::STATE_AT_HOME)
                return false;
        return true;
    }
    // Ticks until every worker is idle at home or the level is won, at most the limit; false when
    // neither happens.
    bool RunUntilHome(int limit) {
        for (int tick = 0; tick < limit; ++tick) {
            Tick();
            // The won level sends no one anywhere: a worker the last upgrade granted stays inside.
            if (AllHome() || Board().IsWon())
                return true;
        }
        return false;
    }
    std::string Describe(const Action& action) const {
        return (action.kind == Action::kSection
                    ? "section " + std::to_string(action.row)
                    : "cell " + std::to_string(action.column) + "," + std::to_string(action.row));
    }
    // One action as the player does it: true when the click took a worker and the work ended.
    bool Do(const Action& action) {
        if (action.kind == Action::kSection) {
            const SplinePoint middle = Board().GetRoad().GetSectionMiddle(action.row);
            Board().MouseDown(int(middle.x), int(middle.y), 0, 1);
        } else {
            ItemPtr item = Board().GetItemAtCell(action.row, action.column);
            for (int tick = 0; action.kind == Action::kPile && !item && tick < 3000; ++tick) {
                Tick();
                item = Board().GetItemAtCell(action.row, action.column);
            }
            if (!item) {
                ADD_FAILURE() << "no item at " << Describe(action);
                return false;
            }
            if (!item->IsAccessible()) {
                ADD_FAILURE() << item->kindCode << " out of reach at " << Describe(action);
                return false;
            }
            Board().MouseDown(item->hitCenterX, item->hitCenterY, 0, 1);
        }
        if (AllHome()) {
            ADD_FAILURE() << "no worker went to " << Describe(action);
            return false;
        }
        if (!RunUntilHome(6000)) {
            ADD_FAILURE() << "the workers are not home after " << Describe(action);
            return false;
        }
        return true;
    }
    // Every goal names something the level has: an item or the road with its tag, enough of them
    // for the count, or a stock.
    void ExpectGoalsReachable() {
        for (const auto& goal : Clock().goals) {
            SCOPED_TRACE(goal->tag);
            if (goal->tracksStock)
                continue;
            if (goal->tag == Board().GetRoad().GetTaskTag()) {
                EXPECT_EQ(goal->remaining, 1);
                continue;
            }
            int tagged = 0;
            for (const auto& item : Board().GetItems())
                tagged += item->GetTag() == goal->tag ? 1 : 0;
            EXPECT_GE(tagged, goal->remaining);
        }
    }
    // Plays the level's actions and waits for the win; false when it is not won.
    bool PlayToWin(const LevelPlay& play) {
        StartLevel(play.number);
        EXPECT_FALSE(Clock().goals.empty());
        ExpectGoalsReachable();
        for (const Action& action : play.actions)
            if (!Do(action))
                return false;
        for (int tick = 0; tick < 2000 && !Board().IsWon(); ++tick)
            Tick();
        return Board().IsWon();
    }
    std::string OpenGoals() {
        std::string open;
        for (const auto& goal : Clock().goals)
            if (!goal->done)
                open += goal->tag + "(" + std::to_string(goal->remaining) + ") ";
        return open;
    }

    EpisodeApp* episodeApp = nullptr;
};

const LevelPlay kPlays[] = {
    // The basics: wood from the trees and piles, the road, the farm, the two houses with the
    // farm's food, and the castle's upgrade.
    {2,
     {Item(8, 18), Item(13, 18), Section(1), Item(32, 18), Section(2), Item(38, 21), Section(3), Item(13, 34),
      Item(18, 18), Item(22, 18), Item(22, 34), Pile(15, 34), Item(42, 31), Item(29, 34), Item(3, 30)},
     3580,
     {"IMG_TUTORIAL_ROAD TUT_ROAD", "IMG_TUTORIAL_BUILDING TUT_FARM", "IMG_TUTORIAL_BUILDING TUT_CLICKS",
      "IMG_TUTORIAL_ROAD TUT_ROAD_DONE", "IMG_TUTORIAL_BUILDING TUT_FARM_DONE",
      "IMG_TUTORIAL_BUILDING TUT_STOCK"}},
    // The production chains: the four producers built and their piles fetched, the four upgrades,
    // and gold from the mine.
    {3,
     {Item(18, 36), Item(26, 36), Pile(18, 38), Item(34, 36), Pile(26, 38), Item(10, 36), Pile(18, 38),
      Pile(26, 38), Item(10, 19), Pile(18, 38), Item(18, 19), Pile(18, 38), Item(26, 19), Pile(26, 38),
      Pile(26, 38), Item(34, 19), Pile(34, 38), Pile(34, 38), Pile(34, 38)},
     4830,
     {}},
    // The transfers: the ladder, wood from the cliff top, the rope and the key beyond it, the
    // road to the river and the bridge, the teleport opened with the key, the road's last section
    // on the island and the meadow behind its wall.
    {4,
     {Item(10, 27), Item(6, 20), Item(3, 9), Item(21, 20), Item(22, 9), Item(10, 9), Section(1), Item(28, 31),
      Item(24, 31), Section(3), Item(57, 6)},
     4590,
     {}},
};

// The transfers' bridge, once built, carries the workers over the river: the east bank's tree,
// out of reach while the teleport stays locked, is felled by a worker who walks across.
TEST_F(DemoEpisode, TheTransfersBridgeIsWalkedOnceBuilt) {
    StartLevel(4);
    const ItemPtr bridge = Board().GetItemAtCell(31, 28);
    const ItemPtr tree = Board().GetItemAtCell(25, 53);
    ASSERT_TRUE(bridge && tree);
    EXPECT_FALSE(tree->IsAccessible());
    ASSERT_TRUE(Do(Item(28, 31)));
    EXPECT_TRUE(bridge->IsDone());
    for (int column = 28; column <= 31; ++column)
        EXPECT_TRUE(Board().IsCellKind(31, column, LevelCell::KIND_FREE)) << column;
    const Pine::LevelBoard::Path& crossing =
        Board().FindPath(false, 31, 36, 31, 24, ptr::CountedPointer<Pine::LevelItem>());
    ASSERT_FALSE(crossing.empty());
    for (const auto& [row, column] : crossing)
        if (column >= 28 && column <= 31)
            EXPECT_EQ(row, 31) << column;
    EXPECT_FALSE(Clock().IsKeyDelivered());
    EXPECT_TRUE(tree->IsAccessible());
    const int wood = Pine::Resources::GetInstance()->GetWood();
    ASSERT_TRUE(Do(Item(53, 25)));
    EXPECT_GT(Pine::Resources::GetInstance()->GetWood(), wood);
}

TEST_F(DemoEpisode, EachLevelIsWonByClicks) {
    for (const LevelPlay& play : kPlays) {
        SCOPED_TRACE("level " + std::to_string(play.number));
        TearDown();
        SetUp();
        const bool won = PlayToWin(play);
        EXPECT_TRUE(won) << "open goals: " << OpenGoals();
        EXPECT_EQ(app->fatals, Strings());
        if (!won)
            continue;
        const Pine::LevelProgress& result = Profiles().GetLastResult();
        EXPECT_EQ(result.state, Pine::LevelProgress::kWonExpert);
        EXPECT_EQ(result.score, play.score);
        EXPECT_EQ(Profiles().GetLevelTable().levels[play.number].score, play.score);
        EXPECT_EQ(Dialogs().timeOuts, 0);
        EXPECT_EQ(Dialogs().tutorials, play.tutorials);
    }
}

} // namespace
