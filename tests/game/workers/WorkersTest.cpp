#include "game/workers/BaseUnit.h"
#include "game/board/ItemEvent.h"
#include "game/managers/InteractionManager.h"
#include "game/workers/UnitsManager.h"
#include "game/workers/UserUnit.h"
#include "game/items/ItemCast.h"
#include "game/buildings/Building.h"
#include "tests/game/board/LevelTestSupport.h"

// Workers on a small level loaded by the real loader onto the real board of the game screen,
// with the engine's clock moved 10 ms a tick: clicks on the road and on items, the walk, the
// work, the way home and the refusals.

namespace {

using leveltest::BoardFixture;
using Strings = std::vector<std::string>;
using WorkerPtr = ptr::CountedPointer<Pine::UserUnit>;

class Workers : public BoardFixture {
  public:
    explicit Workers(int levelNumber = 32)
        : BoardFixture({"level" + std::to_string(levelNumber)}), number(levelNumber) {}
    using BoardFixture::Board;
    using BoardFixture::Tagged;
    using BoardFixture::Take;
    using BoardFixture::Tick;

    void StartLevel() {
        Start(number, std::to_string(number));
        Play();
        events.entries.clear();
    }
    Pine::UnitsManager& Units() { return *Board().GetUnitsManager(); }
    Pine::UserUnit& Worker() { return *Units().GetWorkers().front(); }
    Pine::Resources& Stock() { return *Pine::Resources::GetInstance(); }
    Pine::RoadSection& Section(int index) { return *Board().GetRoad().GetSection(index); }
    // A click at the middle of a road section.
    void ClickSection(int index) {
        const SplinePoint middle = Board().GetRoad().GetSectionMiddle(index);
        Board().MouseDown(int(middle.x), int(middle.y), 0, 1);
    }
    void ClickItem(const ItemPtr& item) { Board().MouseDown(item->hitCenterX, item->hitCenterY, 0, 1); }
    int ActiveCrosses() {
        const Pine::MultiEffects<Pine::CrossEffect>& crosses =
            dynamic_cast<const Pine::CrossEffects&>(
                static_cast<const Pine::LevelBoard&>(Board()).GetCrossEffects())
                .effects;
        int active = 0;
        for (size_t i = 0; i < crosses.GetCount(); ++i)
            active += crosses.GetEffect(i)->active ? 1 : 0;
        return active;
    }
    // Ticks until the worker is idle at home again, at most the limit; the ticks it took.
    int RunUntilHome(int limit) {
        for (int tick = 1; tick <= limit; ++tick) {
            Tick();
            if (!Worker().busy && Worker().GetState() == Pine::BaseUnit::STATE_AT_HOME)
                return tick;
        }
        return -1;
    }
    // Ticks until the worker is in the state, at most the limit; the ticks it took.
    int RunUntilState(int state, int limit) {
        for (int tick = 1; tick <= limit; ++tick) {
            Tick();
            if (Worker().GetState() == state)
                return tick;
        }
        return -1;
    }

    int number;
};

// The whole road of one click: the worker is sent, walks, builds for the level's time, the
// section is built, and the worker walks home and is idle again; the wood is paid once.
TEST_F(Workers, AClickOnTheNextSectionBuildsItAndTheWorkerComesHome) {
    StartLevel();
    ASSERT_EQ(Units().GetWorkerCount(), 1);
    ASSERT_EQ(Stock().GetWood(), 20);
    int doorRow = 0, doorColumn = 0;
    Units().GetStartCell(doorRow, doorColumn);
    EXPECT_EQ(doorRow, 10);
    EXPECT_EQ(doorColumn, 1);
    ASSERT_EQ(Section(1).state, Pine::RoadSection::STATE_BUILDABLE);

    ClickSection(1);
    EXPECT_EQ(Stock().GetWood(), 15);
    EXPECT_TRUE(Worker().busy);
    EXPECT_TRUE(Section(1).busy);
    EXPECT_EQ(Units().CountIdleWorkers(), 0);
    EXPECT_FALSE(Units().CanSendWorker());

    const int walk = RunUntilState(Pine::BaseUnit::STATE_BUILD_ROAD, 2000);
    ASSERT_GT(walk, 0);
    // The worker stops on the cell before the section's work cell.
    EXPECT_NE(std::make_pair(Worker().cellRow, Worker().cellColumn),
              std::make_pair(Section(1).workRow, Section(1).workColumn));
    EXPECT_LE(std::abs(Worker().cellRow - Section(1).workRow), 1);
    EXPECT_LE(std::abs(Worker().cellColumn - Section(1).workColumn), 1);
    EXPECT_TRUE(Section(1).workStarted);

    // 2000 ms of work, then the section is built.
    Ticks(195);
    EXPECT_EQ(Worker().GetState(), Pine::BaseUnit::STATE_BUILD_ROAD);
    EXPECT_EQ(Section(1).state, Pine::RoadSection::STATE_BUILDABLE);
    const int work = RunUntilState(Pine::BaseUnit::STATE_WALK_HOME, 20);
    ASSERT_GT(work, 0);
    EXPECT_LE(work, 8);
    EXPECT_EQ(Section(1).state, Pine::RoadSection::STATE_BUILT);
    // The road worker is let go when the completion is dispatched.
    Tick();
    EXPECT_FALSE(Units().GetRoadWorker());

    ASSERT_GT(RunUntilHome(2000), 0);
    EXPECT_EQ(std::make_pair(Worker().cellRow, Worker().cellColumn), std::make_pair(doorRow, doorColumn));
    EXPECT_EQ(Units().CountIdleWorkers(), 1);
    EXPECT_TRUE(Units().CanSendWorker());
    Tick();
    EXPECT_EQ(Take({54, 51, 52, 5}), (Strings{"54", "51", "52", "5"}));
    EXPECT_EQ(Stock().GetWood(), 15);
}

// What a refused road click leaves: a cross, no worker sent, nothing paid.
TEST_F(Workers, RoadClicksAreRefusedWithoutPayingOrSending) {
    struct Case {
        const char* name;
        void (*prepare)(Workers& test);
        int section;
        Strings events;
        int wood;
    } cases[] = {
        {"during the work",
         [](Workers& test) {
             test.ClickSection(1);
             ASSERT_GT(test.RunUntilState(Pine::BaseUnit::STATE_BUILD_ROAD, 2000), 0);
             test.Take({});
         },
         2,
         {},
         15},
        {"the same section again",
         [](Workers& test) {
             test.ClickSection(1);
             test.Tick();
             test.Take({});
         },
         1,
         {},
         15},
        {"too little wood", [](Workers& test) { test.Stock().SetWood(4); }, 1, {}, 4},
        {"unreachable",
         [](Workers& test) {
             for (int row = 0; row < test.Board().GetRowCount(); ++row)
                 test.Board().CellAt(row, 6)->kind = LevelCell::KIND_BLOCKED;
         },
         1,
         {"50"},
         20},
        {"no idle worker",
         [](Workers& test) {
             test.ClickItem(test.Tagged("t_tree"));
             ASSERT_TRUE(test.Worker().busy);
             test.Tick();
             test.Take({});
         },
         1,
         {},
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartLevel();
        c.prepare(*this);
        const bool workerWasBusy = Worker().busy;
        const int crosses = ActiveCrosses();
        ClickSection(c.section);
        EXPECT_EQ(ActiveCrosses(), crosses + 1);
        Tick();
        EXPECT_EQ(Take({50, 54, 64}), c.events);
        EXPECT_EQ(Stock().GetWood(), c.wood);
        EXPECT_EQ(Worker().busy, workerWasBusy);
        if (!workerWasBusy)
            EXPECT_FALSE(Section(c.section).busy);
    }
}

// Straight steps take 16 pixels and diagonal ones 22.56 at the board's speed (32 / 100 pixels a
// millisecond here); the facing follows the step, and the overshoot of a step is dropped.
TEST_F(Workers, WalkingStepsInEightDirections) {
    StartLevel();
    struct Case {
        int rowStep;
        int columnStep;
        int direction;
        int ticks;
    } cases[] = {
        {1, 0, 0, 6},  {1, 1, 1, 8},   {0, 1, 2, 6},  {-1, 1, 3, 8},
        {-1, 0, 4, 6}, {-1, -1, 5, 8}, {0, -1, 6, 6}, {1, -1, 7, 8},
    };
    EXPECT_EQ(Pine::BaseUnit::GetDirection(4, 4, 4, 4), 0);
    const int row = 5;
    const int column = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        EXPECT_EQ(Pine::BaseUnit::GetDirection(row, column, row + c.rowStep, column + c.columnStep),
                  c.direction);
        Pine::UserUnit& worker = Worker();
        worker.busy = false;
        worker.SetCell(column, row);
        worker.actionTimeMs = 1000;
        ASSERT_TRUE(worker.GoTo(ItemPtr(), {{row, column}, {row + c.rowStep, column + c.columnStep}}));
        EXPECT_EQ(worker.facing, c.direction);
        EXPECT_FLOAT_EQ(worker.stepLength, c.direction % 2 ? 22.56f : 16.0f);
        int ticks = 0;
        while (worker.cellRow == row && worker.cellColumn == column && ticks < 20) {
            worker.Update(10);
            ++ticks;
        }
        // 3.2 pixels a tick: five ticks make a straight step up to the float's last bit.
        EXPECT_LE(ticks, c.ticks);
        EXPECT_GE(ticks, c.ticks - (c.direction % 2 ? 0 : 1));
        EXPECT_EQ(worker.x, (column + c.columnStep) * 16);
        EXPECT_EQ(worker.y, (row + c.rowStep) * 16);
        // The walk is over: the road work of a worker without a target starts there.
        worker.Update(10);
        EXPECT_EQ(worker.GetState(), Pine::BaseUnit::STATE_BUILD_ROAD);
        worker.SetState(Pine::BaseUnit::STATE_AT_HOME, -1);
    }
    // A path that never leaves the worker's cell starts nothing.
    Pine::UserUnit& worker = Worker();
    worker.busy = false;
    EXPECT_FALSE(worker.GoTo(ItemPtr(), {{worker.cellRow, worker.cellColumn}}));
    EXPECT_FALSE(worker.GoTo(ItemPtr(), {}));
    EXPECT_FALSE(worker.busy);
}

// Frames run on 10 ms ticks from the state's picture; the road section's progress follows the
// state's sound frame, and only while more than 100 ms of the state remain.
TEST_F(Workers, AnimationFramesFollowTheClockAndTheSoundFrames) {
    StartLevel();
    Pine::UserUnit& worker = Worker();
    Pine::PineImage* picture = worker.stateImages[Pine::BaseUnit::STATE_BUILD_ROAD];
    ASSERT_TRUE(picture);
    Pine::AnimInfo anim;
    anim.type = Pine::ANIM_LOOP;
    anim.frameDelay = 5;
    anim.totalDuration = 5 * picture->GetNumCols();
    picture->SetAnimInfo(anim);
    ASSERT_EQ(picture->GetNumCols(), 8);

    ClickSection(1);
    ASSERT_GT(RunUntilState(Pine::BaseUnit::STATE_BUILD_ROAD, 2000), 0);
    struct Step {
        int ticks;
        int frame;
        bool progressed;
    } steps[] = {
        {1, 0, false}, {20, 4, false}, {8, 5, false}, {1, 6, true}, {5, 7, false}, {5, 0, false},
    };
    float progress = Section(1).progress;
    for (const Step& step : steps) {
        Ticks(step.ticks);
        EXPECT_EQ(worker.currentFrame, step.frame) << step.ticks;
        EXPECT_EQ(Section(1).progress != progress, step.progressed) << step.frame;
        progress = Section(1).progress;
    }
    EXPECT_GT(progress, 0.0f);
    EXPECT_LT(progress, 1.0f);
}

// A click on an item sends the worker, who works in the state of the item's kind for the kind's
// time, and brings home what the item yields.
TEST_F(Workers, WorkOnItemsByKind) {
    struct Case {
        const char* tag;
        int state;
        int durationMs;
        Strings events;
        int food;
        int wood;
        int stones;
        bool removed;
    } cases[] = {
        // The standing storehouse adds one to every delivery.
        // A tree falls 700 ms after the last stroke: the worker chops its work time less that.
        {"t_tree", Pine::BaseUnit::STATE_CHOP, 1300, {"64", "18:t_tree", "2", "5"}, 10, 26, 0, false},
        {"t_pile",
         Pine::BaseUnit::STATE_TAKE_RESOURCE,
         100,
         {"64", "18:t_pile", "20", "2", "5"},
         10,
         31,
         0,
         true},
        // Stones cost food and yield stones; hacked, they fade and leave the board.
        {"t_stones",
         Pine::BaseUnit::STATE_HACK,
         3000,
         {"64", "18:t_stones", "23", "24", "2", "5"},
         8,
         20,
         6,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TearDown();
        SetUp();
        StartLevel();
        ItemPtr item = Tagged(c.tag);
        ASSERT_TRUE(item->IsAccessible());
        ClickItem(item);
        ASSERT_TRUE(Worker().busy);
        EXPECT_FALSE(item->IsChecked());
        ASSERT_GT(RunUntilState(c.state, 3000), 0);
        int ticks = 0;
        while (Worker().GetState() == c.state && ticks < 1000) {
            Tick();
            ++ticks;
        }
        EXPECT_GE(ticks * 10, c.durationMs);
        EXPECT_LE(ticks * 10, c.durationMs + 30);
        ASSERT_GT(RunUntilHome(3000), 0);
        Tick();
        EXPECT_EQ(Take({2, 5, 18, 20, 23, 24, 64}), c.events);
        EXPECT_EQ(Stock().GetFood(), c.food);
        EXPECT_EQ(Stock().GetWood(), c.wood);
        EXPECT_EQ(Stock().GetStones(), c.stones);
        EXPECT_EQ(bool(Board().FindItem(item.get())), !c.removed);
    }
}

// The worker's pictures animate: every state that draws the row of its facing has a row for each
// of the eight directions, and a picture is wide enough for the frames its sounds play at.
TEST_F(Workers, WorkerPicturesAnimateInEveryDirection) {
    StartLevel();
    Pine::UserUnit& worker = Worker();
    // Frames the sounds of the state are bound to, by the manager or by the action.
    struct Case {
        int state;
        int lastSoundFrame;
    } cases[] = {
        {Pine::BaseUnit::STATE_WALK, -1},
        {Pine::BaseUnit::STATE_WALK_CARRYING, -1},
        {Pine::BaseUnit::STATE_BUILD, 4},
        {Pine::BaseUnit::STATE_BUILD_ROAD, 6},
        {Pine::BaseUnit::STATE_CHOP, 14},
        {Pine::BaseUnit::STATE_BUILD_BRIDGE, 4},
        {Pine::BaseUnit::STATE_GATHER_GENERATOR, 9},
        {Pine::BaseUnit::STATE_GATHER_FLOWER, 9},
        {Pine::BaseUnit::STATE_GATHER_FLOATING, 9},
        {Pine::BaseUnit::STATE_DIG, 5},
        {Pine::BaseUnit::STATE_HACK, 16},
        {Pine::BaseUnit::STATE_WALK_HOME, -1},
        {Pine::BaseUnit::STATE_WALK_HOME_CARRYING, -1},
        {Pine::BaseUnit::STATE_BOAT, -1},
        {Pine::BaseUnit::STATE_ROPE, -1},
        {Pine::BaseUnit::STATE_THROW_ROPE, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Pine::PineImage* picture = worker.stateImages[c.state];
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->GetAnimInfo().type, Pine::ANIM_LOOP);
        EXPECT_GE(picture->GetNumRows(), 8);
        EXPECT_GT(picture->GetNumCols(), c.lastSoundFrame);
    }
}

// A walk shows the frames of the running picture one after the other on the clock; the walk
// itself is silent: the worker is heard leaving and coming in, and at the work in between.
TEST_F(Workers, AWalkRunsItsFramesAndIsHeardOnlyLeavingAndComingIn) {
    app->watchedSounds = {"SND_WORKER_OUT", "SND_WORKER_IN", "SND_BUILD_ROAD_WOOD", "SND_BUILD_ROAD_STONE"};
    StartLevel();
    Pine::UserUnit& worker = Worker();
    ClickSection(1);
    ASSERT_EQ(app->sounds, Strings{"SND_WORKER_OUT"});
    app->sounds.clear();
    std::vector<int> frames;
    for (int tick = 0; worker.GetState() == Pine::BaseUnit::STATE_WALK && tick < 2000; ++tick) {
        Tick();
        if (frames.empty() || frames.back() != worker.currentFrame)
            frames.push_back(worker.currentFrame);
    }
    EXPECT_EQ(app->sounds, Strings());
    ASSERT_GE(frames.size(), 4u);
    const int perRow = worker.stateImages[Pine::BaseUnit::STATE_WALK]->GetNumCols();
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], (frames[i - 1] + 1) % perRow) << i;

    ASSERT_GT(RunUntilState(Pine::BaseUnit::STATE_WALK_HOME, 400), 0);
    const size_t atWork = app->sounds.size();
    EXPECT_GE(atWork, 2u);
    // Beyond the tenth level the road is of stone.
    EXPECT_EQ(app->sounds, Strings(atWork, "SND_BUILD_ROAD_STONE"));
    for (int tick = 0; worker.GetState() == Pine::BaseUnit::STATE_WALK_HOME && tick < 2000; ++tick)
        Tick();
    EXPECT_EQ(app->sounds.size(), atWork);
    ASSERT_GT(RunUntilHome(2000), 0);
    EXPECT_EQ(app->sounds.back(), "SND_WORKER_IN");
    EXPECT_EQ(app->sounds.size(), atWork + 1);
}

// With the game's own cursors the cursor shows busy while no worker is left to send.
TEST_F(Workers, TheCursorShowsBusyWhileNoWorkerIsIdle) {
    struct Case {
        bool customCursors;
        const char* whileOut;
        const char* back;
    } cases[] = {
        {true, "IMAGE_CURSOR_BUSY", "IMAGE_CURSOR"},
        // The system's cursor: the game's pictures are left as they were.
        {false, "IMAGE_CURSOR", "IMAGE_CURSOR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.customCursors);
        TearDown();
        SetUp();
        StartLevel();
        SetCustomCursor(true);
        SetCustomCursor(c.customCursors);
        ClickSection(1);
        Tick();
        EXPECT_EQ(app->CursorImage(0), GetImageByName(c.whileOut, true));
        EXPECT_EQ(app->CursorImage(12), GetImageByName(c.whileOut, true));
        ASSERT_GT(RunUntilHome(4000), 0);
        Tick();
        EXPECT_EQ(app->CursorImage(0), GetImageByName(c.back, true));
    }
}

// Records the items that the bus's item events carry, by event id.
class ItemEventLog : public Pine::EventListener {
  public:
    void OnEvent(Pine::Event& event) override {
        if (auto* itemEvent = dynamic_cast<Pine::ItemEvent*>(&event))
            items.emplace_back(event.id, itemEvent->item);
    }
    std::vector<std::pair<int, ptr::CountedPointer<Pine::LevelItem>>> items;
};

class ObstacleScores : public Workers {
  public:
    ObstacleScores() : Workers(45) {}

  protected:
    // Outlives every bus the test makes.
    ItemEventLog itemEvents;
};

// Every kind of obstacle scores its own points from the score table when a worker clears it,
// whether it stays on the board (stones, ice), is removed at once (swamp, crack, sands) or at
// the end of its fade; a heap of resource stones has no points of its own. The score values are
// set apart so that each line shows which value was added.
TEST_F(ObstacleScores, EachKindScoresItsOwnPoints) {
    const struct Case {
        const char* tag;
        int score;
    } cases[] = {{"stones", 1}, {"ice", 2}, {"wood", 4}, {"res_stones", 0},
                 {"swamp", 8},  {"crack", 16}, {"sands", 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TearDown();
        SetUp();
        testsupport::writeFile("res/xml/score_globals.xml",
                               "<globals><Integer id=\"S_obstacle_stones\" value=\"1\"/>"
                               "<Integer id=\"S_obstacle_ice\" value=\"2\"/>"
                               "<Integer id=\"S_obstacle_wood\" value=\"4\"/>"
                               "<Integer id=\"S_obstacle_swamp\" value=\"8\"/>"
                               "<Integer id=\"S_obstacle_crack\" value=\"16\"/>"
                               "<Integer id=\"S_obstacle_sands\" value=\"32\"/></globals>");
        app->GetGlobalValues()->ParseGlobalsFile("res/xml/score_globals.xml");
        StartLevel();
        ItemPtr obstacle = Tagged(c.tag);
        ASSERT_TRUE(obstacle->IsAccessible());
        ClickItem(obstacle);
        ASSERT_TRUE(Worker().busy);
        ASSERT_GT(RunUntilHome(6000), 0);
        Tick();
        EXPECT_EQ(Stock().score, c.score);
    }
}

// The events of a cleared obstacle and of a delivered artefact carry the item, for listeners that
// look at it after it has left the board.
TEST_F(ObstacleScores, TheEventsOfClearedObstaclesAndDeliveredArtefactsCarryTheItem) {
    const struct Case {
        const char* tag;
        int event;
    } cases[] = {{"stones", 24}, {"swamp", 39}, {"art", 35}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TearDown();
        SetUp();
        StartLevel();
        itemEvents.items.clear();
        Pine::EventsManager::GetInstance()->AddListener(&itemEvents);
        ItemPtr item = Tagged(c.tag);
        ClickItem(item);
        ASSERT_GT(RunUntilHome(6000), 0);
        Tick();
        ASSERT_EQ(itemEvents.items.size(), 1u);
        EXPECT_EQ(itemEvents.items[0].first, c.event);
        EXPECT_EQ(itemEvents.items[0].second.get(), item.get());
    }
}

// Where workers go home and when they are idle again, on a level with a storehouse east of the
// castle, a wood pile at the castle's door and no minimum stay in a building.
class WorkersGoingHome : public BoardFixture {
  public:
    WorkersGoingHome() : BoardFixture({"level43"}) {}

  protected:
    using Cell = std::pair<int, int>;
    static constexpr Cell kCastleDoor{10, 1};
    static constexpr Cell kStoreDoor{10, 16};

    void StartLevel() {
        Start(43, "43");
        Play();
        Take({});
    }
    Pine::UnitsManager& Units() { return *Board().GetUnitsManager(); }
    Pine::UserUnit& Worker() { return *Units().GetWorkers().front(); }
    static Cell CellOf(const Pine::BaseUnit& unit) { return {unit.cellRow, unit.cellColumn}; }
    static bool Idle(Pine::UserUnit& worker) {
        return !worker.busy && worker.GetState() == Pine::BaseUnit::STATE_AT_HOME;
    }
    // Ticks until the first worker is idle at home, at most the limit; the ticks it took.
    int RunUntilIdle(int limit) {
        for (int tick = 1; tick <= limit; ++tick) {
            Tick();
            if (Idle(Worker()))
                return tick;
        }
        return -1;
    }
};

// Back from work a worker goes to the nearest home it can reach: the storehouse while its door is
// open, else the castle, however near the storehouse is.
TEST_F(WorkersGoingHome, AWorkerGoesToTheNearestHomeItCanReach) {
    struct Case {
        const char* name;
        bool storeDoorBlocked;
        const char* home;
        Cell door;
    } cases[] = {
        {"the storehouse's door open", false, "store", kStoreDoor},
        {"the storehouse's door walled in", true, "castle", kCastleDoor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartLevel();
        // Rocks around the door, the storehouse itself still reached from its other sides.
        if (c.storeDoorBlocked)
            for (const Cell& rock : {Cell{9, 15}, Cell{10, 15}, Cell{10, 17}, Cell{11, 15}, Cell{11, 16},
                                     Cell{11, 17}, Cell{9, 18}, Cell{10, 18}, Cell{11, 18}})
                Board().CellAt(rock.first, rock.second)->kind = LevelCell::KIND_BLOCKED;
        for (const ItemPtr& item : Board().GetItems())
            if (Pine::Building* building = ItemCast<Pine::Building>(item))
                building->UpdateButtons();
        // The upgrade, and from the worker's side of the storehouse the walk home.
        ASSERT_TRUE(Units().SendWorkerToItem(Tagged("store")));
        ASSERT_GT(RunUntilIdle(3000), 300);
        EXPECT_EQ(Tagged("store")->templateName, "storehouse_2");
        EXPECT_EQ(CellOf(Worker()), c.door);
        EXPECT_EQ(Worker().home, Tagged(c.home));
        Tick();
        Take({});

        ASSERT_TRUE(Units().SendWorkerToItem(Tagged("t_tree")));
        for (int tick = 0; tick < 3000 && Worker().GetState() != Pine::BaseUnit::STATE_WALK_HOME_CARRYING;
             ++tick)
            Tick();
        ASSERT_EQ(Worker().GetState(), Pine::BaseUnit::STATE_WALK_HOME_CARRYING);
        const Cell work = CellOf(Worker());
        EXPECT_LE(std::abs(work.first - 3), 1);
        EXPECT_LE(std::abs(work.second - 15), 1);
        EXPECT_EQ(Worker().home, Tagged(c.home));
        // The way home is walked, step by step.
        EXPECT_GT(RunUntilIdle(3000), 20);
        EXPECT_EQ(CellOf(Worker()), c.door);
        EXPECT_EQ(Worker().home, Tagged(c.home));
        Tick();
        EXPECT_EQ(Take({2, 5}), (Strings{"2", "5"}));
    }
}

// A storehouse standing from the level's start is a home from the start: the first load goes
// there, nearer than the castle, with no building finished before.
TEST_F(WorkersGoingHome, AStorehouseStandingFromTheStartIsAHomeAtOnce) {
    StartLevel();
    ASSERT_TRUE(Units().SendWorkerToItem(Tagged("t_tree")));
    for (int tick = 0; tick < 3000 && Worker().GetState() != Pine::BaseUnit::STATE_WALK_HOME_CARRYING; ++tick)
        Tick();
    ASSERT_EQ(Worker().GetState(), Pine::BaseUnit::STATE_WALK_HOME_CARRYING);
    EXPECT_EQ(Worker().home, Tagged("store"));
    EXPECT_GT(RunUntilIdle(3000), 0);
    EXPECT_EQ(CellOf(Worker()), kStoreDoor);
}

// A worker whose work ends at its own door is in at once, and idle after the level's minimum stay
// in a building, none on this level.
TEST_F(WorkersGoingHome, AWorkerWhoseWorkEndsAtItsDoorIsIdleAfterItsStay) {
    struct Case {
        int stayMs;
    } cases[] = {{0}, {500}};
    std::vector<int> ticksToIdle;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stayMs);
        TearDown();
        SetUp();
        StartLevel();
        Worker().minimumStayMs = c.stayMs;
        ItemPtr pile = Tagged("t_pile");
        ASSERT_TRUE(Units().SendWorkerToItem(pile));
        const int ticks = RunUntilIdle(1000);
        ASSERT_GT(ticks, 0);
        ticksToIdle.push_back(ticks);
        EXPECT_EQ(CellOf(Worker()), kCastleDoor);
        EXPECT_EQ(Units().CountIdleWorkers(), 1);
        Tick();
        EXPECT_EQ(Take({20, 2, 3, 5}), (Strings{"20", "2", "5"}));
        EXPECT_FALSE(Board().FindItem(pile.get()));
    }
    // The stay counts on the clock, a tick each 10 ms.
    EXPECT_NEAR(ticksToIdle[1] - ticksToIdle[0], 50, 2);
}

// The workers the castle's upgrade adds are at home at the castle's door, like the first one;
// none stands in the board's corner.
TEST_F(WorkersGoingHome, WorkersGrantedByTheCastlesUpgradeWaitAtItsDoor) {
    StartLevel();
    ASSERT_EQ(Units().GetWorkerCount(), 1);
    EXPECT_EQ(CellOf(Worker()), kCastleDoor);
    ItemPtr castle = Tagged("castle");
    for (const ItemPtr& item : Board().GetItems())
        if (Pine::Building* building = ItemCast<Pine::Building>(item))
            building->UpdateButtons();
    ASSERT_TRUE(Units().SendWorkerToItem(castle));
    for (int tick = 0; tick < 1000 && Units().GetWorkerCount() < 3; ++tick)
        Tick();
    ASSERT_EQ(Units().GetWorkerCount(), 3);
    EXPECT_EQ(castle->templateName, "castle_2");
    for (const WorkerPtr& worker : Units().GetWorkers()) {
        EXPECT_EQ(worker->home, castle);
        if (!worker->busy)
            EXPECT_EQ(CellOf(*worker), kCastleDoor);
    }
    EXPECT_TRUE(Board().IsCellFreeOfUnits(0, 0));
    EXPECT_FALSE(Board().IsCellFreeOfUnits(kCastleDoor.first, kCastleDoor.second));
}

} // namespace
