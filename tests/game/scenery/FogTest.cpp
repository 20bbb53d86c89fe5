#include "game/scenery/Fog.h"

#include "tests/game/board/LevelBoardFixture.h"
#include "tests/game/scenery/VisualsTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Pine::Fog;
using visualstest::DrawRecorder;

// A fog grid with the given cells set, 64 x 44 in row order.
std::vector<int> Grid(std::initializer_list<std::tuple<int, int, int>> cells) {
    std::vector<int> grid(size_t(Fog::kColumns) * Fog::kRows, 0);
    for (auto [row, column, value] : cells)
        grid[size_t(row) * Fog::kColumns + size_t(column)] = value;
    return grid;
}

class FogTest : public visualstest::VisualsFixture {
  protected:
    // A fog of the episode without a board.
    std::unique_ptr<Fog> Make(const std::string& episode, const std::vector<int>& grid) {
        auto fog = std::make_unique<Fog>();
        fog->episode = episode;
        fog->Init(grid, nullptr);
        return fog;
    }
};

// Values above 0 fog a cell; 2 also puts a cloud (a fire in the fourth episode) on it.
TEST_F(FogTest, CellsOfValueOneAndTwoAreFoggedAndTwoIsASource) {
    auto fog = Make("EP03", Grid({{0, 0, 1}, {5, 7, 2}, {43, 63, 2}, {10, 10, 3}}));
    struct Case {
        int row, column;
        bool fogged;
    };
    for (const Case& c : {Case{0, 0, true}, Case{5, 7, true}, Case{43, 63, true}, Case{10, 10, true},
                          Case{0, 1, false}, Case{44, 0, false}, Case{-1, 0, false}, Case{0, 64, false}})
        EXPECT_EQ(fog->IsCellFogged(c.row, c.column), c.fogged) << c.row << "," << c.column;
    EXPECT_EQ(fog->fogCells.size(), 4u);
    ASSERT_EQ(fog->sourceCells.size(), 2u);
    ASSERT_EQ(fog->clouds.size(), 2u);
    const Pine::Particle& cloud = fog->clouds[0];
    EXPECT_FLOAT_EQ(cloud.x, 7 * 16 + 8.0f);
    EXPECT_FLOAT_EQ(cloud.y, 5 * 16 + 8.0f);
    EXPECT_FLOAT_EQ(cloud.alpha, 1.0f);
    EXPECT_GE(cloud.startScale, 0.3f);
    EXPECT_LE(cloud.startScale, 0.8f);
    EXPECT_GE(cloud.lifetime, 5000);
    EXPECT_LE(cloud.lifetime, 6000);
    EXPECT_EQ(cloud.wobbleAmplitude, 10.0f);
    EXPECT_TRUE(fog->fires.GetItems().empty());
    // Clouds never fade: they sway long past their lifetime.
    for (int i = 0; i < 1000; i++)
        fog->Update(10);
    EXPECT_FALSE(fog->clouds[0].dead);
    EXPECT_FLOAT_EQ(fog->clouds[0].alpha, 1.0f);
}

// Lifting frees every cell at once and fades the fog: with 16 ms updates it is off on the 63rd.
TEST_F(FogTest, LiftingFreesTheCellsAtOnceAndTheFogIsGoneOnUpdate63) {
    auto fog = Make("EP03", Grid({{3, 3, 2}, {3, 4, 1}}));
    fog->Lift();
    EXPECT_FALSE(fog->IsCellFogged(3, 3));
    EXPECT_FALSE(fog->IsCellFogged(3, 4));
    DrawRecorder g;
    g.names = {{fog->fogImage, "fog"}};
    fog->Draw(&g);
    EXPECT_EQ(g.calls, (std::vector<std::string>{"triangles fog 2"})) << "still seen while it fades";
    for (int update = 1; update <= 63; update++) {
        fog->Update(16);
        ASSERT_EQ(fog->on, update < 63) << "update " << update;
    }
    DrawRecorder after;
    fog->Draw(&after);
    EXPECT_TRUE(after.calls.empty());
    fog->Reset();
    EXPECT_TRUE(fog->on);
    EXPECT_FALSE(fog->lifting);
    EXPECT_FLOAT_EQ(fog->density, 1.0f);
}

// Only the third episode shows clouds (one batch, at the fog's density) and only the fourth
// fires; elsewhere the fog refuses clicks unseen.
TEST_F(FogTest, EachEpisodeShowsItsOwnFog) {
    const std::vector<int> grid = Grid({{1, 1, 2}, {1, 2, 2}, {2, 1, 2}, {2, 2, 1}});
    struct Case {
        const char* episode;
        std::vector<std::string> calls;
        int fires;
    };
    const Case cases[] = {
        {"EP01", {}, 0},
        {"EP02", {}, 0},
        {"EP03", {"triangles fog 6"}, 0},
        {"EP04", {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.episode);
        auto fog = Make(c.episode, grid);
        EXPECT_TRUE(fog->IsCellFogged(2, 2));
        ASSERT_EQ(int(fog->fires.GetItems().size()), c.fires);
        for (Pine::NPyroEffect* fire : fog->fires.GetItems())
            EXPECT_TRUE(fire->IsSpawning());
        fog->density = 0.5f;
        DrawRecorder g;
        g.names = {{fog->fogImage, "fog"}};
        g.SetColorizeImages(true);
        fog->Draw(&g);
        if (std::string(c.episode) == "EP04") {
            EXPECT_TRUE(g.calls.empty()) << "the fires draw through the particle device";
            continue;
        }
        EXPECT_EQ(g.calls, c.calls);
        for (const Pine::PineTriVertex& v : g.triangles)
            ASSERT_EQ(v.color >> 24, 127u) << "half the density";
        if (!g.states.empty()) {
            EXPECT_EQ(g.states[0], "255,255,255,255 mode 1 linear dx 0");
        }
        EXPECT_TRUE(g.GetColorizeImages()) << "the state comes back";
    }
}

// Lifting lets the fires' last flames burn out; the fog's end stops them.
TEST_F(FogTest, LiftedFiresStopEmittingAndEndWithTheFog) {
    auto fog = Make("EP04", Grid({{4, 4, 2}, {4, 5, 2}}));
    ASSERT_EQ(fog->fires.GetItems().size(), 2u);
    for (int i = 0; i < 10; i++)
        fog->Update(10);
    fog->Lift();
    for (Pine::NPyroEffect* fire : fog->fires.GetItems()) {
        EXPECT_FALSE(fire->spawning);
        EXPECT_TRUE(fire->running) << "its flames play out";
    }
    for (int i = 0; i < 101 && fog->on; i++)
        fog->Update(10);
    EXPECT_FALSE(fog->on);
    for (Pine::NPyroEffect* fire : fog->fires.GetItems())
        EXPECT_FALSE(fire->running);
}

} // namespace

namespace {

// The board's own fog, reached as the idol guard reaches it.
class FogBoard : public Pine::LevelBoard {
  public:
    Pine::Fog& GetFog() { return dynamic_cast<Pine::Fog&>(*fog); }
};

class FogOnBoard : public BoardOnLevel {};

// On a level's board: the items under the fog stay hidden and their cells refuse clicks until
// the fog lifts; then they show at once, every cell answers, and the fog is gone on the 63rd
// update of 16 ms.
TEST_F(FogOnBoard, LiftingShowsTheHiddenItemsAndFreesTheirCells) {
    std::vector<std::string> fogRows(44, std::string(64, '0'));
    fogRows[2].replace(2, 3, "121");
    fogRows[3].replace(2, 3, "111");
    LoadMap({"........", "........", "........", "........", "........"}, fogRows);
    auto* fogBoard = new FogBoard();
    board.reset(fogBoard);
    board->InitGrid(level);
    ItemPtr hiddenItem = MakeItem(2, 3, {{0, 0}});
    ItemPtr clearItem = MakeItem(1, 3, {{0, 0}});
    board->OccupyItemCells(false, 0, hiddenItem);
    board->OccupyItemCells(false, 0, clearItem);
    hiddenItem->hidden = true; // as the board places items under fog
    Pine::Fog& fog = fogBoard->GetFog();
    EXPECT_EQ(fog.fogCells.size(), 6u);
    EXPECT_EQ(fog.sourceCells.size(), 1u);
    EXPECT_TRUE(board->IsCellFogged(2, 3));
    EXPECT_TRUE(board->IsCellFogged(3, 4));
    EXPECT_FALSE(board->IsCellFogged(1, 3));

    fog.Lift();
    EXPECT_FALSE(hiddenItem->hidden);
    EXPECT_FALSE(clearItem->hidden);
    for (int row = 0; row < 5; row++)
        for (int column = 0; column < 8; column++)
            ASSERT_FALSE(board->IsCellFogged(row, column)) << row << "," << column;
    int update = 0;
    while (fog.on && update < 100) {
        fog.Update(16);
        update++;
    }
    EXPECT_EQ(update, 63);
}

} // namespace
