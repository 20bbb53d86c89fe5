#include "engine/graphics/KTextureCount.h"
#include "game/levelscreen/Game.h"
#include "game/board/LevelBoard.h"
#include "game/profiles/ProfileData.h"
#include "game/profiles/ProfileManager.h"
#include "tests/game/play/LevelPictures.h"
#include "tests/game/play/PlaySupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The demo episode's levels won from their records through the real program, by a returning
// player who has won the levels before each one; and a level lost when its day runs out.

namespace {

using playtest::PlayRecords;
using programtest::ProgramScript;

// Nothing the game does depends on how often it is drawn: a picture every second keeps the long
// records quick.
constexpr int kDrawEvery = 100;

// What the player file holds for the levels before the one played.
const std::vector<int> kScoresBefore = {3000, 3680, 4840, 4670, 3050, 3290, 2920};

Pine::Game* LevelOnScreen(ProgramScript& g, int level) {
    Pine::Game* screen = g.GetGameScreen();
    return screen && screen->GetLevel() == level && screen->GetBoard() ? screen : nullptr;
}

bool BackOnTheMap(ProgramScript& g) {
    return g.Settled("MapMenu") && (!g.GetGameScreen() || g.GetGameScreen()->GetLevel() < 0);
}

std::string Progress(ProgramScript& g, int level) {
    const Pine::LevelProgress& progress = g.GetProfileManager()->GetLevelTable().levels[level];
    return "state " + std::to_string(progress.state) + " score " + std::to_string(progress.score);
}

size_t Count(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++count;
    return count;
}

struct LevelRecord {
    const char* name;
    const char* start; // the record that leads to the map: the mode is chosen there
    const char* record;
    int level;
    bool relax;
    int score;
    int halfway; // ticks from the level's start to half-way to its win (0: no pictures taken)
};

void PrintTo(const LevelRecord& c, std::ostream* os) {
    *os << c.name;
}

class LevelRecords : public ::testing::TestWithParam<LevelRecord> {};

// The level starts from the map in the mode the player chose, its record wins it before evening,
// the statistics show its result, Continue leads over the valleys back to the map, and the player
// file keeps the result in the mode's table. From the start to the win, with its tips, shakes,
// gains, ribbon and banner, the level makes no texture: its pictures were made when it started.
// What the player sees at the level's start and half-way to the win is what it was.
TEST_P(LevelRecords, WinTheLevelAndKeepItsResult) {
    const LevelRecord& c = GetParam();
    testsupport::TempDir pictures;
    const auto outcome = PlayRecords(
        {c.start, c.record},
        [&c, &pictures](playtest::RecordPlayer& game, std::string& result) {
            auto texturesAtStart = std::make_shared<uint64_t>(0);
            if (c.halfway > 0)
                levelpictures::TakePictures(game, c.level, c.halfway, pictures.path());
            game.steps = {
                [&c, texturesAtStart](ProgramScript& g) {
                    Pine::Game* level = LevelOnScreen(g, c.level);
                    if (!level || level->IsPaused() || !level->GetBoard()->IsRunning() ||
                        g.GetProfileManager()->IsNormalMode() != !c.relax)
                        return false;
                    *texturesAtStart = KTextureCount::targetsMade();
                    return true;
                },
                [&c, &result, texturesAtStart](ProgramScript& g) {
                    Pine::Game* level = LevelOnScreen(g, c.level);
                    if (!level || !level->GetBoard()->IsWon())
                        return false;
                    result += "render targets made " + std::to_string(KTextureCount::targetsMade() - *texturesAtStart) + "; ";
                    return true;
                },
                [&c, &result](ProgramScript& g) {
                    if (!g.Settled("StatisticsMenu"))
                        return false;
                    result += Progress(g, c.level) + "; ";
                    return true;
                },
                // A new result before evening shows the valleys on the way.
                [](ProgramScript& g) { return g.Settled("ValleysMenu"); },
                [](ProgramScript& g) { return BackOnTheMap(g); },
            };
            game.drawEvery = kDrawEvery;
        },
        "ANNA", playtest::ReturningPlayer("ANNA", playtest::WonBefore(c.level, kScoresBefore)));
    ASSERT_TRUE(outcome.ran) << outcome.output;
    EXPECT_EQ(outcome.result, "render targets made 0; state 2 score " + std::to_string(c.score) + "; steps 01234")
        << outcome.log;
    const auto state = c.relax ? playtest::RelaxLevelState : playtest::LevelState;
    const auto score = c.relax ? playtest::RelaxLevelScore : playtest::LevelScore;
    EXPECT_EQ(state(outcome.profile, c.level), Pine::LevelProgress::kWonExpert);
    EXPECT_EQ(score(outcome.profile, c.level), c.score);
    EXPECT_EQ(outcome.profile.substr(1, 1), std::string(1, c.relax ? '\0' : '\1'));
    const std::string opened = "Open loading level dialog (level=" + std::to_string(c.level) + ")";
    EXPECT_EQ(
        playtest::MissingInOrder(outcome.log, {opened, "Open Statistics dialog", "Open Valleys", "Open Map"}),
        "")
        << outcome.log;
    EXPECT_EQ(Count(outcome.log, "Open TimeOut dialog"), 0u);
    if (c.halfway > 0) {
        EXPECT_NEAR(levelpictures::TicksToWin(pictures.path()), 2 * c.halfway, 1);
        levelpictures::ExpectLikeKept(c.level, pictures.path());
    }
}

// A record's player looks a moment before each click and reads the tips, so fewer seconds are
// left at the win than when the board is clicked the moment a worker is free: the time bonus,
// ten points a second, makes the normal mode's scores lower than a board-only play's. The relax
// mode scores the actions alone.
const LevelRecord kLevels[] = {
    {"basics", "return.rec", "level02.rec", 2, false, 3840, 1635},
    {"production", "return.rec", "level03.rec", 3, false, 5030, 2351},
    {"transfers", "return.rec", "level04.rec", 4, false, 4810, 1505},
    {"delta", "return.rec", "level05.rec", 5, false, 2910, 3180},
    {"delta_relax", "relax.rec", "level05relax.rec", 5, true, 960, 0},
    {"grove", "return.rec", "level06.rec", 6, false, 3350, 2779},
    {"hills", "return.rec", "level07.rec", 7, false, 2890, 4268},
    {"stronghold", "return.rec", "level08.rec", 8, false, 4260, 4155},
};

INSTANTIATE_TEST_SUITE_P(Episode, LevelRecords, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelRecord>& info) {
                             return std::string(info.param.name);
                         });

// The delta's day runs out while the player waits: the time-out question comes once, its Back to
// the map leads there, and the player file keeps no result of the level.
TEST(LevelRecords, ADayRunOutSavesNoResult) {
    const auto outcome = PlayRecords(
        {"return.rec", "timeout05.rec"},
        [](playtest::RecordPlayer& game, std::string& result) {
            game.steps = {
                [](ProgramScript& g) {
                    Pine::Game* level = LevelOnScreen(g, 5);
                    return level && !level->IsPaused() && level->GetBoard()->IsRunning();
                },
                [&result](ProgramScript& g) {
                    if (!g.Settled("TimeOutMenu"))
                        return false;
                    result += Progress(g, 5) + "; ";
                    return true;
                },
                [](ProgramScript& g) { return BackOnTheMap(g); },
            };
            game.drawEvery = kDrawEvery;
        },
        "ANNA", playtest::ReturningPlayer("ANNA", playtest::WonBefore(5, kScoresBefore)));
    ASSERT_TRUE(outcome.ran) << outcome.output;
    EXPECT_EQ(outcome.result, "state 0 score 0; steps 012") << outcome.log;
    EXPECT_EQ(Count(outcome.log, "Open TimeOut dialog"), 1u) << outcome.log;
    EXPECT_EQ(Count(outcome.log, "Open Statistics dialog"), 0u);
    EXPECT_EQ(playtest::LevelState(outcome.profile, 5), Pine::LevelProgress::kNotWon);
    EXPECT_EQ(playtest::LevelScore(outcome.profile, 5), 0);
    // The levels won before are as they were.
    EXPECT_EQ(playtest::LevelScore(outcome.profile, 4), kScoresBefore[3]);
}

} // namespace
