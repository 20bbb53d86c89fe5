#include "tests/game/play/PlaySupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using playtest::PlayRecords;
using programtest::ProgramScript;

// A first start played by hand: the name typed into the main menu's question becomes the player,
// Start Game shows the opening comics, and the map follows them.
TEST(Play, AFirstStartNamesThePlayerAndOpensTheMapAfterTheComics) {
    const auto outcome = PlayRecords(
        {"start.rec"},
        [](playtest::RecordPlayer& game, std::string&) {
            game.steps = {
                [](ProgramScript& g) { return g.Settled("EnterNameMenu"); },
                [](ProgramScript& g) { return g.Settled("MainMenu") && !g.Named("EnterNameMenu"); },
                [](ProgramScript& g) { return g.Settled("ComicsMenu"); },
                [](ProgramScript& g) { return g.Settled("MapMenu"); },
            };
        },
        "ANNA");
    ASSERT_TRUE(outcome.ran) << outcome.output;
    EXPECT_EQ(outcome.result, "steps 0123") << outcome.log;
    EXPECT_EQ(outcome.users, std::string("\x04\x00"
                                         "ANNA",
                                         6));
    EXPECT_EQ(outcome.profile.size(), 6517u);
    EXPECT_EQ(playtest::MissingInOrder(outcome.log, {"Open Comics dialog", "Open Map"}), "") << outcome.log;
}

} // namespace
