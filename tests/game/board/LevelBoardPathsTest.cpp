#include "tests/game/board/LevelBoardFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Pine::LevelBoard;
using Path = LevelBoard::Path;
using platform::PathState;
using platform::PathStep;

class LevelPaths : public BoardOnLevel {
  protected:
    PathState State(int row, int column) const { return PathState(row * board->GetColumnCount() + column); }
    std::vector<PathStep> Neighbours(int row, int column) {
        std::vector<PathStep> neighbours;
        board->AdjacentCost(State(row, column), neighbours);
        return neighbours;
    }
    // The neighbours that can be entered, as (row, column, cost).
    std::vector<std::tuple<int, int, float>> Steps(int row, int column) {
        std::vector<std::tuple<int, int, float>> steps;
        for (const PathStep& step : Neighbours(row, column))
            if (step.cost < FLT_MAX)
                steps.emplace_back(int(step.state) / board->GetColumnCount(),
                                   int(step.state) % board->GetColumnCount(), step.cost);
        return steps;
    }
    Path Find(int fromRow, int fromColumn, int toRow, int toColumn, bool passResources = false,
              const ItemPtr& target = ItemPtr()) {
        return board->FindPath(passResources, toRow, toColumn, fromRow, fromColumn, target);
    }
};

TEST_F(LevelPaths, TheEstimateHalvesTheExponentOfTheSquaredDistance) {
    LoadMap(std::vector<std::string>(44, std::string(64, '.')));
    struct Case {
        int rows;
        int columns;
        float estimate;
    };
    // Exact at 1, 4, 16 and 64; between them a straight line through the powers of four.
    const Case cases[] = {{0, 1, 1.0f}, {2, 0, 2.0f}, {0, 4, 4.0f},  {8, 0, 8.0f},
                          {1, 1, 1.5f}, {2, 2, 3.0f}, {1, 2, 2.25f}, {3, 4, 5.125f}};
    for (const Case& c : cases) {
        EXPECT_EQ(board->LeastCostEstimate(State(10, 10), State(10 + c.rows, 10 + c.columns)), c.estimate)
            << c.rows << "," << c.columns;
        EXPECT_EQ(board->LeastCostEstimate(State(10 + c.rows, 10 + c.columns), State(10, 10)), c.estimate);
    }
    // No distance still gives a tiny positive number.
    const float same = board->LeastCostEstimate(State(3, 3), State(3, 3));
    EXPECT_GT(same, 0.0f);
    EXPECT_LT(same, 1e-18f);
}

TEST_F(LevelPaths, NeighboursComeInAFixedOrderWithTheirCosts) {
    LoadMap({"....", "....", "...."});
    const std::vector<PathStep> around = Neighbours(1, 1);
    // East, south-east, south, south-west, west, north-west, north, north-east.
    const std::vector<std::tuple<int, int, float>> expected = {{1, 2, 1.0f},  {2, 2, 1.41f}, {2, 1, 1.0f},
                                                               {2, 0, 1.41f}, {1, 0, 1.0f},  {0, 0, 1.41f},
                                                               {0, 1, 1.0f},  {0, 2, 1.41f}};
    EXPECT_EQ(Steps(1, 1), expected);
    EXPECT_EQ(around.size(), 8u);

    // Off the grid every step is listed as never to be taken.
    const std::vector<PathStep> corner = Neighbours(0, 0);
    ASSERT_EQ(corner.size(), 8u);
    const bool open[8] = {true, true, true, false, false, false, false, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(corner[i].cost < FLT_MAX, open[i]) << i;
    EXPECT_EQ(corner[3].cost, 3.40282347e+38f);
}

TEST_F(LevelPaths, NoCornerIsCutBetweenTwoBlockedCells) {
    struct Case {
        std::vector<std::string> map;
        bool diagonal; // from (1, 0) to (0, 1)
    };
    const Case cases[] = {
        {{"..", ".."}, true},
        {{"#.", ".."}, true}, // one side open is enough
        {{"..", ".#"}, true},
        {{"#.", ".#"}, false},
    };
    for (const Case& c : cases) {
        LoadMap(c.map);
        EXPECT_EQ(board->CanEnter(1, 0, 1, -1, 0, 1), c.diagonal) << c.map[0] << "/" << c.map[1];
    }
    // Occupied cells block the corner as walls do, unless they hold the path's target.
    LoadMap({"..", ".."});
    ItemPtr left = MakeItem(0, 0, {{0, 0}});
    ItemPtr right = MakeItem(1, 1, {{0, 0}});
    board->OccupyItemCells(false, 0, left);
    board->OccupyItemCells(false, 0, right);
    EXPECT_FALSE(board->CanEnter(1, 0, 1, -1, 0, 1));
    EXPECT_TRUE(Find(1, 0, 0, 1).empty());
    EXPECT_EQ(Find(1, 0, 0, 1, false, right), (Path{{1, 0}, {0, 1}}));
}

TEST_F(LevelPaths, PathsRunFromStartToEndRoundWallsAndAreEmptyWhenThereIsNone) {
    LoadMap({"....", "###.", "....", "####", ".#.."});
    EXPECT_EQ(Find(0, 0, 0, 3), (Path{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    // Round the wall's open end, by the diagonals past its corner.
    EXPECT_EQ(Find(0, 0, 2, 0), (Path{{0, 0}, {0, 1}, {0, 2}, {1, 3}, {2, 2}, {2, 1}, {2, 0}}));
    // Start and end the same cell, a sealed-off end and a blocked end: no path.
    EXPECT_TRUE(Find(2, 2, 2, 2).empty());
    EXPECT_TRUE(Find(0, 0, 4, 0).empty());
    EXPECT_TRUE(Find(0, 0, 1, 0).empty());
}

TEST_F(LevelPaths, FogDoesNotBlockTheWay) {
    std::vector<std::string> fog(44, std::string(64, '0'));
    fog[0] = "2222" + std::string(60, '0');
    LoadMap({"....", "####"}, fog);
    EXPECT_TRUE(board->IsCellFogged(0, 2));
    EXPECT_EQ(Find(0, 0, 0, 3), (Path{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
}

TEST_F(LevelPaths, TheTargetsCellsCountAsFreeGround) {
    LoadMap({".....", ".....", "....."});
    ItemPtr house = MakeItem(1, 2, {{0, 0}, {0, 1}}, "BUILDING", "building");
    ItemPtr rock = MakeItem(0, 2, {{0, 0}});
    board->OccupyItemCells(false, 0, house);
    board->OccupyItemCells(false, 0, rock);
    // Column 2 is walled off by the two items; only the target's cells let the path through.
    EXPECT_TRUE(Find(1, 0, 1, 4).empty());
    EXPECT_EQ(Find(1, 0, 1, 4, false, house), (Path{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}));
    EXPECT_EQ(board->GetPathTargetItem().get(), house.get());
    // The target stays until the next query names another.
    EXPECT_TRUE(board->IsPathFree(board->CellToIndex(2, 2)));
    Find(0, 0, 0, 1, false, rock);
    EXPECT_FALSE(board->IsPathFree(board->CellToIndex(2, 2)));
}

TEST_F(LevelPaths, ResourcePilesAndTransportsArePassableOnlyWhenTheQueryAsks) {
    struct Case {
        const char* kindCode;
        const char* specialKind;
        bool crossable;
    };
    const Case cases[] = {{"RESOURCE", "", true},
                          {"OBSTACLE", "TRANSPORT", true},
                          {"OBSTACLE", "", false},
                          {"TREE", "UNDERWATER", false}};
    for (const Case& c : cases) {
        LoadMap({"...", "...", "..."});
        ItemPtr wall = MakeItem(0, 1, {{0, 0}, {0, 1}, {0, 2}}, c.kindCode);
        wall->specialKind = c.specialKind;
        board->OccupyItemCells(false, 0, wall);
        EXPECT_TRUE(Find(1, 0, 1, 2).empty()) << c.kindCode << c.specialKind;
        EXPECT_EQ(Find(1, 0, 1, 2, true), c.crossable ? (Path{{1, 0}, {1, 1}, {1, 2}}) : Path())
            << c.kindCode << c.specialKind;
        // The mode ends with its query.
        EXPECT_TRUE(Find(1, 0, 1, 2).empty()) << c.kindCode << c.specialKind;
        EXPECT_FALSE(board->IsModePassable(board->CellToIndex(1, 1)));
    }
}

TEST_F(LevelPaths, AWorkerStopsAtTheItemsEdgeButClimbsARopeWhole) {
    LoadMap({"......", "......"});
    ptr::CountedPointer<Pine::BaseElement> worker = MakeItem(0, 0, {});
    // Cells (0,3) (0,4) (0,5); its centre is (0, 4).
    ItemPtr pile = MakeItem(0, 3, {{0, 0}, {1, 0}, {2, 0}}, "RESOURCE");
    board->OccupyItemCells(false, 0, pile);
    EXPECT_EQ(pile->GetCellsCenter(), std::pair(0, 4));
    EXPECT_EQ(board->FindPathToItem(false, worker, pile), (Path{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(board->FindPathToItem(true, worker, pile), (Path{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));

    ItemPtr rope = MakeItem(0, 3, {{0, 0}, {1, 0}, {2, 0}}, "ROPE", "rope");
    board->ReleaseItemCells(pile);
    board->OccupyItemCells(false, 0, rope);
    EXPECT_EQ(board->FindPathToItem(false, worker, rope), (Path{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
    EXPECT_EQ(board->FindPathToItem(true, worker, rope), (Path{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));

    // A worker standing on the item's centre has no way to walk.
    worker->SetCell(4, 0);
    EXPECT_TRUE(board->FindPathToItem(false, worker, rope).empty());
}

// Makes (row, column) and (linkedRow, linkedColumn) the two ends of a transfer.
void Link(LevelBoard& board, int row, int column, int linkedRow, int linkedColumn) {
    auto near = board.CellAt(row, column);
    auto far = board.CellAt(linkedRow, linkedColumn);
    near->kind = far->kind = LevelCell::KIND_TRANSFER;
    near->linkedCell = far;
    far->linkedCell = near;
    near->linkedRow = linkedRow;
    near->linkedColumn = linkedColumn;
    far->linkedRow = row;
    far->linkedColumn = column;
    near->transferEnabled = far->transferEnabled = true;
}

TEST_F(LevelPaths, ATransferEndOffersTheStepsOffItsFarEndAtTwiceTheCost) {
    // A river down column 3; a transfer joins (2, 2) with (2, 4).
    LoadMap({"...#...", "...#...", "...#...", "...#...", "...#..."});
    EXPECT_TRUE(Find(2, 0, 2, 6).empty());
    Link(*board, 2, 2, 2, 4);

    const std::vector<PathStep> listed = Neighbours(2, 2);
    ASSERT_EQ(listed.size(), 16u);
    // The second eight are the far end's neighbours in the same order, doubled; the far end
    // itself is not among them.
    const std::vector<std::tuple<int, int, float>> farSteps = {
        {2, 5, 2.0f}, {3, 5, 2.82f}, {3, 4, 2.0f}, {1, 4, 2.0f}, {1, 5, 2.82f}};
    std::vector<std::tuple<int, int, float>> steps = Steps(2, 2);
    EXPECT_EQ(std::vector(steps.end() - 5, steps.end()), farSteps);
    for (const PathStep& step : listed)
        EXPECT_NE(step.state, State(2, 4));

    EXPECT_EQ(Find(2, 0, 2, 6), (Path{{2, 0}, {2, 1}, {2, 2}, {2, 5}, {2, 6}}));
    // The far end works the other way too.
    EXPECT_EQ(Find(2, 6, 2, 0), (Path{{2, 6}, {2, 5}, {2, 4}, {2, 1}, {2, 0}}));

    // A suspended end offers nothing; the partner's end still does.
    board->CellAt(2, 2)->transferBusy = true;
    EXPECT_EQ(Neighbours(2, 2).size(), 8u);
    EXPECT_TRUE(Find(2, 0, 2, 6).empty());
    EXPECT_FALSE(Find(2, 6, 2, 0).empty());
    // Neither does an end whose partner is not enabled.
    board->CellAt(2, 2)->transferBusy = false;
    board->CellAt(2, 4)->transferEnabled = false;
    EXPECT_EQ(Neighbours(2, 2).size(), 8u);
    EXPECT_TRUE(Find(2, 0, 2, 6).empty());
}

TEST_F(LevelPaths, EqualCostsAlwaysGiveTheSamePath) {
    // Many ways of one cost lead round the block.
    const std::vector<std::string> map = {"........", "..####..", "..####..", "........"};
    LoadMap(map);
    const Path first = Find(1, 0, 2, 7);
    ASSERT_FALSE(first.empty());
    for (int i = 0; i < 5; ++i) {
        Find(i % 4, 0, 3 - i % 4, 7);
        EXPECT_EQ(Find(1, 0, 2, 7), first);
    }
    auto fresh = std::make_unique<LevelBoard>();
    fresh->InitGrid(level);
    EXPECT_EQ(fresh->FindPath(false, 2, 7, 1, 0, ItemPtr()), first);
}

TEST_F(LevelPaths, ACellChangeIsSeenByTheVeryNextQuery) {
    LoadMap({".....", ".....", "....."});
    const Path straight = Find(1, 0, 1, 4);
    EXPECT_EQ(straight, (Path{{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}}));

    ItemPtr rock = MakeItem(1, 2, {{0, 0}});
    board->OccupyItemCells(false, 0, rock);
    const Path around = Find(1, 0, 1, 4);
    ASSERT_FALSE(around.empty());
    for (const auto& cell : around)
        EXPECT_NE(cell, std::pair(1, 2));

    // A kind written straight into the cells counts as well.
    board->CellAt(0, 2)->kind = LevelCell::KIND_BLOCKED;
    board->CellAt(2, 2)->kind = LevelCell::KIND_BLOCKED;
    EXPECT_TRUE(Find(1, 0, 1, 4).empty());

    board->ReleaseItemCells(rock);
    EXPECT_EQ(Find(1, 0, 1, 4), straight);
}

TEST_F(LevelPaths, TheBuildCostSumsWhatIsStillToBePaidOnTheWay) {
    // Workers start at (0, 0) while the board has no units manager; every unblocked cell is open
    // to this query, so the way runs straight along the row, over whatever stands there.
    LoadMap({"............", "############"});
    ItemPtr target = MakeItem(0, 8, {{0, 0}, {1, 0}}, "BUILDING", "building");
    target->needs = {100, 100, 100, 100};
    board->OccupyItemCells(false, 0, target);
    EXPECT_TRUE(LevelBoard::IsResourceAmountsZero(board->GetPathBuildCost(target)));
    EXPECT_TRUE(board->GetPathResult().empty());

    ItemPtr logs = MakeItem(0, 1, {{0, 0}, {1, 0}}); // two cells of the way, counted once
    logs->needs = {0, 3, 0, 0};
    ItemPtr boulder = MakeItem(0, 3, {{0, 0}});
    boulder->needs = {1, 0, 2, 0};
    ItemPtr busyRock = MakeItem(0, 4, {{0, 0}});
    busyRock->needs = {0, 0, 50, 0};
    busyRock->busy = true;
    ItemPtr shed = MakeItem(0, 5, {{0, 0}}, "BUILDING", "building");
    shed->needs = {0, 70, 0, 0};
    ItemPtr doneLog = MakeItem(0, 6, {{0, 0}});
    doneLog->needs = {0, 60, 0, 0};
    doneLog->done = true;
    ItemPtr beyond = MakeItem(0, 10, {{0, 0}});
    beyond->needs = {0, 0, 0, 40};
    for (const ItemPtr& item : {logs, boulder, busyRock, shed, doneLog, beyond})
        board->OccupyItemCells(false, 0, item);

    const ResourceAmounts cost = board->GetPathBuildCost(target);
    // The free log pile once and the boulder; not the busy rock, the done pile, a plain
    // building, nor what lies past the target's first cell.
    EXPECT_EQ(cost, (ResourceAmounts{1, 3, 2, 0}));
    EXPECT_FALSE(LevelBoard::IsResourceAmountsZero(cost));
    EXPECT_EQ(board->GetPathResult(), (Path{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}}));
    EXPECT_EQ(board->GetPathTargetItem().get(), target.get());
    // The every-unblocked mode ends with the query.
    EXPECT_FALSE(board->IsModePassable(board->CellToIndex(0, 3)));
    EXPECT_TRUE(Find(0, 0, 0, 7).empty());
}

TEST_F(LevelPaths, AStationWaitingForItsBuildersCountsOnlyOnceBuildingsExist) {
    LoadMap({"....."});
    ItemPtr station = MakeItem(0, 2, {{0, 0}}, "BUILDING", "building");
    station->subtype = "boatstation";
    station->needs = {0, 10, 0, 0};
    ItemPtr target = MakeItem(0, 4, {{0, 0}});
    board->OccupyItemCells(false, 0, station);
    board->OccupyItemCells(false, 0, target);
    EXPECT_EQ(board->GetPathBuildCost(target), ResourceAmounts());
    EXPECT_EQ(board->GetPathResult(), (Path{{0, 2}}));
}

// A board whose query modes a test can set, as a query sets them while it runs.
class ModeBoard : public LevelBoard {
  public:
    void SetModes(bool resources, bool unblocked) {
        passResourcesMode = resources;
        passUnblockedMode = unblocked;
    }
};

// The neighbours as CanEnter decides each step on its own, in the listed order.
std::vector<PathStep> StepByStep(const LevelBoard& board, int row, int column) {
    struct Step {
        int column, row;
        float cost;
    };
    static constexpr Step kOrder[8] = {{1, 0, 1.0f},  {1, 1, 1.41f},   {0, 1, 1.0f},  {-1, 1, 1.41f},
                                       {-1, 0, 1.0f}, {-1, -1, 1.41f}, {0, -1, 1.0f}, {1, -1, 1.41f}};
    std::vector<PathStep> steps;
    auto around = [&](int fromRow, int fromColumn, float factor) {
        for (const Step& step : kOrder) {
            const int newRow = fromRow + step.row, newColumn = fromColumn + step.column;
            const bool enter = board.CanEnter(fromRow, fromColumn, step.column, step.row, newRow, newColumn);
            steps.push_back({PathState(newRow * board.GetColumnCount() + newColumn),
                             enter ? step.cost * factor : FLT_MAX});
        }
    };
    around(row, column, 1.0f);
    const LevelCell& cell = *board.CellAt(row, column);
    if (board.IsActiveTransferEnd(cell) && !cell.transferBusy)
        around(cell.linkedCell->row, cell.linkedCell->column, 2.0f);
    return steps;
}

std::vector<std::pair<PathState, float>> Pairs(const std::vector<PathStep>& steps) {
    std::vector<std::pair<PathState, float>> pairs;
    for (const PathStep& step : steps)
        pairs.emplace_back(step.state, step.cost);
    return pairs;
}

TEST_F(LevelPaths, EveryCellListsTheStepsTheEntryRuleAllowsInEveryMode) {
    // Random cells of every kind, items of the kinds the modes pass, the query's target among them
    // and transfer ends enabled, disabled and busy, on a board small enough that most cells touch
    // an edge.
    std::mt19937 random(64);
    const int kinds[] = {LevelCell::KIND_NOT_SET,
                         LevelCell::KIND_FREE,
                         LevelCell::KIND_BLOCKED,
                         LevelCell::KIND_OCCUPIED,
                         4,
                         LevelCell::KIND_STATION,
                         LevelCell::KIND_TRANSFER,
                         -1,
                         40};
    for (int round = 0; round < 6; ++round) {
        LoadMap(std::vector<std::string>(7, std::string(9, '.')));
        auto modes = std::make_unique<ModeBoard>();
        modes->InitGrid(level);
        ItemPtr resource = MakeItem(0, 0, {}, "RESOURCE");
        ItemPtr transport = MakeItem(0, 0, {}, "OBSTACLE");
        transport->specialKind = "TRANSPORT";
        ItemPtr obstacle = MakeItem(0, 0, {});
        ItemPtr target = MakeItem(0, 0, {}, "BUILDING", "building");
        const ItemPtr items[] = {ItemPtr(), resource, transport, obstacle, target};
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 9; ++column) {
                LevelCell& cell = *modes->CellAt(row, column);
                cell.kind = kinds[random() % std::size(kinds)];
                cell.item = items[random() % std::size(items)];
            }
        for (int link = 0; link < 3; ++link) {
            const int row = int(random() % 7), column = int(random() % 9);
            const int linkedRow = int(random() % 7), linkedColumn = int(random() % 9);
            if (row == linkedRow && column == linkedColumn)
                continue;
            Link(*modes, row, column, linkedRow, linkedColumn);
            modes->CellAt(linkedRow, linkedColumn)->transferEnabled = random() % 4 != 0;
            modes->CellAt(row, column)->transferBusy = random() % 4 == 0;
        }
        // The query's target counts as free ground until the next query names another.
        modes->FindPath(false, 0, 0, 0, 0, target);
        for (const auto& [resources, unblocked] : {std::pair{false, false}, std::pair{true, false},
                                                   std::pair{false, true}, std::pair{true, true}}) {
            modes->SetModes(resources, unblocked);
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 9; ++column) {
                    std::vector<PathStep> listed;
                    modes->AdjacentCost(PathState(row * 9 + column), listed);
                    EXPECT_EQ(Pairs(listed), Pairs(StepByStep(*modes, row, column)))
                        << "round " << round << " cell " << row << "," << column << " modes " << resources
                        << unblocked;
                }
            modes->SetModes(false, false);
        }
    }
}

// The demo level's first shape: a river down columns 18 to 21 with a ford on row 10, and a cliff
// along row 14 west of it with one gap at its river end.
std::vector<std::string> RiverAndCliff() {
    std::vector<std::string> map(30, std::string(18, '.') + "####" + std::string(18, '.'));
    map[10] = std::string(40, '.');
    map[14] = std::string(17, '#') + ".####" + std::string(18, '.');
    return map;
}

TEST_F(LevelPaths, WorkersWalkTheWaysTheyAlwaysWalked) {
    // Of the shortest ways, the one each query has always given, as the scripted records rely on.
    LoadMap(RiverAndCliff());
    struct Case {
        std::pair<int, int> from, to;
        Path way;
    };
    const Case cases[] = {
        {{24, 3}, {5, 5}, {{24, 3},  {23, 4},  {22, 5},  {21, 6},  {20, 7},  {19, 8},  {19, 9},
                           {18, 10}, {17, 11}, {16, 12}, {15, 13}, {15, 14}, {15, 15}, {15, 16},
                           {14, 17}, {13, 16}, {12, 15}, {11, 14}, {10, 13}, {9, 12},  {8, 11},
                           {7, 10},  {7, 9},   {7, 8},   {6, 7},   {5, 6},   {5, 5}}},
        {{0, 22}, {29, 39}, {{0, 22},  {1, 23},  {2, 23},  {3, 24},  {4, 25},  {5, 26},  {6, 27},  {7, 28},
                             {8, 29},  {9, 30},  {10, 31}, {11, 32}, {12, 32}, {13, 32}, {14, 32}, {15, 32},
                             {16, 32}, {17, 33}, {18, 34}, {19, 35}, {20, 36}, {21, 36}, {22, 36}, {23, 36},
                             {24, 37}, {25, 37}, {26, 37}, {27, 38}, {28, 39}, {29, 39}}},
        {{29, 0}, {0, 39}, {{29, 0},  {28, 1},  {27, 2},  {26, 3},  {25, 4},  {24, 5},  {23, 6},  {22, 7},
                            {21, 8},  {20, 9},  {19, 10}, {18, 11}, {18, 12}, {17, 13}, {16, 14}, {15, 15},
                            {15, 16}, {14, 17}, {13, 17}, {12, 17}, {11, 17}, {10, 18}, {10, 19}, {10, 20},
                            {10, 21}, {9, 22},  {8, 23},  {7, 24},  {7, 25},  {7, 26},  {6, 27},  {5, 28},
                            {4, 29},  {3, 30},  {3, 31},  {3, 32},  {3, 33},  {2, 34},  {2, 35},  {2, 36},
                            {1, 37},  {0, 38},  {0, 39}}},
        {{0, 0}, {29, 16}, {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},
                            {7, 7},   {8, 8},   {9, 9},   {10, 10}, {11, 11}, {11, 12}, {12, 13},
                            {13, 14}, {13, 15}, {13, 16}, {14, 17}, {15, 17}, {16, 17}, {17, 17},
                            {18, 17}, {19, 17}, {20, 17}, {21, 17}, {22, 17}, {23, 17}, {24, 17},
                            {25, 17}, {26, 17}, {27, 17}, {28, 16}, {29, 16}}},
        {{13, 0}, {15, 0}, {{13, 0},  {13, 1},  {13, 2},  {13, 3},  {13, 4},  {13, 5},  {13, 6},
                            {13, 7},  {13, 8},  {13, 9},  {13, 10}, {13, 11}, {13, 12}, {13, 13},
                            {13, 14}, {13, 15}, {13, 16}, {14, 17}, {15, 16}, {15, 15}, {15, 14},
                            {15, 13}, {15, 12}, {15, 11}, {15, 10}, {15, 9},  {15, 8},  {15, 7},
                            {15, 6},  {15, 5},  {15, 4},  {15, 3},  {15, 2},  {15, 1},  {15, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.from.first, c.from.second, c.to.first, c.to.second), c.way)
            << c.from.first << "," << c.from.second << " to " << c.to.first << "," << c.to.second;
}

} // namespace
