#include "framework/events/EventsManager.h"
#include "framework/util/FatalError.h"
#include "game/board/LevelBoard.h"
#include "game/level/LevelData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The demo level of the data tree beside the test program, laid on a board: its river down
// columns 18 to 21 and its cliff along row 14 with one gap at column 17, and its fog.

namespace {

class DemoGrid : public ::testing::Test {
  protected:
    void SetUp() override {
        previous = Pine::SetFatalErrorHandler([this](const std::string& text) { fatals.push_back(text); });
        new Pine::EventsManager();
        level.reset(new LevelData());
        ASSERT_TRUE(level->LoadLevelFile("level01"));
        board = std::make_unique<Pine::LevelBoard>();
        board->InitGrid(level);
    }
    void TearDown() override { Pine::SetFatalErrorHandler(previous); }

    std::vector<std::string> fatals;
    Pine::FatalErrorHandler previous;
    ptr::CountedPointer<LevelData> level;
    std::unique_ptr<Pine::LevelBoard> board;
};

TEST_F(DemoGrid, TheLevelsGridAndFogLieOnTheBoard) {
    EXPECT_TRUE(fatals.empty());
    EXPECT_EQ(board->GetColumnCount(), 40);
    EXPECT_EQ(board->GetRowCount(), 30);
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 40; ++column) {
            // Row 10 is the ground the bridge stands on: its item holds it until it is built.
            const bool river = column >= 18 && column <= 21 && row != 10;
            const bool cliff = row == 14 && column <= 16;
            EXPECT_EQ(board->IsCellKind(row, column, LevelCell::KIND_BLOCKED), river || cliff)
                << row << "," << column;
        }
    ASSERT_EQ(board->GetFogGrid().size(), 2816u);
    EXPECT_TRUE(board->IsCellFogged(0, 0));
    EXPECT_TRUE(board->IsCellFogged(13, 16));
    EXPECT_FALSE(board->IsCellFogged(14, 0));
    EXPECT_FALSE(board->IsCellFogged(0, 18));
}

TEST_F(DemoGrid, PathsFindTheGapInTheCliffAndNoWayOverTheRiver) {
    // From the castle's corner up to the fogged north-west: through the cliff's one gap.
    const Pine::LevelBoard::Path& path =
        board->FindPath(false, 5, 5, 24, 3, ptr::CountedPointer<Pine::LevelItem>());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), std::pair(24, 3));
    EXPECT_EQ(path.back(), std::pair(5, 5));
    bool throughGap = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto [row, column] = path[i];
        EXPECT_TRUE(board->IsCellKind(row, column, LevelCell::KIND_FREE)) << row << "," << column;
        throughGap = throughGap || (row == 14 && column == 17);
        if (i > 0) {
            EXPECT_LE(std::abs(row - path[i - 1].first), 1);
            EXPECT_LE(std::abs(column - path[i - 1].second), 1);
        }
    }
    EXPECT_TRUE(throughGap);
    // Without the level's items the river's one crossing is the ground under the bridge.
    const Pine::LevelBoard::Path& crossing =
        board->FindPath(false, 2, 30, 2, 5, ptr::CountedPointer<Pine::LevelItem>());
    ASSERT_FALSE(crossing.empty());
    for (const auto& [row, column] : crossing)
        if (column >= 18 && column <= 21)
            EXPECT_EQ(row, 10) << column;
    EXPECT_FALSE(board->FindPath(false, 29, 39, 0, 22, ptr::CountedPointer<Pine::LevelItem>()).empty());
}

} // namespace
