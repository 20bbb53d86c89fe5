#include "engine/graphics/KTextureCount.h"
#include "engine/system/KMiscTools.h"
#include "framework/graphics/Graphics.h"
#include "game/effects/EffectsLayer.h"
#include "game/managers/LevelManager.h"
#include "tests/game/board/LevelTestSupport.h"

// The board's cheat keys on a real level: what each key changes, the line it logs, the win or
// loss it leads to, and that nothing happens without the cheat mode or for other characters.

namespace {

using Strings = std::vector<std::string>;

class CheatKeys : public leveltest::BoardFixture {
  protected:
    void TearDown() override {
        if (panelLayer) {
            ownBoard->SetHudLayer(nullptr);
            panelLayer->comets.Clear();
            panelLayer.reset();
        }
        leveltest::BoardFixture::TearDown();
    }
    // Level 90 (a day of 100000 ms, one goal) running, with a panel layer for the goals' comets.
    void StartLevel(bool cheatMode) {
        if (panelLayer) {
            ownBoard->SetHudLayer(nullptr);
            panelLayer->comets.Clear();
        } else {
            panelLayer = std::make_unique<Pine::EffectsLayer>();
        }
        StartOnBoard(90, "90");
        panelLayer->board = ownBoard.get();
        ownBoard->SetHudLayer(panelLayer.get());
        app->SetCheatMode(cheatMode);
        Play();
        // The day the game screen would set from the level's time.
        Pine::LevelManager& clock = *Board().GetLevelManager();
        clock.totalTime = 100000;
        clock.remainingTime = 100000;
        Take({});
    }
    // Types the keys and returns what the engine log received meanwhile.
    std::string Type(const std::wstring& keys) {
        const std::string path = logDir.file("log.txt");
        KMiscTools::enableLog(path.c_str(), "cheats", "test", false);
        for (wchar_t key : keys)
            Board().KeyChar(key);
        KMiscTools::closeLog();
        std::string log = testsupport::readFile(path);
        std::remove(path.c_str());
        return log;
    }
    // The log's lines that mention a cheat.
    static Strings CheatLines(const std::string& log) {
        Strings lines;
        size_t start = 0;
        while (start < log.size()) {
            size_t end = log.find('\n', start);
            if (end == std::string::npos)
                end = log.size();
            std::string line = log.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t at = line.find("CHEAT:");
            if (at != std::string::npos)
                lines.push_back(line.substr(at > 0 && line[at - 1] == '-' ? at - 1 : at));
            start = end + 1;
        }
        return lines;
    }
    struct View {
        bool bounds, wave, tiles, items, fast;
        bool operator==(const View&) const = default;
    };
    View Views() {
        Pine::LevelBoard& board = Board();
        return {board.showBounds, board.showWave, board.showTiles, board.drawItems,
                board.GetLevelManager()->fastWorkers};
    }

    testsupport::TempDir logDir;
    std::unique_ptr<Pine::EffectsLayer> panelLayer;
};

// Each key with the cheat mode on: the time left it sets, the views it toggles, its log lines and
// whether the level ends won or lost. The factors are single-precision: 0.9 leaves 89999 ms.
TEST_F(CheatKeys, EachKeyActsAndLogs) {
    struct Case {
        const wchar_t* keys;
        int expectedLeft; // -1: the clock is not touched
        View expectedViews;
        Strings expectedLog;
        bool won;
    };
    const View start{false, false, false, true, false};
    const Case cases[] = {
        {L"D", 10000, start, {"CHEAT: defeat level (D)"}, false},
        {L"E", 89999, start, {"CHEAT: complete level expert (E)"}, true},
        {L"V", 10000, start, {"CHEAT: complete level (V)"}, true},
        {L"F", -1, {false, false, false, true, true}, {"CHEAT: speed boost bonus enabled (F)"}, false},
        {L"FF",
         -1,
         start,
         {"CHEAT: speed boost bonus enabled (F)", "-CHEAT: speed boost bonus disabled (F)"},
         false},
        {L"B", -1, {true, false, false, true, false}, {}, false},
        {L"C", -1, {false, true, false, true, false}, {}, false},
        {L"T", -1, {false, false, true, true, false}, {}, false},
        {L"I", -1, {false, false, false, false, false}, {}, false},
        {L"BB", -1, start, {}, false},
        // Lower case and other characters are not cheat keys.
        {L"bdefrvx1 ", -1, start, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.keys)));
        StartLevel(true);
        Pine::LevelManager& clock = *Board().GetLevelManager();
        ASSERT_EQ(clock.totalTime, 100000);
        const int before = clock.remainingTime;
        EXPECT_EQ(CheatLines(Type(c.keys)), c.expectedLog);
        EXPECT_EQ(clock.remainingTime, c.expectedLeft < 0 ? before : c.expectedLeft);
        EXPECT_TRUE(Views() == c.expectedViews);
        Ticks(300);
        Strings ends = Take({15, 77, 78, 79});
        EXPECT_EQ(Board().IsWon(), c.won);
        if (c.won)
            EXPECT_EQ(ends, (Strings{"77", "78"}));
        else
            EXPECT_EQ(ends, Strings());
    }
}

// The tiles view's picture, a render target of the board's size, is made when T first shows it,
// not when the level starts, and it shows the cells as they were at the start: a free cell closed
// since still has its tile, a blocked cell has none.
TEST_F(CheatKeys, TheTilesPictureIsMadeWhenFirstShown) {
    StartLevel(true);
    leveltest::WorkersBoard& board = *ownBoard;
    EXPECT_EQ(board.GetTilesImage(), nullptr);
    LevelCell* closed = nullptr;
    LevelCell* blocked = nullptr;
    for (const auto& cell : board.GetCells()) {
        if (!closed && cell->kind == LevelCell::KIND_FREE)
            closed = cell.get();
        if (!blocked && cell->kind == LevelCell::KIND_BLOCKED)
            blocked = cell.get();
    }
    ASSERT_TRUE(closed && blocked);
    closed->kind = LevelCell::KIND_BLOCKED;

    const uint64_t targetsBefore = KTextureCount::targetsMade();
    Type(L"T");
    ASSERT_NE(board.GetTilesImage(), nullptr);
    EXPECT_EQ(board.GetTilesImage()->GetWidth(), board.GetColumnCount() * 16);
    EXPECT_EQ(board.GetTilesImage()->GetHeight(), board.GetRowCount() * 16);
    EXPECT_EQ(KTextureCount::targetsMade() - targetsBefore, 1u);
    const uint64_t made = KTextureCount::made();
    Type(L"TT");
    EXPECT_EQ(KTextureCount::made(), made) << "switched off and on, the view keeps its picture";

    {
        Pine::Graphics g(nullptr);
        g.SetColor(Pine::Color(0, 0, 0));
        g.FillRect(0, 0, 1024, 768);
        g.SetColor(Pine::Color(255, 255, 255));
        g.DrawImage(board.GetTilesImage(), 0, 0);
        Pine::Graphics::EndRenderTarget();
    }
    const std::vector<uint32_t> screen = Capture();
    const auto lit = [&screen](const LevelCell* cell) {
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                if (At(screen, cell->column * 16 + x, cell->row * 16 + y) != 0)
                    return true;
        return false;
    };
    EXPECT_TRUE(lit(closed));
    EXPECT_FALSE(lit(blocked));
}

// After D the day runs out at 10 % and the level is lost.
TEST_F(CheatKeys, DefeatRunsTheClockOut) {
    StartLevel(true);
    Type(L"D");
    Ticks(1001);
    EXPECT_EQ(Take({15, 78, 79}), (Strings{"15", "79"}));
    EXPECT_FALSE(Board().IsWon());
}

// R adds ten of each through the stock's rule (capped at 999), posting food, wood, gold, stones.
TEST_F(CheatKeys, ResourcesAddTenOfEach) {
    struct Case {
        int food, wood, gold, stones;
        int expectedFood, expectedWood, expectedGold, expectedStones;
        Strings expectedEvents;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 10, 10, 10, 10, {"7", "9", "8", "10"}},
        // A full amount stays full; its change is posted all the same.
        {995, 5, 999, 0, 999, 15, 999, 10, {"7", "9", "8", "10"}},
    };
    for (const Case& c : cases) {
        StartLevel(true);
        Pine::Resources& stock = *Pine::Resources::GetInstance();
        stock.SetFood(c.food);
        stock.SetWood(c.wood);
        stock.SetGold(c.gold);
        stock.SetStones(c.stones);
        Tick();
        Take({});
        EXPECT_EQ(CheatLines(Type(L"R")), Strings{"CHEAT: add resources (R)"});
        EXPECT_EQ((std::vector<int>{stock.GetFood(), stock.GetWood(), stock.GetGold(), stock.GetStones()}),
                  (std::vector<int>{c.expectedFood, c.expectedWood, c.expectedGold, c.expectedStones}));
        Tick();
        EXPECT_EQ(Take({7, 8, 9, 10}), c.expectedEvents);
    }
}

// Without the cheat mode no key does anything or logs anything.
TEST_F(CheatKeys, NothingWithoutTheCheatMode) {
    StartLevel(false);
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    const int food = stock.GetFood();
    const int left = Board().GetLevelManager()->remainingTime;
    EXPECT_EQ(CheatLines(Type(L"BCDEFIRTV")), Strings());
    EXPECT_EQ(Board().GetLevelManager()->remainingTime, left);
    EXPECT_EQ(stock.GetFood(), food);
    EXPECT_TRUE(Views() == (View{false, false, false, true, false}));
    Ticks(300);
    EXPECT_EQ(Take({7, 15, 77, 78, 79}), Strings());
}

} // namespace
