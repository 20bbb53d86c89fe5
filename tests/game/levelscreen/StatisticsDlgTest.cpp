#include "tests/game/levelscreen/EndDialogsSupport.h"

#include "framework/effects/XmlEffect.h"
#include "framework/sound/SoundManager.h"
#include "game/levelscreen/NStatisticsField.h"
#include "game/levelscreen/StatisticsDlg.h"
#include "game/map/ValleysDlg.h"
#include "game/menus/ComicsDlg.h"

#include <map>

namespace {

using enddialogs::FlowApp;
using enddialogs::LogReader;
using enddialogs::RecordResult;
using enddialogs::TextOf;
using enddialogs::WinLevels;
using flowtest::kEnter;
using flowtest::kEscape;
using Strings = std::vector<std::string>;

class StatisticsDialog : public enddialogs::EndDialogsFlow {};

const char* const kValueIds[] = {"idResValue", "idBuildingsValue", "idTimeBonusValue", "idLevelScoreValue",
                                 "idTotalValue"};

Pine::StatisticsDlg* Statistics(FlowApp& app) {
    return dynamic_cast<Pine::StatisticsDlg*>(app.Named("StatisticsMenu"));
}

// A click on the dialog's own surface, away from its controls.
void ClickSurface(FlowApp& app) {
    Pine::NDialog* dialog = app.Named("StatisticsMenu");
    ASSERT_NE(dialog, nullptr);
    const int x = dialog->x + 20;
    const int y = dialog->y + dialog->height - 20;
    app.Widgets().MouseMove(x, y);
    app.Widgets().MouseDown(x, y, 1);
    app.Widgets().MouseUp(x, y, 1);
    app.Tick();
}

std::string Values(FlowApp& app) {
    std::string out;
    for (const char* id : kValueIds)
        out += (id == kValueIds[0] ? "" : " ") + TextOf(app, "StatisticsMenu", id);
    return out;
}

// Over a level that has just recorded its result: each value's burst, then its number, one after
// the other, from the first update on; the total is the sum of the won levels' scores.
TEST_F(StatisticsDialog, TheTallyCountsUpValueByValueEachAfterItsBurst) {
    RunAtHome([](FlowApp& app, LogReader& log) {
        WinLevels(app, 1, 2, 1, 1000);
        app.Dialogs().StartLevel(3);
        app.Settle();
        RecordResult(app, 3, 1, 4321, 56, 7, 125400);
        log.Mark();
        app.Dialogs().OpenStatistics(3);
        EXPECT_TRUE(log.Has("Open Statistics dialog"));
        EXPECT_TRUE(app.Level()->IsPaused());
        EXPECT_EQ(app.Stack(), "level:2 StatisticsMenu:8");
        Pine::StatisticsDlg* dialog = Statistics(app);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetLevel(), 3);
        EXPECT_EQ(Values(app), "    ");

        Strings events;
        std::map<std::string, std::string> shown;
        int bursts = 0;
        for (int tick = 1; tick <= 200; ++tick) {
            app.Tick();
            if (dialog->GetField()->GetBurstCount() != bursts) {
                bursts = dialog->GetField()->GetBurstCount();
                events.push_back(std::to_string(tick) + " burst");
            }
            for (const char* id : kValueIds) {
                const std::string text = TextOf(app, "StatisticsMenu", id);
                if (text != shown[id])
                    events.push_back(std::to_string(tick) + " " + id + "=" + text);
                shown[id] = text;
            }
        }
        EXPECT_EQ(events, (Strings{"2 burst", "17 idResValue=56", "27 burst", "42 idBuildingsValue=7",
                                   "52 burst", "67 idTimeBonusValue=02:05", "77 burst",
                                   "92 idLevelScoreValue=4321", "102 burst", "117 idTotalValue=6321"}));
        EXPECT_FALSE(dialog->GetTally().IsRunning());
    });
}

// Closes the dialog as a popup closes, so the next one opens over the level again.
void CloseStatistics(FlowApp& app) {
    app.Widgets().CloseDialog(app.Named("StatisticsMenu"));
    app.Dialogs().BackToPrevDialog();
    app.Tick();
}

// Minutes and seconds, each at least two digits; minutes are not wrapped into hours.
TEST_F(StatisticsDialog, TheTimeShowsMinutesAndSeconds) {
    struct Case {
        int elapsedMs;
        const char* text;
    };
    const Case cases[] = {{125400, "02:05"}, {0, "00:00"},       {999, "00:00"},     {59999, "00:59"},
                          {60000, "01:00"},  {3599999, "59:59"}, {3600000, "60:00"}, {6000000, "100:00"}};
    RunAtHome([&](FlowApp& app, LogReader&) {
        app.Dialogs().StartLevel(1);
        app.Settle();
        for (const Case& row : cases) {
            SCOPED_TRACE(row.elapsedMs);
            RecordResult(app, 1, 1, 10, 0, 0, row.elapsedMs);
            app.Dialogs().OpenStatistics(1);
            ClickSurface(app);
            EXPECT_EQ(TextOf(app, "StatisticsMenu", "idTimeBonusValue"), row.text);
            CloseStatistics(app);
        }
    });
}

// A click during the tally shows every value at once and no burst follows; the values are
// those of the recorded result.
TEST_F(StatisticsDialog, AClickSkipsTheRestOfTheTally) {
    RunAtHome([](FlowApp& app, LogReader&) {
        WinLevels(app, 1, 4, 1, 500);
        app.Dialogs().StartLevel(5);
        app.Settle();
        RecordResult(app, 5, 1, 2040, 120, 3, 61000);
        app.Dialogs().OpenStatistics(5);
        Pine::StatisticsDlg* dialog = Statistics(app);
        ASSERT_NE(dialog, nullptr);
        app.Ticks(20);
        EXPECT_EQ(Values(app), "120    ");
        EXPECT_EQ(dialog->GetField()->GetBurstCount(), 1);

        ClickSurface(app);
        EXPECT_EQ(Values(app), "120 3 01:01 2040 4040");
        app.Ticks(200);
        EXPECT_EQ(dialog->GetField()->GetBurstCount(), 1);
        EXPECT_EQ(Values(app), "120 3 01:01 2040 4040");
        // The click did not carry the dialog away from its bursts.
        EXPECT_EQ(dialog->x, (1024 - dialog->width) / 2);
        EXPECT_EQ(app.Stack(), "level:2 StatisticsMenu:8");
    });
}

// The stamp lands, with its sound, for a level won before the evening in the normal mode only;
// the bonus explanation is left out in the relax mode, which has no bonus.
TEST_F(StatisticsDialog, TheStampAndTheBonusTextFollowTheModeAndTheState) {
    struct Case {
        int mode;
        int state;
        bool stamp;
        bool helpText;
    };
    const Case cases[] = {
        {1, 2, true, true}, {1, 1, false, true}, {0, 2, false, false}, {0, 1, false, false}};
    RunAtHome([&](FlowApp& app, LogReader&) {
        ASSERT_TRUE(app.GetResourceManager()->LoadGroup(L"SOUNDS"));
        app.Dialogs().StartLevel(2);
        app.Settle();
        Pine::SoundManager* sounds = app.GetSoundManager();
        for (const Case& row : cases) {
            SCOPED_TRACE(std::to_string(row.mode) + "/" + std::to_string(row.state));
            app.GetProfileManager()->SetMode(uint8_t(row.mode));
            RecordResult(app, 2, row.state, 100, 0, 0, 1000);
            sounds->StopAllSamples();
            app.Dialogs().OpenStatistics(2);
            Pine::StatisticsDlg* dialog = Statistics(app);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(sounds->IsSamplePlaying(GetSoundByName("SND_STATISTICS", false)));
            EXPECT_EQ(dialog->GetStampEffect() != nullptr, row.stamp);
            EXPECT_EQ(TextOf(app, "StatisticsMenu", "idHelpText") != "", row.helpText);
            app.Ticks(30);
            EXPECT_FALSE(sounds->IsSamplePlaying(GetSoundByName("SND_STAMP", false)));
            app.Ticks(10); // the stamp lands 350 ms in
            EXPECT_EQ(sounds->IsSamplePlaying(GetSoundByName("SND_STAMP", false)), row.stamp);
            if (row.stamp) {
                EXPECT_TRUE(dialog->GetStampEffect()->shown);
                EXPECT_EQ(dialog->GetStampEffect()->alpha, 255.0f);
            }
            CloseStatistics(app);
        }
    });
}

struct Route {
    const char* name;
    int wonFirst, wonLast;   // won before, in state 1
    int wonFirst2, wonLast2; // a second run won before, or 0
    int expertLevel;         // won before the evening earlier, or 0
    int storedWon;           // the won count the map last stored
    int storedExpert;        // the first episode's expert count the map last stored
    bool achievements;       // the demo's valley unlocks are loaded
    int level;               // the level won now
    int state;               // and how
    const char* outcome;
};

// Where Continue leads: the valleys for a new unlock or a new expert count, the comic after a
// finished episode (once, with its flag kept in the player file), else the map.
const Route kRoutes[] = {
    {"first win of 3", 1, 2, 0, 0, 0, 2, 0, false, 3, 1, "map"},
    {"first win of 10", 1, 9, 0, 0, 0, 9, 0, false, 10, 1, "comics after_episode_comics_1 flags 1000"},
    {"replay of 10", 1, 10, 0, 0, 0, 10, 0, false, 10, 1, "map"},
    {"first win of 20", 1, 19, 0, 0, 0, 19, 0, false, 20, 1, "comics after_episode_comics_2 flags 0100"},
    {"10 won after 11 to 20", 1, 9, 11, 20, 0, 9, 0, false, 10, 1,
     "comics after_episode_comics_1 flags 1000"},
    {"a new expert in episode 1", 1, 5, 0, 0, 0, 5, 0, false, 5, 2, "valleys 1 expert"},
    {"expert again, count unchanged", 1, 5, 0, 0, 5, 5, 1, false, 5, 2, "map"},
    {"expert without a new count", 1, 5, 0, 0, 0, 5, 1, false, 5, 2, "map"},
    // From here on the demo's valley unlocks are loaded (one list for each count up to 10).
    {"first win of 3, demo unlocks", 1, 2, 0, 0, 0, 2, 0, true, 3, 1, "valleys 1 normal"},
    {"replay of 3, demo unlocks", 1, 3, 0, 0, 0, 3, 0, true, 3, 1, "map"},
    {"first win of 10, demo unlocks", 1, 9, 0, 0, 0, 9, 0, true, 10, 1, "valleys 1 normal"},
    {"first win of 11, no unlock", 1, 10, 0, 0, 0, 10, 0, true, 11, 1, "map"},
};

std::string ComicsFlags(const Pine::LevelTable& table) {
    std::string flags;
    for (int episode = 1; episode <= 4; ++episode)
        flags += table.episodeComicsShown[episode] ? "1" : "0";
    return flags;
}

TEST_F(StatisticsDialog, ContinueRoutingTable) {
    RunAtHome([&](FlowApp& app, LogReader& log) {
        int input = 0;
        for (const Route& row : kRoutes) {
            SCOPED_TRACE(row.name);
            Pine::ProfileManager* profiles = app.GetProfileManager();
            if (row.achievements && profiles->GetAchievements(1).empty())
                profiles->LoadAchievements();
            profiles->GetProgress().Reset();
            WinLevels(app, row.wonFirst, row.wonLast, 1, 100);
            if (row.wonFirst2)
                WinLevels(app, row.wonFirst2, row.wonLast2, 1, 100);
            if (row.expertLevel)
                WinLevels(app, row.expertLevel, row.expertLevel, 2, 100);
            profiles->GetLevelTable().wonLevelsCount = row.storedWon;
            profiles->GetLevelTable().storedBestCounts[0] = row.storedExpert;
            profiles->SaveProfile();

            app.Dialogs().StartLevel(row.level);
            app.Settle();
            RecordResult(app, row.level, row.state, 777, 1, 1, 1000);
            app.Dialogs().OpenStatistics(row.level);
            ASSERT_NE(Statistics(app), nullptr);
            app.Ticks(150);
            log.Mark();
            // The three ways on, in turn.
            switch (input++ % 3) {
            case 0:
                ASSERT_TRUE(app.Click("StatisticsMenu", "idContinueBtn"));
                break;
            case 1:
                app.Key(kEnter);
                break;
            default:
                app.Key(kEscape);
                break;
            }
            EXPECT_EQ(app.Named("StatisticsMenu"), nullptr);
            app.Settle();

            std::string outcome;
            Pine::NDialog* screen = app.Dialogs().GetCurrentScreen();
            if (auto* valleys = dynamic_cast<Pine::ValleysDlg*>(screen)) {
                outcome =
                    "valleys " + std::to_string(valleys->source) + (valleys->flag ? " expert" : " normal");
                EXPECT_TRUE(log.Has("Open Valleys"));
            } else if (auto* comics = dynamic_cast<Pine::ComicsDlg*>(screen)) {
                outcome = "comics " + comics->comicsName;
                EXPECT_TRUE(log.Has("Open Comics dialog"));
            } else if (screen && screen->name == "MapMenu") {
                outcome = "map";
                EXPECT_TRUE(log.Has("Open Map(from_game)"));
            } else {
                outcome = screen ? screen->name : "nothing";
            }
            // What the player file holds now: the result and the comics flags.
            Pine::ProfileManager reloaded;
            reloaded.SelectUser(L"PLAYER");
            ASSERT_TRUE(reloaded.LoadProfile());
            EXPECT_EQ(reloaded.GetLevelTable().levels[row.level].score, 777);
            EXPECT_EQ(reloaded.GetLevelTable().levels[row.level].state, row.state);
            if (outcome.rfind("comics", 0) == 0)
                outcome += " flags " + ComicsFlags(reloaded.GetLevelTable());
            EXPECT_EQ(outcome, row.outcome);
            if (outcome == "map")
                EXPECT_EQ(app.levelEvents.back(), "end unload");
        }
    });
}

} // namespace
