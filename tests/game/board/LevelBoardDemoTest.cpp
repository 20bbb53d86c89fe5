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
    EXPECT_EQ(board->GetColumnCount(), 64);
    EXPECT_EQ(board->GetRowCount(), 44);
    for (int row = 0; row < 44; ++row)
        for (int column = 0; column < 64; ++column) {
            // Row 15 is the ground the bridge stands on: its item holds it until it is built.
            const bool river = column >= 28 && column <= 31 && row != 15;
            const bool cliff = row == 20 && column <= 26;
            EXPECT_EQ(board->IsCellKind(row, column, LevelCell::KIND_BLOCKED), river || cliff)
                << row << "," << column;
        }
    ASSERT_EQ(board->GetFogGrid().size(), 2816u);
    EXPECT_TRUE(board->IsCellFogged(0, 0));
    EXPECT_TRUE(board->IsCellFogged(19, 26));
    EXPECT_FALSE(board->IsCellFogged(20, 0));
    EXPECT_FALSE(board->IsCellFogged(0, 27));
}

TEST_F(DemoGrid, PathsFindTheGapInTheCliffAndNoWayOverTheRiver) {
    // From the castle's corner up to the fogged north-west: through the cliff's one gap.
    const Pine::LevelBoard::Path& path =
        board->FindPath(false, 7, 8, 36, 3, ptr::CountedPointer<Pine::LevelItem>());
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), std::pair(36, 3));
    EXPECT_EQ(path.back(), std::pair(7, 8));
    bool throughGap = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto [row, column] = path[i];
        EXPECT_TRUE(board->IsCellKind(row, column, LevelCell::KIND_FREE)) << row << "," << column;
        throughGap = throughGap || (row == 20 && column == 27);
        if (i > 0) {
            EXPECT_LE(std::abs(row - path[i - 1].first), 1);
            EXPECT_LE(std::abs(column - path[i - 1].second), 1);
        }
    }
    EXPECT_TRUE(throughGap);
    // Without the level's items the river's one crossing is the ground under the bridge.
    const Pine::LevelBoard::Path& crossing =
        board->FindPath(false, 3, 45, 3, 8, ptr::CountedPointer<Pine::LevelItem>());
    ASSERT_FALSE(crossing.empty());
    for (const auto& [row, column] : crossing)
        if (column >= 28 && column <= 31)
            EXPECT_EQ(row, 15) << column;
    EXPECT_FALSE(board->FindPath(false, 43, 63, 0, 32, ptr::CountedPointer<Pine::LevelItem>()).empty());
}

} // namespace
