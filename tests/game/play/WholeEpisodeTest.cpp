#include "framework/util/Utils.h"
#include "game/levelscreen/Game.h"
#include "game/board/LevelBoard.h"
#include "game/profiles/PlayerFiles.h"
#include "game/profiles/ProfileData.h"
#include "game/profiles/ProfileManager.h"
#include "tests/game/play/PlaySupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

// The demo episode played through in one run of the real program, as a new player meets it: the
// name typed in, the opening comics, then every level from the map in order, with the screens
// between them, up to the highscores.

namespace {

using playtest::PlayRecords;
using programtest::ProgramScript;

// As in the single-level tests: nothing depends on how often the game is drawn.
constexpr int kWholeDrawEvery = 100;

constexpr int kWholeLevels = 8;

// The records played one after the other. One random source serves the whole run, so a level
// played after others draws other numbers than when it is played alone.
const std::vector<std::string> kRecords = {
    "start.rec",   "win01.rec",           "level02.rec", "level03.rec",         "level04.rec",
    "level05.rec", "episode/level06.rec", "level07.rec", "episode/level08.rec", "episode/end.rec"};

// What the real program scores each level in this run, from the first. The levels' animals come
// out at other times and places here than when each is played alone (the grove's and the
// stronghold's bears).
const std::vector<int> kWholeScores = {3500, 3840, 5030, 4810, 2910, 3320, 2900, 4260};

bool WholeLevelRunning(ProgramScript& g, int level) {
    Pine::Game* screen = g.GetGameScreen();
    return screen && screen->GetLevel() == level && !screen->IsPaused() && screen->GetBoard() &&
           screen->GetBoard()->IsRunning();
}

bool WholeBackOnTheMap(ProgramScript& g) {
    return g.Settled("MapMenu") && (!g.GetGameScreen() || g.GetGameScreen()->GetLevel() < 0);
}

size_t WholeCount(const std::string& text, const std::string& line) {
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++count;
    return count;
}

// A file's bytes told apart in sixteen hex digits (64-bit FNV-1a), with its size.
std::string Digest(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 0x100000001b3ull;
    std::string hex(16, '0');
    for (int digit = 15; digit >= 0; --digit, hash >>= 4)
        hex[size_t(digit)] = "0123456789abcdef"[hash & 0xF];
    return std::to_string(bytes.size()) + " " + hex;
}

// The screens a new player passes through, in the log's order.
std::vector<std::string> ExpectedScreens() {
    std::vector<std::string> lines = {"Open MainMenu", "Open EnterName dialog", "Open Comics dialog",
                                      "Open Map"};
    for (int level = 1; level <= kWholeLevels; ++level) {
        lines.push_back("Open loading level dialog (level=" + std::to_string(level) + ")");
        lines.push_back("Open Statistics dialog");
        lines.push_back("Open Valleys");
        // The valleys' tutorial comes on their first visit only.
        if (level == 1)
            lines.push_back("Open Valley tutorial dialog");
        lines.push_back("Open Map");
    }
    // Eight levels close no ten-level episode, so no episode comic follows the last: the map,
    // then the main menu and its highscores.
    for (const char* line : {"Open MainMenu", "Open Options", "Open Highscores dialog"})
        lines.push_back(line);
    return lines;
}

// A new player wins the eight levels one after the other: each is won before evening, the
// statistics show its result, Continue leads over the valleys (their tutorial the
// first time) back to the map, where the next level waits. At the end the main menu's highscores
// list the player with the episode's total, and the player file keeps every level won.
TEST(WholeEpisode, ANewPlayerWinsEveryLevelInOneRun) {
    const auto outcome = PlayRecords(
        kRecords,
        [](playtest::RecordPlayer& game, std::string& result) {
            for (int level = 1; level <= kWholeLevels; ++level) {
                game.steps.push_back([level](ProgramScript& g) { return WholeLevelRunning(g, level); });
                game.steps.push_back([level, &result](ProgramScript& g) {
                    Pine::Game* screen = g.GetGameScreen();
                    if (!screen || screen->GetLevel() != level || !screen->GetBoard() ||
                        !screen->GetBoard()->IsWon())
                        return false;
                    result += std::to_string(level) + " won";
                    return true;
                });
                game.steps.push_back([level, &result](ProgramScript& g) {
                    if (!g.Settled("StatisticsMenu"))
                        return false;
                    const Pine::LevelProgress& progress =
                        g.GetProfileManager()->GetLevelTable().levels[level];
                    result += ", state " + std::to_string(progress.state) + " score " +
                              std::to_string(progress.score);
                    return true;
                });
                game.steps.push_back([](ProgramScript& g) { return g.Settled("ValleysMenu"); });
                game.steps.push_back([&result](ProgramScript& g) {
                    if (!WholeBackOnTheMap(g))
                        return false;
                    result += "; ";
                    return true;
                });
            }
            game.steps.push_back([](ProgramScript& g) { return g.Settled("MainMenu"); });
            game.steps.push_back([&result](ProgramScript& g) {
                if (!g.Settled("HighscoresMenu"))
                    return false;
                // The player's total is below the built-in rows: the last of the seven.
                result += "highscores " + NarrowString(g.Text("HighscoresMenu", "idN7")) + " " +
                          NarrowString(g.Text("HighscoresMenu", "idV7")) + "; ";
                return true;
            });
            game.drawEvery = kWholeDrawEvery;
        },
        "ANNA");
    ASSERT_TRUE(outcome.ran) << outcome.output;

    const int total = std::accumulate(kWholeScores.begin(), kWholeScores.end(), 0);
    std::string expected;
    for (int level = 1; level <= kWholeLevels; ++level)
        expected += std::to_string(level) + " won, state 2 score " +
                    std::to_string(kWholeScores[size_t(level - 1)]) + "; ";
    expected += "highscores ANNA " + std::to_string(total) + "; steps ";
    for (size_t step = 0; step < size_t(kWholeLevels) * 5 + 2; ++step)
        expected += std::to_string(step);
    EXPECT_EQ(outcome.result, expected) << outcome.log;

    for (int level = 1; level <= kWholeLevels; ++level) {
        EXPECT_EQ(playtest::LevelState(outcome.profile, level), Pine::LevelProgress::kWonExpert) << level;
        EXPECT_EQ(playtest::LevelScore(outcome.profile, level), kWholeScores[size_t(level - 1)]) << level;
    }
    EXPECT_EQ(playtest::LevelState(outcome.profile, kWholeLevels + 1), Pine::LevelProgress::kNotWon);
    EXPECT_EQ(playtest::RelaxLevelState(outcome.profile, 1), Pine::LevelProgress::kNotWon);

    EXPECT_EQ(playtest::MissingInOrder(outcome.log, ExpectedScreens()), "") << outcome.log;
    EXPECT_EQ(WholeCount(outcome.log, "Open Valley tutorial dialog"), 1u);
    EXPECT_EQ(WholeCount(outcome.log, "Open Comics dialog"), 1u);
    EXPECT_EQ(WholeCount(outcome.log, "Open TimeOut dialog"), 0u);
    EXPECT_EQ(WholeCount(outcome.log, "Open GameMenu"), 0u);

    // The highscores file keeps the player's total in the normal mode's rows.
    Pine::HighscoreTable scores;
    ASSERT_EQ(Pine::PlayerFiles::ParseScores(reinterpret_cast<const uint8_t*>(outcome.scores.data()),
                                             outcome.scores.size(), scores),
              Pine::PlayerFiles::Status::Ok);
    int rows = 0;
    for (int row = 0; row < Pine::kHighscoreRows; ++row)
        if (scores[size_t(row)].GetName() == L"ANNA") {
            ++rows;
            EXPECT_LT(row, Pine::kHighscoreRowsPerMode);
            EXPECT_EQ(scores[size_t(row)].score, total);
            EXPECT_EQ(scores[size_t(row)].builtIn, 0);
        }
    EXPECT_EQ(rows, 1);

    // The player's files are the same bytes on every system (little-endian numbers, UTF-16
    // names): these are the files the run writes on Linux, and the Windows program writes them
    // alike.
    EXPECT_EQ(Digest(outcome.users), "6 e0ed4511bf373d3f");
    EXPECT_EQ(Digest(outcome.profile), "6517 44c1872d6a7af9c7");
    EXPECT_EQ(Digest(outcome.scores), "2409 afdc2a8ebd9090b7");
}

} // namespace
