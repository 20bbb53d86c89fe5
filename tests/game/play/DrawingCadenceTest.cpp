#include "game/levelscreen/Game.h"
#include "game/board/LevelBoard.h"
#include "tests/game/play/PlaySupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The same record gives the same game however often the program draws: the board moves 10 ms an
// update whether a frame is drawn after every update or after every hundredth.

namespace {

// The stronghold's first seconds: the level loaded and started, the road's two sections built.
constexpr int kLevelTicks = 1200;

struct Played {
    std::string trace;
    std::string result;
};

Played PlayTheStronghold(int drawEvery) {
    testsupport::TempDir traces;
    const auto outcome = playtest::PlayRecords(
        {"return.rec", "level08.rec"},
        [&](playtest::RecordPlayer& game, std::string&) {
            // The menus and the loading alike in both runs and quick: the cadence changes once the
            // level runs.
            game.drawEvery = 100;
            game.steps = {[&game, drawEvery](programtest::ProgramScript& g) {
                Pine::Game* screen = g.GetGameScreen();
                if (!screen || !screen->GetBoard() || !screen->GetBoard()->IsRunning())
                    return false;
                game.drawEvery = drawEvery;
                return true;
            }};
            game.TraceInto(traces.path(), 0);
            game.tickLimit = game.StartOf(1) + kLevelTicks;
        },
        "ANNA",
        playtest::ReturningPlayer("ANNA",
                                  playtest::WonBefore(8, {3000, 3680, 4840, 4670, 3050, 3290, 2920})));
    EXPECT_TRUE(outcome.ran) << outcome.output;
    return {testsupport::readFile(traces.file("trace.txt")), outcome.result};
}

// Drawn after every update or after every hundredth, the record plays the same game: the same
// dialogs, stock, items and road sections at the same ticks.
TEST(DrawingCadence, TheSameRecordPlaysTheSameGameHoweverOftenItIsDrawn) {
    const Played everyUpdate = PlayTheStronghold(1);
    const Played seldom = PlayTheStronghold(100);
    // The level ran and the player's work shows: the road's first new section built.
    ASSERT_NE(everyUpdate.trace.find("board at"), std::string::npos) << everyUpdate.trace;
    EXPECT_NE(everyUpdate.trace.find("road 1 at 215,733 state 3"), std::string::npos) << everyUpdate.trace;
    EXPECT_EQ(everyUpdate.trace, seldom.trace);
    EXPECT_EQ(everyUpdate.result, "steps 0");
    EXPECT_EQ(seldom.result, "steps 0");
}

} // namespace
