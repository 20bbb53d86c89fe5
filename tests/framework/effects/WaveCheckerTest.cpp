/*
 * Floods small boards drawn as text and compares the wave's answer, drawn back as text, with an
 * expected picture. TextBoard answers the wave's questions from its rows and hands out one
 * counting item per distinct letter or digit, so a test sees both which cells were reached or
 * blocked and how often an item was woken. A test sizes the wave with a board, runs it and then
 * reads the cells. Resize takes the board by pointer, so the board is declared before the wave and
 * outlives it.
 */
#include "framework/effects/IWaveBoard.h"
#include "framework/effects/IWaveItem.h"
#include "framework/effects/WaveChecker.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Counts how often the wave woke it.
class CountingItem : public Pine::IWaveItem {
  public:
    void SetAccessible(bool accessible) override {
        EXPECT_TRUE(accessible);
        ++told;
    }
    int told = 0;
};

// A board drawn as text: '.' passable, '#' a bare wall, an upper-case letter a cell of the
// item of that letter (items may cover several cells), a digit a link cell whose partner is the
// other cell with the same digit (none when the digit stands alone). Link cells carry an item
// named by their digit.
class TextBoard : public Pine::IWaveBoard {
  public:
    TextBoard(std::vector<std::string> rows, int startRow, int startColumn)
        : cells(std::move(rows)), startRow(startRow), startColumn(startColumn) {
        // Cells with the same character share one item, so "TT" counts on a single counter. Items
        // are made here only: a test that edits cells later may add '.' and '#', but a new letter
        // would have no item.
        for (const std::string& row : cells)
            for (char c : row)
                if (c != '.' && c != '#' && !items.count(c))
                    items[c] = std::make_unique<CountingItem>();
    }
    void GetStartCell(int& row, int& column) override {
        row = startRow;
        column = startColumn;
    }
    // There is no range check, so the wave must ask only about cells inside the grid, and the rows
    // must be of equal length.
    bool IsPassable(int row, int column) override { return cells[row][column] == '.'; }
    bool IsBlocked(int row, int column) override { return !IsPassable(row, column); }
    bool IsLinkCell(int row, int column) override {
        return isdigit(static_cast<unsigned char>(cells[row][column]));
    }
    void GetLinkedCell(int& linkedRow, int& linkedColumn, int row, int column) override {
        // Far outside the board, so a digit that stands alone gives a cell that cannot be mistaken
        // for a partner.
        linkedRow = linkedColumn = -10000;
        for (int r = 0; r < int(cells.size()); ++r)
            for (int c = 0; c < int(cells[r].size()); ++c)
                if ((r != row || c != column) && cells[r][c] == cells[row][column]) {
                    linkedRow = r;
                    linkedColumn = c;
                }
    }
    Pine::IWaveItem* GetWaveItem(int row, int column) override {
        auto found = items.find(cells[row][column]);
        return found == items.end() ? nullptr : found->second.get();
    }
    int told(char item) const { return items.at(item)->told; }
    int rows() const { return int(cells.size()); }
    int columns() const { return int(cells[0].size()); }

    std::vector<std::string> cells;
    int startRow, startColumn;
    std::map<char, std::unique_ptr<CountingItem>> items;
};

// The wave's answer drawn back as text: 'o' reached, 'x' blocked, ' ' not visited.
std::vector<std::string> drawWave(const Pine::WaveChecker& wave) {
    std::vector<std::string> picture;
    for (int row = 0; row < wave.GetRows(); ++row) {
        // The cell state indexes " ox", so this relies on 0 for not visited, 1 for reached and 2
        // for blocked.
        std::string line;
        for (int column = 0; column < wave.GetColumns(); ++column)
            line += " ox"[wave.GetCell(row, column)];
        picture.push_back(line);
    }
    return picture;
}

struct WaveCase {
    const char* what;
    std::vector<std::string> board;
    int startRow, startColumn;
    std::vector<std::string> expected;
    // Counts wake-ups per item, summed over its cells. Items left out of the map are not checked.
    std::map<char, int> told;
};

// An item is woken once per blocked cell, not once per touch: in the third board each T cell
// borders two reached cells, yet the count is 2. A lone link cell is reached and passed through,
// which the cell below the '2' shows, but its item is not woken. With a partner, both ends are
// reached and the shared item is woken twice, even when the partner sits among walls.
TEST(WaveChecker, FloodsSmallBoards) {
    // clang-format off
    const WaveCase cases[] = {
        {"a start cell the wave cannot enter",
         {"...",
          ".A.",
          "..."},
         1, 1,
         {"   ",
          " x ",
          "   "},
         {{'A', 1}}},
        {"a corridor ending at a tree",
         {"#####",
          "...TT",
          "#####"},
         1, 0,
         {"xxx  ",
          "ooox ",
          "xxx  "},
         {{'T', 1}}},
        {"a tree touched on two of its cells",
         {"....",
          ".TT.",
          "####"},
         0, 0,
         {"oooo",
          "oxxo",
          "x  x"},
         {{'T', 2}}},
        {"a link into a walled region",
         {"..1#....",
          "####1.#.",
          "....##..",
          },
         0, 0,
         {"oooxoooo",
          "xxxxooxo",
          "    xxoo"},
         {{'1', 2}}},
        {"a link without a partner",
         {"..2#...",
          "##.#..."},
         0, 0,
         {"ooox   ",
          "xxox   "},
         {{'2', 0}}},
        {"a link whose partner sits in a wall",
         {".3#3",
          "####"},
         0, 0,
         {"ooxo",
          "xx x"},
         {{'3', 2}}},
    };
    // clang-format on
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TextBoard board(c.board, c.startRow, c.startColumn);
        Pine::WaveChecker wave;
        wave.Resize(board.rows(), board.columns(), &board);
        wave.Run();
        EXPECT_EQ(drawWave(wave), c.expected);
        for (const auto& [item, count] : c.told)
            EXPECT_EQ(board.told(item), count) << item;
        // IsReached must be false for blocked cells as well as for those not visited.
        for (int row = 0; row < board.rows(); ++row)
            for (int column = 0; column < board.columns(); ++column)
                EXPECT_EQ(wave.IsReached(row, column), c.expected[row][column] == 'o');
    }
}

TEST(WaveChecker, RerunsFromScratchAndClears) {
    // clang-format off
    TextBoard board({"..A",
                     "..."},
                    0, 0);
    // clang-format on
    Pine::WaveChecker wave;
    wave.Resize(2, 3, &board);
    wave.Run();
    EXPECT_EQ(drawWave(wave), (std::vector<std::string>{"oox", "ooo"}));
    // Edited without a new Resize, so the second run has to ask the board again. The right cell of
    // this row is now cut off by A and the wall and must turn blank, not keep its old 'o'.
    board.cells[1] = "##.";
    wave.Run();
    EXPECT_EQ(drawWave(wave), (std::vector<std::string>{"oox", "xx "}));
    // One wake-up per run; the counter is not reset in between.
    EXPECT_EQ(board.told('A'), 2);
    wave.Clear();
    // Clearing blanks the cells but keeps the 2 by 3 size.
    EXPECT_EQ(drawWave(wave), (std::vector<std::string>{"   ", "   "}));
    wave.Resize(1, 1, &board);
    EXPECT_EQ(drawWave(wave), (std::vector<std::string>{" "}));
}

TEST(WaveChecker, RefusesAGridOfAThousandMillionCells) {
    Pine::WaveChecker wave;
    // 2^15 times 2^15 is 2^30, which still fits a 32-bit int, so the refusal does not depend on
    // the product overflowing.
    EXPECT_THROW(wave.Resize(1 << 15, 1 << 15, nullptr), std::bad_alloc);
}

} // namespace
