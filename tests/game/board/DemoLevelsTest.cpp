#include "game/workers/BaseUnit.h"
#include "game/managers/LevelManager.h"
#include "game/workers/UnitsManager.h"
#include "game/workers/UserUnit.h"
#include "game/items/ItemCast.h"
#include "game/level/KindCodes.h"
#include "game/buildings/Building.h"
#include "tests/game/board/RecordingDialogs.h"

#include <algorithm>

// The later demo levels played as a player plays them: loaded by the real loader onto the game
// screen's board, on the engine's clock at 10 ms a tick with the seeded random source, and won
// only by clicks on the board (items, road sections and the animals that come) in an order a
// player would choose. Each level's goals must all be reachable and its score come out the same
// on every run.

namespace {

using Strings = std::vector<std::string>;

class DemoLevelsApp : public leveltest::RecordingApp {
  public:
    explicit DemoLevelsApp(KWindow* openWindow) : leveltest::RecordingApp(openWindow) {
        // The score values.
        globalValues->ParseGlobalsFile("res/xml/globals.xml");
    }
};

class DemoLevels : public leveltest::BoardFixture {
  public:
    using leveltest::BoardFixture::Board;
    using leveltest::BoardFixture::ItemPtr;
    using leveltest::BoardFixture::Tagged;

    DemoLevels() : leveltest::BoardFixture({}) {}

    void SetUp() override {
        GLTestWindow::SetUp();
        auto owned = std::make_unique<DemoLevelsApp>(window.get());
        episodeApp = owned.get();
        app = std::move(owned);
        ASSERT_EQ(app->error, "");
    }

    // The level as the level loading screen leaves it, started by the player, in the mode given.
    void StartLevel(int index, bool relax = false) {
        app->GetProfileManager()->SetMode(relax ? 0 : 1);
        StartLoaded(index);
        events.entries.clear();
    }

    Pine::UnitsManager& Units() { return *Board().GetUnitsManager(); }
    Pine::LevelManager& Clock() { return *Board().GetLevelManager(); }
    Pine::Resources& Stock() { return *Pine::Resources::GetInstance(); }

    ItemPtr At(int column, int row) {
        for (const auto& item : Board().GetItems())
            if (item->cellColumn == column && item->cellRow == row)
                return item;
        ADD_FAILURE() << "nothing at " << column << ";" << row;
        return {};
    }
    ItemPtr Animal() {
        for (const auto& item : Board().GetItems())
            if (item->IsKind(Pine::KindCode::kAnimal))
                return item;
        return {};
    }
    bool AllHome() {
        for (const auto& worker : Units().GetWorkers())
            if (worker->busy || worker->GetState() != Pine::BaseUnit::STATE_AT_HOME)
                return false;
        return true;
    }
    // One tick of play: an animal on the board is clicked away first, as a player must before
    // anything else can be clicked.
    void PlayTick() {
        if (Board().IsAnimalOnMap() && ++animalWait % 20 == 0)
            if (ItemPtr animal = Animal()) {
                Board().MouseDown(animal->hitCenterX, animal->hitCenterY, 0, 1);
                ++kicks;
            }
        Tick();
    }
    // Plays until the condition holds; false after the limit.
    template <typename Condition> bool PlayUntil(Condition condition, int limit = 6000) {
        for (int tick = 0; tick < limit; ++tick) {
            if (condition())
                return true;
            PlayTick();
        }
        return condition();
    }
    // Waits until the item can be clicked, clicks it, and waits for the workers to be home again.
    void Click(const ItemPtr& item, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(item);
        ASSERT_TRUE(PlayUntil([&] {
            return !Board().IsAnimalOnMap() && Board().IsItemClickable(item.get());
        })) << what
            << " never became clickable: accessible " << item->IsAccessible() << " checked "
            << item->IsChecked() << " busy " << item->IsBusy() << " stock " << Stock().GetFood() << "/"
            << Stock().GetWood() << "/" << Stock().GetStones() << "/" << Stock().GetGold() << " tip "
            << NarrowString(item->GetTooltip(true).text);
        const int busyBefore = CountBusy();
        int x = 0, y = 0;
        ASSERT_TRUE(VisiblePoint(item, x, y)) << what << " is covered by other items";
        Board().MouseDown(x, y, 0, 1);
        ASSERT_GT(CountBusy(), busyBefore) << what << ": no worker went";
        ASSERT_TRUE(PlayUntil([&] { return AllHome() || Board().IsWon(); }))
            << what << ": the workers never came home: " << WorkerStates();
        clicks.push_back(what);
    }
    void Click(const std::string& tag) { Click(Tagged(tag), tag); }
    // A point where the item is the topmost one the board finds, as a player clicks the part of
    // an item that shows: its hit centre when nothing lies over it.
    bool VisiblePoint(const ItemPtr& item, int& x, int& y) {
        const int reachX = std::max(item->hitHalfWidth, 8), reachY = std::max(item->hitHalfHeight, 8);
        for (int radius = 0; radius <= std::max(reachX, reachY); radius += 2)
            for (int dy = -radius; dy <= radius; dy += 2)
                for (int dx = -radius; dx <= radius; dx += 2) {
                    if (std::max(std::abs(dx), std::abs(dy)) != radius)
                        continue;
                    x = item->hitCenterX + dx;
                    y = item->hitCenterY + dy;
                    if (TopmostAt(x, y).get() == item.get())
                        return true;
                }
        return false;
    }
    ItemPtr TopmostAt(int x, int y) {
        const auto& items = Board().GetItems();
        for (auto entry = items.rbegin(); entry != items.rend(); ++entry)
            if ((*entry)->IsVisible() && (*entry)->HitTest(x, y))
                return *entry;
        return {};
    }
    void Click(int column, int row) {
        Click(At(column, row), std::to_string(column) + ";" + std::to_string(row));
    }
    // Every road section in turn.
    void BuildRoad() {
        while (Board().GetRoad().FirstBuildableIndex() >= 0 && !HasFatalFailure())
            ClickRoad();
    }
    // The next road section, once it can be built.
    void ClickRoad() {
        Pine::Road& road = Board().GetRoad();
        const int index = road.FirstBuildableIndex();
        ASSERT_GE(index, 0);
        ASSERT_TRUE(PlayUntil([&] { return !Board().IsAnimalOnMap() && Units().CanSendWorker(); }));
        const SplinePoint middle = road.GetSectionMiddle(index);
        Board().MouseDown(int(middle.x), int(middle.y), 0, 1);
        ASSERT_TRUE(road.GetSection(index)->busy)
            << "road section " << index << " at " << middle.x << "," << middle.y << " works at "
            << road.GetSection(index)->workColumn << ";" << road.GetSection(index)->workRow << " on "
            << (TopmostAt(int(middle.x), int(middle.y)) ? TopmostAt(int(middle.x), int(middle.y))->kindCode
                                                        : "-");
        ASSERT_TRUE(PlayUntil([&] { return AllHome(); }));
        clicks.push_back("road " + std::to_string(index));
    }
    // Clicks what a player gathers from (piles, bushes, bonuses) as it comes, until the condition
    // holds.
    template <typename Condition> void GatherUntil(Condition condition, const std::string& what) {
        for (int round = 0; round < 20 && !condition(); ++round) {
            ItemPtr next;
            ASSERT_TRUE(PlayUntil(
                [&] {
                    if (condition())
                        return true;
                    for (const auto& item : Board().GetItems())
                        if ((item->IsKind(Pine::KindCode::kResource) ||
                             item->IsKind(Pine::KindCode::kBonus) || item->IsSubtype("bush")) &&
                            item->IsVisible() && !Board().IsAnimalOnMap() &&
                            Board().IsItemClickable(item.get())) {
                            next = item;
                            return true;
                        }
                    return false;
                },
                3000))
                << what << ": nothing to gather";
            if (next)
                Click(next, what + " from " + std::to_string(next->cellColumn) + ";" +
                                std::to_string(next->cellRow));
        }
        ASSERT_TRUE(condition()) << what;
    }
    bool GoalDone(const std::string& tag) {
        for (const auto& goal : Clock().goals)
            if (goal->tag == tag && !goal->done)
                return false;
        return true;
    }
    bool StockGoalMet(const std::string& tag) {
        for (const auto& goal : Clock().goals)
            if (goal->tag == tag) {
                goal->UpdateFromStock();
                if (goal->remaining > 0)
                    return false;
            }
        return true;
    }
    std::string WorkerStates() {
        std::string text;
        for (const auto& worker : Units().GetWorkers())
            text += "[state " + std::to_string(worker->GetState()) + (worker->busy ? " busy" : "") + " at " +
                    std::to_string(worker->cellColumn) + ";" + std::to_string(worker->cellRow) + "] ";
        return text;
    }
    int CountBusy() {
        int busy = 0;
        for (const auto& worker : Units().GetWorkers())
            busy += worker->busy ? 1 : 0;
        return busy;
    }
    // The goals still open, by tag.
    Strings OpenGoals() {
        Strings open;
        for (const auto& goal : Clock().goals)
            if (!goal->done)
                open.push_back(goal->tag);
        return open;
    }
    // Plays on until the level is won; the level's result as the profile keeps it.
    Pine::LevelProgress PlayToWin() {
        const bool won = PlayUntil([&] { return Board().IsWon(); }, 3000);
        EXPECT_TRUE(won) << "goals open: " << ::testing::PrintToString(OpenGoals());
        EXPECT_EQ(episodeApp->dialogs->timeOuts, 0);
        // These levels teach nothing more: no tutorial popup stops the play.
        EXPECT_EQ(episodeApp->dialogs->tutorials, Strings());
        return app->GetProfileManager()->GetLastResult();
    }
    // The level's result must be its action points plus, in the normal mode, ten for each
    // resource left and each second left.
    void ExpectResult(const Pine::LevelProgress& result, bool relax) {
        const int left = Stock().GetFood() + Stock().GetWood() + Stock().GetGold() + Stock().GetStones();
        const int bonus = relax ? 0 : 10 * (left + Clock().remainingTime / 1000);
        EXPECT_EQ(result.score, Stock().score + bonus);
        EXPECT_EQ(result.resources, left);
    }

    DemoLevelsApp* episodeApp = nullptr;
    int animalWait = 0;
    int kicks = 0;
    Strings clicks;
};

// The delta: the three stations carry the workers to their islands; the idol's offering drains
// the water from the north island's corner and its gold; the sea star lies on the submarine's
// island.
void PlayDelta(DemoLevels& test) {
    EXPECT_TRUE(test.Board().IsCellFogged(5, 56));
    // The islands are out of reach until their stations stand.
    EXPECT_FALSE(test.Tagged("t_star")->IsAccessible());
    test.BuildRoad();
    test.Click("t_tree");
    test.Click(22, 14); // the boat station
    test.Click(22, 29); // the balloon station
    test.Click(22, 40); // the submarine station
    test.Click("t_drift");
    test.Click("t_idol");
    EXPECT_TRUE(test.PlayUntil([&] { return !test.Board().IsCellFogged(5, 56); }, 500));
    test.Click("t_gold_deep");
    test.Click("t_gold_isle");
    test.Click("t_star");
}

// The grove: the bonuses and the bush by the village, the first treasure, the barbarian paid off
// at the pass, the idol's offering that lifts the fog from the grove's corner, the two treasures
// beyond; then food gathered from the bush, the supplies and the bonuses until there is enough.
void PlayGrove(DemoLevels& test) {
    EXPECT_TRUE(test.Board().IsCellFogged(7, 56));
    EXPECT_FALSE(test.At(49, 29)->IsAccessible());
    test.BuildRoad();
    test.Click("b_clock");
    test.Click("b_res");
    test.Click("t_bush");
    test.Click(17, 8); // the quest stone by the village
    test.Click("t_barb");
    test.Click("t_idol");
    EXPECT_TRUE(test.PlayUntil([&] { return !test.Board().IsCellFogged(7, 56); }, 500));
    test.Click(49, 29); // the fire flower
    test.Click(56, 7);  // the edelweiss
    test.Click("t_tree");
    test.GatherUntil([&] { return test.StockGoalMet("resource_food"); }, "food");
}

// The burning hills: the road, the new farm and the old one mended, both workshops improved, the
// idol's offering that puts the fire out, and the burnt land cleared; each farm that breaks in a
// quake is mended again as soon as it lies broken.
void PlayHills(DemoLevels& test) {
    EXPECT_TRUE(test.Board().IsCellFogged(14, 48));
    test.BuildRoad();
    test.Click("t_farm");
    test.Click("t_ruin");
    test.Click("b_action");
    test.Click(22, 29); // the blacksmith
    test.Click(30, 29); // the workshop
    test.Click("t_idol");
    EXPECT_TRUE(test.PlayUntil([&] { return !test.Board().IsCellFogged(14, 48); }, 500));
    // Both farms break once in a quake, the new one first; each is mended as soon as it lies
    // broken.
    for (int farm = 0; farm < 2; ++farm) {
        DemoLevels::ItemPtr broken;
        ASSERT_TRUE(test.PlayUntil(
            [&] {
                for (const auto& item : test.Board().GetItems())
                    if (const Pine::Building* building = ItemCast<const Pine::Building>(item);
                        building && item->IsSubtype("farm") && building->IsBroken() &&
                        test.Board().IsItemClickable(item.get())) {
                        broken = item;
                        return true;
                    }
                return false;
            },
            4000))
            << "farm " << farm << " never broke";
        test.Click(broken, "mend the farm at " + std::to_string(broken->cellColumn));
    }
    test.Click(48, 14); // the crack
    test.Click(53, 23); // the sand
    test.Click(48, 32); // the ice
    test.Click(56, 35); // the boulders
}

// The stronghold: the road and the road bonus, the castle and the fortress improved, the two
// houses that complete the township, the store improved, the fallen trees cleared; up the cliff
// by the ladder and the rope for the wood, the stones and the key; the teleport opened with the
// key, the bridge built, the gold by the river, the watchtower path to the cave, the swamp.
void PlayStronghold(DemoLevels& test) {
    test.BuildRoad();
    test.Click("b_road");
    test.Click("t_castle");
    test.Click("t_fort");
    test.Click(9, 34);
    test.Click(14, 34);
    test.Click("t_store");
    test.Click("t_obst");
    test.Click("t_ladder");
    test.Click("t_rope");
    test.Click("t_tree");
    test.Click("t_wood");
    test.Click("t_res");
    test.Click("key");
    test.Click("tp_a");
    test.Click("t_bridge");
    test.Click("t_gold");
    test.Click("t_cave");
    test.Click("t_swamp");
}

struct LevelCase {
    const char* name;
    int level;
    bool relax;
    void (*play)(DemoLevels&);
    Strings goals;    // the level's goals by tag, as the level starts
    int actionPoints; // what the player's actions scored
    int score;        // the level's result
};

void PrintTo(const LevelCase& c, std::ostream* os) {
    *os << c.name;
}

class DemoLevelPlay : public DemoLevels, public ::testing::WithParamInterface<LevelCase> {};

// Each level from its start to its win by the player's clicks, in both modes: the relax mode has
// no clock and no time bonus.
TEST_P(DemoLevelPlay, IsWonByClicks) {
    const LevelCase& c = GetParam();
    StartLevel(c.level, c.relax);
    EXPECT_EQ(OpenGoals(), c.goals);
    c.play(*this);
    if (HasFatalFailure())
        return;
    const Pine::LevelProgress result = PlayToWin();
    ExpectResult(result, c.relax);
    EXPECT_EQ(Stock().score, c.actionPoints);
    EXPECT_EQ(result.score, c.score);
    EXPECT_EQ(result.state, Pine::LevelProgress::kWonExpert);
}

const LevelCase kLevels[] = {
    {"delta", 5, false, PlayDelta, {"t_station", "t_star", "resource_gold"}, 1010, 3050},
    {"delta_relax", 5, true, PlayDelta, {"t_station", "t_star", "resource_gold"}, 1010, 1010},
    {"grove", 6, false, PlayGrove, {"t_barb", "t_art", "resource_food"}, 1250, 3210},
    {"grove_relax", 6, true, PlayGrove, {"t_barb", "t_art", "resource_food"}, 1250, 1250},
    {"hills", 7, false, PlayHills, {"t_farm", "t_up", "t_obst"}, 1170, 2990},
    {"hills_relax", 7, true, PlayHills, {"t_farm", "t_up", "t_obst"}, 1170, 1170},
    {"stronghold",
     8,
     false,
     PlayStronghold,
     {"t_fort", "t_castle", "township", "t_bridge", "t_reach", "resource_gold"},
     1370,
     4360},
    {"stronghold_relax",
     8,
     true,
     PlayStronghold,
     {"t_fort", "t_castle", "township", "t_bridge", "t_reach", "resource_gold"},
     1370,
     1370},
};

INSTANTIATE_TEST_SUITE_P(Episode, DemoLevelPlay, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
