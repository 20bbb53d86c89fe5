/*
 * Exercises the board's grid: cell kinds and fog read from a level file, cells taken and given
 * back by items, and the wave that works out which cells can be reached. Maps are written as text,
 * go through the real loader in the fixture and are then read back from the board. A cell's kind,
 * baseKind and item link work together: occupying saves the old kind and sets the link, and
 * releasing undoes this only where the link still points at that item. Events wait on the bus
 * until DeliveredEvents dispatches them, so a test empties it before the step it wants to watch.
 */
#include "engine/system/KMiscTools.h"
#include "game/board/GameEventId.h"
#include "tests/game/board/LevelBoardFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Pine::LevelBoard;

class LevelGrid : public BoardOnLevel {};

const std::string kFogRow(64, '0');

// By default a clear fog grid of the full size; other counts serve the cases that must be refused.
std::vector<std::string> FogRows(int count = 44) {
    return std::vector<std::string>(std::size_t(count), kFogRow);
}

TEST_F(LevelGrid, PassabilityRowsSetTheCellKindsAndTheLevelsCounts) {
    // Only '0' blocks; every other character, a blank too, is free ground.
    LoadRaw({"01x 2", "10000", "9..0a"}, 5, 3);
    EXPECT_TRUE(fatals.empty());
    EXPECT_EQ(board->GetColumnCount(), 5);
    EXPECT_EQ(board->GetRowCount(), 3);
    EXPECT_EQ(board->GetCellCount(), 15);
    // Each digit is a kind number, 1 free and 2 blocked. "01x 2" becomes 21111: the file's '0'
    // turns into kind 2, while its '2' is just another free cell.
    const std::vector<std::string> expected = {"21111", "12222", "11121"};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 5; ++column) {
            const auto cell = board->CellAt(row, column);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->kind, expected[row][column] - '0') << row << "," << column;
            // A wall from the file shows in kind alone; baseKind is filled in when an item takes
            // the cell.
            EXPECT_EQ(cell->baseKind, LevelCell::KIND_FREE);
            EXPECT_EQ(cell->row, row);
            EXPECT_EQ(cell->column, column);
            EXPECT_FALSE(cell->item);
        }
}

TEST_F(LevelGrid, GridsThatDoNotMatchTheirCountsAreFatal) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> fog;
        std::string fatal;
    };
    // The message names the level file and, for a wrong width, the row in two digits counted from
    // 00.
    const std::string bad = "LevelBoard: error in res/xml/levels/level01.xml - ";
    std::vector<std::string> shortFog = FogRows();
    // Row 7 drops to 63 marks; the other copy below grows to 65 in row 43, the last one.
    shortFog[7].pop_back();
    std::vector<std::string> longFog = FogRows();
    longFog[43] += "1";
    const Case cases[] = {
        {"no rows", {}, {}, bad + "no passabilities: 3 rows of 3 columns expected"},
        {"a row too few", {"111", "111"}, {}, bad + "wrong passabilities rows count: 3 expected, 2 found"},
        {"a row too many", {"111", "111", "111", "111"}, {}, bad + "wrong passabilities rows count: 3 expected, 4 found"},
        {"a short row",
         {"111", "111", "11"},
         {},
         bad + "wrong passabilities columns count in line '02': 3 expected, 2 found"},
        {"a long row",
         {"1111", "111", "111"},
         {},
         bad + "wrong passabilities columns count in line '00': 3 expected, 4 found"},
        {"43 fog rows", {"111", "111", "111"}, FogRows(43), bad + "wrong fog rows count: 44 expected, 43 found"},
        {"45 fog rows", {"111", "111", "111"}, FogRows(45), bad + "wrong fog rows count: 44 expected, 45 found"},
        {"a short fog row",
         {"111", "111", "111"},
         shortFog,
         bad + "wrong fog columns count in line '07': 64 expected, 63 found"},
        {"a long fog row",
         {"111", "111", "111"},
         longFog,
         bad + "wrong fog columns count in line '43': 64 expected, 65 found"},
    };
    for (const Case& c : cases) {
        // The list is compared whole, so a case must raise exactly one message, and leftovers from
        // the case before would break the comparison.
        fatals.clear();
        // The declared size stays 3 by 3; only the rows themselves vary.
        LoadRaw(c.rows, 3, 3, c.fog);
        EXPECT_EQ(fatals, std::vector<std::string>{c.fatal}) << c.name;
    }
}

TEST_F(LevelGrid, TheFogGridIsAlways64By44) {
    // A level without fog rows has clear fog.
    LoadMap({"....", "...."});
    // 64 times 44 is 2816 whatever the size of the map, here 4 columns by 2 rows.
    EXPECT_EQ(board->GetFogGrid(), std::vector<int>(2816, 0));
    EXPECT_FALSE(board->IsCellFogged(0, 0));

    // A board 40 columns wide still takes 44 fog rows of 64 marks: '1' and '2' fog, the rest not.
    std::vector<std::string> fog = FogRows();
    // Four marks and sixty zeros make the 64 a row needs. Marks 1 and 2 keep their own values in
    // the grid, while x reads as 0.
    fog[0] = "12x0" + std::string(60, '0');
    fog[43] = std::string(63, '0') + "2";
    LoadMap(std::vector<std::string>(30, std::string(40, '.')), fog);
    EXPECT_TRUE(fatals.empty());
    const std::vector<int>& grid = board->GetFogGrid();
    ASSERT_EQ(grid.size(), 2816u);
    EXPECT_EQ((std::vector<int>{grid[0], grid[1], grid[2], grid[3]}), (std::vector<int>{1, 2, 0, 0}));
    // The last mark of the last row: 43 * 64 + 63 = 2815.
    EXPECT_EQ(grid[2815], 2);
    EXPECT_TRUE(board->IsCellFogged(0, 0));
    EXPECT_TRUE(board->IsCellFogged(0, 1));
    EXPECT_FALSE(board->IsCellFogged(0, 2));
    // The map has only 30 rows of 40 columns, so this cell is off the board but still inside the
    // fog grid.
    EXPECT_TRUE(board->IsCellFogged(43, 63));
}

TEST_F(LevelGrid, CellIndicesOutsideTheGridAreLoggedAndClamped) {
    KMiscTools::enableLog(dir.file("log.txt").c_str(), "grid", "test", false);
    LoadMap(std::vector<std::string>(44, std::string(64, '.')));
    EXPECT_EQ(board->CellToIndex(3, 5), 3 * 64 + 5);
    EXPECT_EQ(board->CellToIndex(43, 63), 2815);
    // Row 44 would give 2816, one past the end, and row -1 would give -64; they are pulled to the
    // last and the first index.
    EXPECT_EQ(board->CellToIndex(44, 0), 2815);
    EXPECT_EQ(board->CellToIndex(-1, 0), 0);
    // Closed first, so that the text is in the file when it is read.
    KMiscTools::closeLog();
    const std::string log = testsupport::readFile(dir.file("log.txt"));
    EXPECT_NE(log.find("CellToIndex: wrong cell(c:0, r:44)"), std::string::npos) << log;
    EXPECT_NE(log.find("CellToIndex: wrong cell(c:0, r:-1)"), std::string::npos) << log;
}

TEST_F(LevelGrid, CellLookupsStayInsideTheGrid) {
    LoadMap({"...#", "....", "#..."});
    EXPECT_EQ(board->GetCell(3, 0)->kind, LevelCell::KIND_BLOCKED);
    // GetCell takes column then row, CellAt takes row then column, and both hand out the same cell
    // object.
    EXPECT_EQ(board->CellAt(0, 3).get(), board->GetCell(3, 0).get());
    // A column past the right edge is not the next row's first cell.
    EXPECT_FALSE(board->GetCell(4, 1));
    // Worked out as a flat index, column -1 of row 1 would be 3, the wall at the end of row 0.
    EXPECT_FALSE(board->GetCell(-1, 1));
    EXPECT_FALSE(board->CellAt(3, 0));
    // A cell without an item gives null, but a cell off the board throws, so callers have to stay
    // inside the grid.
    EXPECT_FALSE(board->GetItemAtCell(1, 1));
    EXPECT_THROW(board->GetItemAtCell(3, 0), ptr::NullPointerException);
    EXPECT_TRUE(board->IsCellKind(2, 0, LevelCell::KIND_BLOCKED));
    EXPECT_FALSE(board->IsCellKind(2, 1, LevelCell::KIND_BLOCKED));
}

TEST_F(LevelGrid, OccupyingAndReleasingCellsKeepsWhatLayUnderTheItem) {
    // With setKind false an open or blocked cell becomes occupied, kind 3; with setKind true an
    // open one takes the kind passed in, here the station kind 5. The kind it had goes to
    // baseKind, from which releasing restores it.
    struct Case {
        int kindBefore;
        bool setKind;
        int kindWhileOccupied;
        int baseWhileOccupied;
        bool linked;
        int kindAfterRelease;
    };
    // The fourth row is the exception: a station cell is saved as free, 1, so it is released as
    // free and not as a station. In the blocked row with setKind the cell keeps kind 2 and gets no
    // link, so the release passes it by.
    const Case cases[] = {
        {LevelCell::KIND_FREE, false, 3, 1, true, 1},
        {LevelCell::KIND_BLOCKED, false, 3, 2, true, 2},
        {LevelCell::KIND_TRANSFER, false, 3, 6, true, 6},
        {LevelCell::KIND_STATION, false, 3, 1, true, 1},
        // A station's own cells: a blocked one is never turned into another kind.
        {LevelCell::KIND_FREE, true, 5, 1, true, 1},
        {LevelCell::KIND_BLOCKED, true, 2, 1, false, 2},
        {LevelCell::KIND_TRANSFER, true, 5, 6, true, 6},
    };
    LoadMap({"....", "...."});
    for (const Case& c : cases) {
        // The same cell serves every case and only its kind is set here, so each release has to
        // leave baseKind free and the item link empty for the next one.
        board->CellAt(1, 2)->kind = c.kindBefore;
        ItemPtr item = MakeItem(1, 2, {{0, 0}});
        board->OccupyItemCells(c.setKind, LevelCell::KIND_STATION, item);
        const auto cell = board->CellAt(1, 2);
        EXPECT_EQ(cell->kind, c.kindWhileOccupied) << c.kindBefore << c.setKind;
        EXPECT_EQ(cell->baseKind, c.baseWhileOccupied) << c.kindBefore << c.setKind;
        EXPECT_EQ(board->IsCellOfItem(1, 2, item), c.linked) << c.kindBefore << c.setKind;
        board->ReleaseItemCells(item);
        EXPECT_EQ(cell->kind, c.kindAfterRelease) << c.kindBefore << c.setKind;
        EXPECT_EQ(cell->baseKind, LevelCell::KIND_FREE);
        EXPECT_FALSE(cell->item);
    }
}

TEST_F(LevelGrid, ReleasingAnItemLeavesCellsItDoesNotHold) {
    LoadMap({"..#.", "...."});
    // A station across a blocked cell takes only the open ones.
    ItemPtr station = MakeItem(0, 1, {{0, 0}, {1, 0}, {2, 0}}, "BUILDING", "building");
    board->OccupyItemCells(true, LevelCell::KIND_STATION, station);
    EXPECT_EQ(board->CellAt(0, 2)->kind, LevelCell::KIND_BLOCKED);
    board->ReleaseItemCells(station);
    EXPECT_EQ(board->CellAt(0, 2)->kind, LevelCell::KIND_BLOCKED) << "the wall opened";
    EXPECT_EQ(board->CellAt(0, 1)->kind, LevelCell::KIND_FREE);

    // A cell another item has taken since stays that item's.
    ItemPtr first = MakeItem(1, 0, {{0, 0}, {1, 0}});
    // Stands on (1, 1), the second of the two cells the first item covers.
    ItemPtr second = MakeItem(1, 1, {{0, 0}});
    board->OccupyItemCells(false, 0, first);
    board->OccupyItemCells(false, 0, second);
    // The first item's own list still names both cells, so the link in the cell has to decide: (1,
    // 0) is freed, while (1, 1) now belongs to the second item.
    board->ReleaseItemCells(first);
    EXPECT_EQ(board->GetItemAtCell(1, 1).get(), second.get());
    EXPECT_EQ(board->CellAt(1, 1)->kind, LevelCell::KIND_OCCUPIED);
    EXPECT_EQ(board->CellAt(1, 0)->kind, LevelCell::KIND_FREE);
}

TEST_F(LevelGrid, AnItemTakesEachOfItsCellsAndOccupyingTellsTheBoard) {
    LoadMap({".....", ".....", "....."});
    // Empties the bus, so that the list checked below holds just what occupying posts.
    DeliveredEvents();
    // Cells at offsets (0,0), (1,0) and (1,1) from (1, 2): (1,2), (1,3) and (2,3).
    ItemPtr item = MakeItem(1, 2, {{0, 0}, {1, 0}, {1, 1}});
    // The wave has to run once on the open map; otherwise finding (1, 3) unreached after occupying
    // would prove nothing.
    board->ResetWave();
    EXPECT_TRUE(board->GetWaveChecker().IsReached(1, 3));
    board->OccupyItemCells(false, 0, item);
    for (auto [row, column] : {std::pair{1, 2}, {1, 3}, {2, 3}})
        EXPECT_TRUE(board->IsCellOfItem(row, column, item)) << row << "," << column;
    EXPECT_FALSE(board->IsCellOfItem(1, 1, item));
    EXPECT_FALSE(board->IsCellOfItem(1, 2, ItemPtr()));
    EXPECT_EQ(board->GetItemAtCell(2, 3).get(), item.get());
    // One event for the whole item, not one for each of its three cells, with the board as sender.
    EXPECT_EQ(DeliveredEvents(), (std::vector<std::pair<int, void*>>{
                                     {int(Pine::GameEventId::board_items_changed), board.get()}}));
    // The wave ran again: the item's cells no longer carry it.
    EXPECT_FALSE(board->GetWaveChecker().IsReached(1, 3));
    // Still reached, since the wave can go round the item through the open row 0.
    EXPECT_TRUE(board->GetWaveChecker().IsReached(1, 4));

    // Releasing posts nothing and leaves the wave as it was.
    board->ReleaseItemCells(item);
    // The cell is free again while the wave still calls it unreached; it takes a new run of the
    // wave to bring that up to date.
    EXPECT_EQ(board->CellAt(1, 3)->kind, LevelCell::KIND_FREE);
    EXPECT_TRUE(DeliveredEvents().empty());
    EXPECT_FALSE(board->GetWaveChecker().IsReached(1, 3));

    // A cell off the board is a broken item.
    ItemPtr overTheEdge = MakeItem(2, 4, {{0, 0}, {1, 0}});
    // The board is five columns wide, so the second offset asks for column 5 of row 2.
    EXPECT_THROW(board->OccupyItemCells(false, 0, overTheEdge), ptr::NullPointerException);
}

// Links (row 0, column 1) with (row 2, column 3) as a transfer's two ends.
void Link(LevelBoard& board, bool nearEnabled = true, bool farEnabled = true) {
    // The ends name each other both by cell pointer and by row and column, and the two forms have
    // to agree. transferBusy is not touched here, so a test that set it clears it separately.
    auto near = board.CellAt(0, 1);
    auto far = board.CellAt(2, 3);
    near->kind = far->kind = LevelCell::KIND_TRANSFER;
    near->linkedCell = far;
    far->linkedCell = near;
    near->linkedRow = 2;
    near->linkedColumn = 3;
    far->linkedRow = 0;
    far->linkedColumn = 1;
    near->transferEnabled = nearEnabled;
    far->transferEnabled = farEnabled;
}

TEST_F(LevelGrid, TheWaveSeesPassableCellsLinksAndItems) {
    LoadMap({"....", "..#.", "...."});
    // Output arguments, row first, reused by the calls below; starting at -1 shows that
    // GetStartCell has written them.
    int row = -1, column = -1;
    board->GetStartCell(row, column);
    EXPECT_EQ(std::pair(row, column), std::pair(0, 0));

    struct Case {
        int kind;
        bool passable;
    };
    // Of these kinds only 1 and 5, free and station, are passable. A transfer, 6, is not; its
    // crossing is reported by IsLinkCell instead.
    for (const Case& c : {Case{0, false}, {1, true}, {2, false}, {3, false}, {5, true}, {6, false}}) {
        board->CellAt(1, 1)->kind = c.kind;
        EXPECT_EQ(board->IsPassable(1, 1), c.passable) << c.kind;
        EXPECT_EQ(board->IsBlocked(1, 1), !c.passable) << c.kind;
    }
    // Outside the level the wave meets walls.
    EXPECT_FALSE(board->IsPassable(0, 4));
    EXPECT_TRUE(board->IsBlocked(3, 0));
    EXPECT_FALSE(board->IsLinkCell(-1, 0));
    // Off the board this lookup gives null, where GetItemAtCell throws.
    EXPECT_EQ(board->GetWaveItem(0, 9), nullptr);

    Link(*board);
    EXPECT_TRUE(board->IsLinkCell(0, 1));
    EXPECT_TRUE(board->IsLinkCell(2, 3));
    board->GetLinkedCell(row, column, 0, 1);
    EXPECT_EQ(std::pair(row, column), std::pair(2, 3));
    // A suspended end offers no crossing but still names its partner.
    board->CellAt(0, 1)->transferBusy = true;
    // The busy flag counts for IsLinkCell alone; GetLinkedCell ignores it.
    EXPECT_FALSE(board->IsLinkCell(0, 1));
    board->GetLinkedCell(row, column, 0, 1);
    EXPECT_EQ(std::pair(row, column), std::pair(2, 3));
    // Without the partner's enabled flag the link is not there at all.
    Link(*board, true, false);
    // Cleared so that the far end's missing enabled flag is the one reason left to refuse the
    // link.
    board->CellAt(0, 1)->transferBusy = false;
    EXPECT_FALSE(board->IsLinkCell(0, 1));
    board->GetLinkedCell(row, column, 0, 1);
    EXPECT_EQ(std::pair(row, column), std::pair(LevelBoard::kNoCell, LevelBoard::kNoCell));
    // An ordinary cell without a link gives the same kNoCell pair.
    board->GetLinkedCell(row, column, 1, 0);
    EXPECT_EQ(std::pair(row, column), std::pair(LevelBoard::kNoCell, LevelBoard::kNoCell));

    // The wave wakes the item standing on the cell.
    ItemPtr item = MakeItem(2, 0, {{0, 0}});
    board->OccupyItemCells(false, 0, item);
    EXPECT_EQ(board->GetWaveItem(2, 0), static_cast<Pine::IWaveItem*>(item.get()));
}

TEST_F(LevelGrid, ClearingTheGridResetsEveryCell) {
    LoadMap({"..#", "...", "..."});
    ItemPtr item = MakeItem(0, 0, {{0, 0}});
    board->OccupyItemCells(false, 0, item);
    // Goal first, then start: a search from (0, 1) to (2, 2), made so that the board has a path
    // target item to drop.
    board->FindPath(false, 2, 2, 0, 1, item);
    board->ClearGrid();
    EXPECT_FALSE(board->CellAt(0, 0)->item);
    // The cells themselves survive clearing, and the wall at (0, 2) turns into free ground.
    EXPECT_EQ(board->CellAt(0, 2)->kind, LevelCell::KIND_FREE);
    // Emptied outright, unlike the fog of a level without fog rows, which is 2816 zeros.
    EXPECT_TRUE(board->GetFogGrid().empty());
    EXPECT_FALSE(board->GetPathTargetItem());
    // Neither the cell nor the path target may keep a reference; the local pointer is the one
    // left.
    EXPECT_EQ(item.useCount(), 1);
}

} // namespace
