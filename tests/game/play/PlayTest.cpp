#include "game/levelscreen/Game.h"
#include "game/board/LevelBoard.h"
#include "game/resources/Resources.h"
#include "game/profiles/ProfileData.h"
#include "game/profiles/ProfileManager.h"
#include "game/map/Dot.h"
#include "game/map/MapDlg.h"
#include "game/map/NMapField.h"
#include "game/managers/LevelManager.h"
#include "tools/playback/VisibleParts.h"
#include "tests/game/play/LevelPictures.h"
#include "tests/game/play/PlaySupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using playtest::PlayRecords;
using programtest::ProgramScript;

// The map, after a level: the level screen stays, without a level.
bool PlayBackOnTheMap(ProgramScript& g) {
    return g.Settled("MapMenu") && (!g.GetGameScreen() || g.GetGameScreen()->GetLevel() < 0);
}

bool PlayLevelRunning(ProgramScript& g, int level) {
    Pine::Game* screen = g.GetGameScreen();
    return screen && screen->GetLevel() == level && !screen->IsPaused() && screen->GetBoard() &&
           screen->GetBoard()->IsRunning();
}

// The level's record in the player's table as the program holds it.
std::string PlayProgress(ProgramScript& g, int level) {
    const Pine::LevelProgress& progress = g.GetProfileManager()->GetLevelTable().levels[level];
    return "state " + std::to_string(progress.state) + " score " + std::to_string(progress.score);
}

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

// A player builds the bridge, leaves the level through the game menu and starts it again from the
// map: nothing of the first try is saved, and the level begins afresh with its own stock.
TEST(Play, ALevelLeftThroughTheGameMenuStartsAgainFromTheMap) {
    const auto outcome = PlayRecords(
        {"start.rec", "quit01.rec"},
        [](playtest::RecordPlayer& game, std::string& result) {
            game.steps = {
                [](ProgramScript& g) { return PlayLevelRunning(g, 1); },
                // The bridge ordered: its wood is spent.
                [](ProgramScript&) { return Pine::Resources::GetInstance()->GetWood() == 20; },
                [](ProgramScript& g) { return g.Settled("GameMenu"); },
                [&result](ProgramScript& g) {
                    if (!PlayBackOnTheMap(g))
                        return false;
                    result += PlayProgress(g, 1) + "; ";
                    return true;
                },
                [&result](ProgramScript& g) {
                    if (!PlayLevelRunning(g, 1))
                        return false;
                    result += "wood " + std::to_string(Pine::Resources::GetInstance()->GetWood()) + "; ";
                    return true;
                },
            };
        },
        "ANNA");
    ASSERT_TRUE(outcome.ran) << outcome.output;
    EXPECT_EQ(outcome.result, "state 0 score 0; wood 30; steps 01234") << outcome.log;
    EXPECT_EQ(playtest::MissingInOrder(outcome.log, {"Open loading level dialog (level=1)", "Open Map",
                                                     "Open loading level dialog (level=1)"}),
              "")
        << outcome.log;
}

// Each click of the record on one of the board's items, checked the moment before it reaches the
// program: it must fall on the middle of what the drawn frame shows of that item, as a player who
// never saw the level clicks what the screen shows. What is wrong goes into the result.
// Returns the number of clicks checked so far.
std::shared_ptr<int> CheckClicksOnItems(playtest::RecordPlayer& game, const std::string& record, size_t index,
                                        std::string& result) {
    auto checked = std::make_shared<int>(0);
    auto clicks = std::make_shared<std::vector<playtest::InputEvent>>();
    for (playtest::InputEvent event : playtest::LoadInputRecord(playtest::RecordsFolder() + record).events)
        if (event.kind == playtest::InputKind::Click) {
            event.tick += game.StartOf(index);
            clicks->push_back(event);
        }
    auto scratch = std::make_shared<testsupport::TempDir>();
    game.observe = [&game, clicks, scratch, checked, &result](ProgramScript& g) {
        Pine::Game* screen = g.GetGameScreen();
        Pine::LevelBoard* board = screen && screen->GetBoard() ? screen->GetBoard().get() : nullptr;
        for (const playtest::InputEvent& click : *clicks) {
            if (click.tick != g.ticks || !board || !board->IsRunning() || screen->IsPaused())
                continue;
            const auto item = visibleparts::ItemAt(*board, click.x, click.y);
            if (!item)
                continue;
            const visibleparts::DrawFrame draw = [&game, scratch] {
                return game.DrawAndRead(scratch->file("frame.tga"));
            };
            const visibleparts::Part part = visibleparts::ShownPart(*item, draw(), draw);
            ++*checked;
            if (std::abs(part.x - click.x) > 2 || std::abs(part.y - click.y) > 2)
                result += "line " + std::to_string(click.line) + " clicks " + item->templateName + " at " +
                          std::to_string(click.x) + "," + std::to_string(click.y) + ", what shows of it centres at " +
                          std::to_string(part.x) + "," + std::to_string(part.y) + "; ";
        }
    };
    return checked;
}

// A player who never saw the first level wins it by hand from the map, clicking only what the
// screen shows, well before evening: the idol's offering lifts the fog, the bridge, the edelweiss
// on the cliff top, and the gold mine's piles. The level is won with its score, the statistics
// open, Continue leads through the valleys (their tutorial on this first visit) to the map, which
// opens the second level, and the player's file keeps the first level's state and score. What the
// player sees at the level's start and half-way to the win is what it was.
TEST(Play, TheFirstLevelIsWonAndTheMapOpensTheSecond) {
    constexpr int kHalfway = 1610;
    testsupport::TempDir pictures;
    const auto outcome = PlayRecords(
        {"start.rec", "win01.rec"},
        [&pictures](playtest::RecordPlayer& game, std::string& result) {
            const std::shared_ptr<int> checked = CheckClicksOnItems(game, "win01.rec", 1, result);
            levelpictures::TakePictures(game, 1, kHalfway, pictures.path());
            game.steps = {
                [](ProgramScript& g) { return PlayLevelRunning(g, 1); },
                [&result, checked](ProgramScript& g) {
                    Pine::Game* screen = g.GetGameScreen();
                    if (!screen || !screen->GetBoard() || !screen->GetBoard()->IsWon())
                        return false;
                    const auto clock = screen->GetBoard()->GetLevelManager();
                    // Two thirds of the day are enough for a player who never saw the level.
                    result += std::string("won") +
                              (clock && clock->remainingTime * 3 >= clock->totalTime ? "" : " late") + " after " +
                              std::to_string(*checked) + " clicks on items; ";
                    return true;
                },
                [&result](ProgramScript& g) {
                    if (!g.Settled("StatisticsMenu"))
                        return false;
                    result += PlayProgress(g, 1) + "; ";
                    return true;
                },
                [&result](ProgramScript& g) {
                    if (g.Text("StatisticsMenu", "idTotalValue") != L"3500")
                        return false;
                    result += "tally; ";
                    return true;
                },
                [](ProgramScript& g) { return g.Settled("ValleysMenu"); },
                [&result](ProgramScript& g) {
                    if (!PlayBackOnTheMap(g))
                        return false;
                    auto* map = dynamic_cast<Pine::MapDlg*>(g.Named("MapMenu"));
                    const Pine::NMapField::DotPtr second = map ? map->GetMapField()->GetDot(1) : nullptr;
                    const Pine::NMapField::DotPtr third = map ? map->GetMapField()->GetDot(2) : nullptr;
                    result += std::string("second level ") + (second && second->visible ? "open" : "closed") +
                              ", third " + (third && third->visible ? "open" : "closed") + "; ";
                    return true;
                },
            };
        },
        "ANNA");
    ASSERT_TRUE(outcome.ran) << outcome.output;
    EXPECT_EQ(outcome.result,
              "won after 8 clicks on items; state 2 score 3500; tally; second level open, third closed; steps 012345")
        << outcome.log;
    EXPECT_EQ(playtest::LevelState(outcome.profile, 1), Pine::LevelProgress::kWonExpert);
    EXPECT_EQ(playtest::LevelScore(outcome.profile, 1), 3500);
    EXPECT_EQ(playtest::LevelState(outcome.profile, 2), Pine::LevelProgress::kNotWon);
    EXPECT_NEAR(levelpictures::TicksToWin(pictures.path()), 2 * kHalfway, 1);
    levelpictures::ExpectLikeKept(1, pictures.path());
    EXPECT_EQ(playtest::MissingInOrder(outcome.log, {"Open loading level dialog (level=1)",
                                                     "Open Statistics dialog", "Open Valleys", "Open Map"}),
              "")
        << outcome.log;
}

} // namespace
