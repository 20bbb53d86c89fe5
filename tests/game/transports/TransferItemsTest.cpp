#include "framework/app/GlobalValues.h"
#include "framework/events/EventsManager.h"
#include "game/workers/BaseUnit.h"
#include "game/board/GameEventId.h"
#include "game/managers/LevelManager.h"
#include "game/items/ItemCast.h"
#include "game/level/LevelCell.h"
#include "game/transports/ITransfererListener.h"
#include "game/transports/Ladder.h"
#include "game/transports/Rope.h"
#include "game/transports/Teleport.h"
#include "game/transports/Transferer.h"
#include "tests/game/board/BoardTestSupport.h"
#include "tests/game/items/ItemFixture.h"

#include <cmath>
#include <limits>

// The transfer mover and the ladder, the rope and the teleports on a board cut in two by a cliff:
// where the mover puts a worker, the cells the items make before and after they open, and the
// paths that cross them.

namespace {

using Cell = std::pair<int, int>;

class TransferItems : public leveltest::BoardFixture {
  public:
    TransferItems() : leveltest::BoardFixture({"level33"}) {}

  protected:
    void SetUp() override {
        leveltest::BoardFixture::SetUp();
        StartOnBoard(33, "33");
        gApp->GetGlobalValues()->ParseGlobalsFile("res/xml/globals.xml");
        unit.board = &Board();
    }
    void TearDown() override {
        unit.board = nullptr;
        leveltest::BoardFixture::TearDown();
    }
    LevelCell* CellOf(int row, int column) { return Board().CellAt(row, column).get(); }
    LevelCell& At(Cell cell) { return *Board().CellAt(cell.first, cell.second); }
    Pine::LevelBoard::Path PathBetween(Cell from, Cell to) {
        return Board().FindPath(false, to.first, to.second, from.first, from.second, ItemPtr());
    }
    static bool Holds(const Pine::LevelBoard::Path& path, Cell cell) {
        return std::find(path.begin(), path.end(), cell) != path.end();
    }
    template <typename T> T& Item(const std::string& tag) { return *ItemCast<T>(Tagged(tag)); }

    // Walks at 0.5 pixels a millisecond (the level's worker speed 50), without a path.
    Pine::BaseUnit unit;
};

// Speed 0.5 px/ms, coefficient 0.5: a step advances a quarter pixel a millisecond.
TEST_F(TransferItems, MoverPutsTheWorkerAlongEachKindOfStep) {
    enum Kind { ROPE, LADDER, RIDE, RIDE_VIA };
    struct Case {
        const char* name;
        Kind kind;
        Cell from, to;
        int direction;
        Cell via;
        int elapsedMs;
        bool slowed;
        int x, y, shownDirection;
    } cases[] = {
        // 25 of 64 pixels up: row 8 - 1.5625.
        {"rope up", ROPE, {8, 4}, {4, 4}, 4, {0, 0}, 100, false, 64, 103, 4},
        // North-west climbers are drawn 9 pixels up and left.
        {"ladder north-west", LADDER, {8, 4}, {4, 4}, 5, {0, 0}, 100, false, 55, 94, 5},
        {"rope slowed", ROPE, {8, 4}, {4, 4}, 4, {0, 0}, 100, true, 64, 118, 4},
        // Cell centres (40, 40) to (136, 40): 25 of 96 pixels east.
        {"ride", RIDE, {2, 2}, {2, 8}, 0, {0, 0}, 100, false, 65, 40, 2},
        // The first leg of 60 pixels overshoots by 15; the second leg starts whole at the via
        // point and turns south-west.
        {"ride through a point", RIDE_VIA, {2, 2}, {6, 2}, 0, {100, 40}, 300, false, 100, 40, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transferer mover;
        unit.boarded = c.slowed;
        unit.handedOver = true;
        switch (c.kind) {
        case ROPE:
            mover.AddRopeStep(&unit, CellOf(c.from.first, c.from.second), CellOf(c.to.first, c.to.second),
                              c.direction);
            EXPECT_EQ(unit.rideState, 21);
            break;
        case LADDER:
            mover.AddLadderStep(&unit, CellOf(c.from.first, c.from.second), CellOf(c.to.first, c.to.second),
                                c.direction, 7, 0);
            EXPECT_EQ(unit.rideState, 24);
            EXPECT_FALSE(unit.visible);
            break;
        case RIDE:
        case RIDE_VIA:
            mover.AddRideStep(&unit, CellOf(c.from.first, c.from.second), CellOf(c.to.first, c.to.second), 17,
                              c.kind == RIDE_VIA, c.via.first, c.via.second);
            EXPECT_EQ(unit.rideState, 17);
            break;
        }
        mover.Update(c.elapsedMs);
        EXPECT_EQ(unit.x, c.x);
        EXPECT_EQ(unit.y, c.y);
        EXPECT_EQ(unit.direction, c.shownDirection);
        EXPECT_EQ(unit.facing, c.shownDirection);
        ASSERT_EQ(mover.GetSteps().size(), 1u);
        EXPECT_TRUE(unit.handedOver);
        unit.visible = true;
    }
}

// On arrival the worker stands on the target, shows itself and walks on by itself again.
TEST_F(TransferItems, ArrivalResetsTheWorkersFlags) {
    struct Case {
        const char* name;
        bool teleport;
        Cell from, to;
        int firstMs, secondMs;
    } cases[] = {
        // No length: arrives on the first update, however short.
        {"step of no length", false, {3, 3}, {3, 3}, 1, 0},
        {"rope", false, {8, 9}, {4, 9}, 255, 1},
        // Hidden for the level's TELEPORT_TIME (800 ms), already on the target.
        {"teleport", true, {10, 13}, {3, 16}, 799, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transferer mover;
        unit.handedOver = true;
        unit.visible = true;
        unit.SetCell(c.from.second, c.from.first);
        if (c.teleport) {
            mover.AddTeleportStep(&unit, CellOf(c.from.first, c.from.second),
                                  CellOf(c.to.first, c.to.second));
            EXPECT_EQ(Cell(unit.cellRow, unit.cellColumn), c.to);
            EXPECT_FALSE(unit.visible);
        } else {
            mover.AddRopeStep(&unit, CellOf(c.from.first, c.from.second), CellOf(c.to.first, c.to.second), 4);
        }
        mover.Update(c.firstMs);
        if (c.secondMs > 0) {
            EXPECT_TRUE(unit.handedOver);
            EXPECT_EQ(mover.GetSteps().size(), 1u);
            mover.Update(c.secondMs);
        }
        EXPECT_TRUE(mover.GetSteps().empty());
        EXPECT_EQ(unit.rideState, -1);
        EXPECT_TRUE(unit.visible);
        EXPECT_FALSE(unit.handedOver);
        EXPECT_EQ(Cell(unit.cellRow, unit.cellColumn), c.to);
        EXPECT_EQ(unit.x, c.to.second * 16);
        EXPECT_EQ(unit.y, c.to.first * 16);
    }
}

// A listener that sends the worker straight back when it arrives.
class Bouncer : public Pine::ITransfererListener {
  public:
    void OnTransferFinished(Pine::BaseUnit* worker) override {
        ++arrivals;
        if (mover && arrivals == 1)
            mover->AddRopeStep(worker, back.first, back.second, 0);
    }
    Transferer* mover = nullptr;
    std::pair<LevelCell*, LevelCell*> back;
    int arrivals = 0;
};

TEST_F(TransferItems, StepsMoveOnTheirOwnAndOnesAddedDuringAnUpdateWaitForTheNext) {
    Bouncer bouncer;
    Transferer mover(&bouncer);
    bouncer.mover = &mover;
    bouncer.back = {CellOf(4, 9), CellOf(8, 9)};
    Pine::BaseUnit other;
    other.board = &Board();
    // The first worker arrives at once; the second is 16 pixels from its end.
    mover.AddRopeStep(&unit, CellOf(8, 9), CellOf(8, 9), 0);
    mover.AddRopeStep(&other, CellOf(2, 2), CellOf(3, 2), 0);
    mover.Update(10);
    EXPECT_EQ(bouncer.arrivals, 1);
    ASSERT_EQ(mover.GetSteps().size(), 2u);
    EXPECT_EQ(mover.GetSteps()[0].unit, &other);
    EXPECT_EQ(mover.GetSteps()[0].remaining, 16.0f - 2.5f);
    // The step back has not moved yet.
    EXPECT_EQ(mover.GetSteps()[1].unit, &unit);
    EXPECT_EQ(mover.GetSteps()[1].remaining, 64.0f);
    mover.Update(10);
    EXPECT_EQ(mover.GetSteps()[1].remaining, 64.0f - 2.5f);
    other.board = nullptr;
}

// The ladder draws its climbers from the frame-to value at the start to the frame-from value.
TEST_F(TransferItems, LadderDrawsTheClimbFrames) {
    auto climb = boardtest::Sized(64, 48, 3, 8);
    unit.SetStateAnimation(24, climb.get(), "", -1, -1);
    unit.offsetX = unit.offsetY = 0;
    Transferer mover;
    mover.coefficient = 0.5f;
    mover.AddLadderStep(&unit, CellOf(8, 4), CellOf(4, 4), 0, 7, 0);
    boardtest::RecordingGraphics g;
    mover.DrawUnits(g);
    mover.Update(128); // half way: 32 of 64 pixels
    mover.DrawUnits(g);
    mover.Update(124);
    mover.DrawUnits(g);
    // Direction 0 draws the second row of 1 cel a row.
    ASSERT_EQ(g.calls.size(), 3u);
    EXPECT_NE(g.calls[0].find("#1"), std::string::npos) << g.calls[0];
    EXPECT_NE(g.calls[1].find("#4"), std::string::npos) << g.calls[1];
    EXPECT_NE(g.calls[2].find("#7"), std::string::npos) << g.calls[2];
}

// A ladder lies on the ground until it is built and stands up once it is: the demo template's
// picture has the two cels, and the built one is what the board draws afterwards.
TEST_F(TransferItems, BuiltLadderDrawsItsStandingCel) {
    Pine::Ladder& ladder = Item<Pine::Ladder>("t_ladder");
    ASSERT_NE(ladder.image, nullptr);
    ASSERT_EQ(ladder.image->GetNumCels(), 2);
    boardtest::RecordingGraphics g;
    g.names = {{ladder.image, "ladder"}};
    ladder.Draw(g);
    ladder.StartAction();
    ladder.FinishAction();
    ladder.Draw(g);
    ASSERT_EQ(g.calls.size(), 2u);
    EXPECT_NE(g.calls[0].find("cel ladder"), std::string::npos) << g.calls[0];
    EXPECT_NE(g.calls[0].find("#0"), std::string::npos) << g.calls[0];
    EXPECT_NE(g.calls[1].find("cel ladder"), std::string::npos) << g.calls[1];
    EXPECT_NE(g.calls[1].find("#1"), std::string::npos) << g.calls[1];
}

// The cells of each transfer before and after it is built or unlocked.
TEST_F(TransferItems, CellKindsBeforeAndAfterOpening) {
    struct End {
        Cell cell;
        int kind, baseKind;
        bool enabled;
    };
    struct Case {
        const char* tag;
        std::vector<End> before, after;
    } cases[] = {
        // Ladder ends are transfer cells from the start, closed until it is built.
        {"t_ladder",
         {{{8, 4}, 6, 1, false}, {{4, 4}, 6, 1, false}},
         {{{8, 4}, 6, 1, true}, {{4, 4}, 6, 1, true}}},
        // Rope ends are walkable ground until the rope is up.
        {"t_rope",
         {{{8, 9}, 1, 6, false}, {{4, 9}, 1, 6, false}},
         {{{8, 9}, 6, 6, true}, {{4, 9}, 6, 6, true}}},
        // A locked teleport occupies its tile and leaves its transfer cell alone.
        {"tp_a",
         {{{9, 13}, 3, 1, false}, {{10, 13}, 1, 1, false}},
         {{{9, 13}, 1, 1, false}, {{10, 13}, 6, 1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ItemPtr item = Tagged(c.tag);
        for (const End& end : c.before) {
            SCOPED_TRACE(testing::Message() << "before " << end.cell.first << "," << end.cell.second);
            EXPECT_EQ(At(end.cell).kind, end.kind);
            EXPECT_EQ(At(end.cell).baseKind, end.baseKind);
            EXPECT_EQ(At(end.cell).transferEnabled, end.enabled);
        }
        item->FinishAction();
        for (const End& end : c.after) {
            SCOPED_TRACE(testing::Message() << "after " << end.cell.first << "," << end.cell.second);
            EXPECT_EQ(At(end.cell).kind, end.kind);
            EXPECT_EQ(At(end.cell).baseKind, end.baseKind);
            EXPECT_EQ(At(end.cell).transferEnabled, end.enabled);
        }
    }
    // The open teleport above was open from the start, linked with the one below.
    EXPECT_EQ(At({3, 16}).kind, 6);
    EXPECT_TRUE(At({3, 16}).transferEnabled);
    EXPECT_EQ(At({3, 16}).linkedCell.get(), &At({10, 13}));
    EXPECT_EQ(At({10, 13}).linkedCell.get(), &At({3, 16}));
}

// The cliff is crossed only through an open transfer whose start is not reserved.
TEST_F(TransferItems, PathsCrossOnlyUsableTransfers) {
    const Cell below{10, 6}, above{2, 6};
    EXPECT_TRUE(PathBetween(below, above).empty());
    Tagged("t_ladder")->FinishAction();
    Pine::LevelBoard::Path path = PathBetween(below, above);
    ASSERT_FALSE(path.empty());
    EXPECT_TRUE(Holds(path, {8, 4}));
    // The far end itself is not on the path: the walk goes on from one of its neighbours.
    EXPECT_FALSE(Holds(path, {4, 4}));
    At({8, 4}).transferBusy = true;
    EXPECT_TRUE(PathBetween(below, above).empty());
    At({8, 4}).transferBusy = false;
    // Up the other way only once the rope is up.
    At({8, 4}).transferEnabled = false;
    EXPECT_TRUE(PathBetween(below, above).empty());
    Tagged("t_rope")->FinishAction();
    EXPECT_TRUE(Holds(PathBetween(below, above), {8, 9}));
}

TEST_F(TransferItems, LadderAndRopeChooseTheirWay) {
    // The rope is worked on from the end the workers reach, toward the other: from below until
    // the ladder opens the cliff top.
    Pine::Rope& rope = Item<Pine::Rope>("t_rope");
    EXPECT_EQ(rope.GetCellsCenter(), Cell(8, 9));
    EXPECT_EQ(rope.ChooseEndCell(), Cell(4, 9));
    Pine::Ladder& ladder = Item<Pine::Ladder>("t_ladder");
    EXPECT_EQ(ladder.GetStartCell(), Cell(8, 4));
    EXPECT_EQ(ladder.GetTopCell(), Cell(4, 4));
    EXPECT_EQ(ladder.GetCellsCenter(), Cell(8, 4));
    ladder.FinishAction();
    // Up from the start cell, frames from the last one back; down, the other way; no other cell.
    ladder.Transfer(&unit, CellOf(8, 4));
    ladder.Transfer(&unit, CellOf(4, 4));
    ladder.Transfer(&unit, CellOf(5, 4));
    ASSERT_EQ(ladder.GetMover().GetSteps().size(), 2u);
    const TransferStep& up = ladder.GetMover().GetSteps()[0];
    const TransferStep& down = ladder.GetMover().GetSteps()[1];
    EXPECT_EQ(up.to, CellOf(4, 4));
    EXPECT_EQ(up.frameFrom, 7);
    EXPECT_EQ(up.frameTo, 0);
    EXPECT_EQ(down.to, CellOf(8, 4));
    EXPECT_EQ(down.frameFrom, 0);
    EXPECT_EQ(down.frameTo, 7);
    // The template's subtype "right".
    EXPECT_EQ(up.direction, 3);
    EXPECT_EQ(ladder.GetTooltip(true).text, L"");

    EXPECT_EQ(rope.GetCellsCenter(), Cell(4, 9));
    EXPECT_EQ(rope.ChooseEndCell(), Cell(8, 9));
    rope.overItem = true;
    rope.FinishAction();
    EXPECT_EQ(rope.frame, 1);
    EXPECT_FALSE(rope.HitTest(rope.hitCenterX, rope.hitCenterY));
    unit.overItem = false;
    rope.Transfer(&unit, CellOf(4, 9));
    EXPECT_TRUE(unit.overItem);
    EXPECT_EQ(rope.GetMover().GetSteps()[0].direction, 0);
    for (int i = 0; i < 60 && !rope.GetMover().GetSteps().empty(); ++i)
        rope.Update(10);
    EXPECT_TRUE(rope.GetMover().GetSteps().empty());
    EXPECT_FALSE(unit.overItem);
}

TEST_F(TransferItems, TeleportWaitsForTheKeyThenSendsWorkersAcross) {
    Pine::Teleport& below = Item<Pine::Teleport>("tp_a");
    Pine::Teleport& above = Item<Pine::Teleport>("tp_b");
    // The one-sided tag links both.
    EXPECT_EQ(below.GetDestination().get(), &above);
    EXPECT_EQ(above.GetDestination().get(), &below);
    EXPECT_TRUE(above.IsDone());
    EXPECT_EQ(above.frame, 1);
    EXPECT_FALSE(above.HitTest(above.hitCenterX, above.hitCenterY));

    EXPECT_TRUE(below.IsLocked());
    EXPECT_FALSE(below.IsAccessible());
    below.Update(10);
    EXPECT_EQ(below.GetButton().buttonState, 2);
    below.checked = true;
    const std::wstring lines = GetStringByName("LINES_COLOR");
    below.accessible = true;
    EXPECT_EQ(below.GetTooltip(true).text, lines + GetStringByName("HAVE_NO_KEY"));
    below.accessible = false;
    EXPECT_EQ(below.GetTooltip(true).text, lines + GetStringByName("GAME_PATH_BLOCKED"));
    EXPECT_EQ(below.GetTooltip(true).blocked, 1);

    Board().GetLevelManager()->keyDelivered = true;
    below.Update(10);
    EXPECT_EQ(below.GetButton().buttonState, 0);
    Pine::EventsManager::GetInstance()->DispatchEvents();
    events.entries.clear();
    below.FinishAction();
    EXPECT_FALSE(below.IsLocked());
    EXPECT_FALSE(below.IsChecked());
    EXPECT_EQ(below.frame, 1);
    Pine::EventsManager::GetInstance()->DispatchEvents();
    EXPECT_EQ(events.Of(Pine::ToInt(Pine::GameEventId::teleport_unlocked)).size(), 1u);

    // Across at once, hidden for the teleport time.
    unit.handedOver = true;
    below.Transfer(&unit, CellOf(10, 13));
    EXPECT_EQ(Cell(unit.cellRow, unit.cellColumn), Cell(3, 16));
    EXPECT_FALSE(unit.visible);
    for (int i = 0; i < 80; ++i)
        below.Update(10);
    EXPECT_TRUE(unit.visible);
    EXPECT_FALSE(unit.handedOver);
}

// A level may name any cel as a bridge's, rope's or teleport's "frame"; the finished look is the
// cel after it, and the last cel an int holds stays the last, read at load or on finishing.
class TransferFrames : public leveltest::BoardFixture {
  public:
    TransferFrames() : leveltest::BoardFixture({"level44"}) {}

  protected:
    void SetUp() override {
        leveltest::BoardFixture::SetUp();
        StartOnBoard(44, "44");
    }
};

TEST_F(TransferFrames, TheLastCelAFrameCanNameStaysTheLast) {
    constexpr int kLast = std::numeric_limits<int>::max();
    struct Case {
        const char* tag;
        bool finish;
    } cases[] = {
        {"bridge_done", false}, {"rope_done", false}, {"tp_b", false}, {"rope", true}, {"tp_a", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ItemPtr item = Tagged(c.tag);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->IsDone(), !c.finish);
        if (c.finish)
            item->FinishAction();
        EXPECT_EQ(item->frame, kLast);
    }
}

} // namespace
