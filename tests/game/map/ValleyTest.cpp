#include "framework/controls/NButton.h"
#include "framework/events/EventsManager.h"
#include "game/board/GameEventId.h"
#include "game/workers/UnitsManager.h"
#include "game/workers/UserUnit.h"
#include "game/buildings/Building.h"
#include "game/items/Animation.h"
#include "game/items/LevelItem.h"
#include "game/profiles/ProfileManager.h"
#include "game/menus/ComicsDlg.h"
#include "game/map/NValleyField.h"
#include "game/map/ValleysDlg.h"
#include "tests/game/levelscreen/EndDialogsSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using enddialogs::FlowApp;
using enddialogs::LogReader;
using flowtest::kEnter;
using flowtest::kEscape;

class Valleys : public enddialogs::EndDialogsFlow {};

// A player's progress in the normal mode: levels 1..won won in a row, the first `experts` of
// them before the evening; what the map stored at its last visit.
struct Progress {
    int won = 0;
    int experts = 0;
    int storedWon = 0;
    std::array<int, 4> storedBest = {};
    bool tutorialSeen = true;
};

void SetProgress(FlowApp& app, const Progress& progress) {
    Pine::ProfileManager* profiles = app.GetProfileManager();
    if (profiles->GetAchievements(1).empty())
        profiles->LoadAchievements();
    profiles->GetProgress().Reset();
    Pine::LevelTable& table = profiles->GetLevelTable();
    for (int level = 1; level <= progress.won; ++level) {
        table.levels[level].state =
            level <= progress.experts ? Pine::LevelProgress::kWonExpert : Pine::LevelProgress::kWon;
        table.levels[level].score = 100;
    }
    table.wonLevelsCount = progress.storedWon;
    for (int episode = 0; episode < 4; ++episode)
        table.storedBestCounts[episode] = progress.storedBest[size_t(episode)];
    table.valleyTutorialShown = progress.tutorialSeen ? 1 : 0;
    profiles->SaveProfile();
}

// The field on its own, stepped by whole 10 ms frames.
std::unique_ptr<Pine::NValleyField> MakeField(bool scene, bool newSculpture) {
    return std::make_unique<Pine::NValleyField>(nullptr, scene, newSculpture, "idValleyField");
}

void Step(Pine::NValleyField& field, int frames) {
    for (int i = 0; i < frames; ++i)
        field.UpdateF(1.0f);
}

std::string Schedule(const Pine::NValleyField& field) {
    std::string out;
    for (const auto& [signal, delay] : field.GetSceneSchedule())
        out += (out.empty() ? "" : ", ") + signal + " " + std::to_string(delay);
    return out;
}

std::string Stages(const Pine::NValleyField& field) {
    std::string out;
    for (int i = 0; i < Pine::NValleyField::kSculptures; ++i)
        out += (i ? " " : "") + std::to_string(field.GetStage(i));
    return out;
}

struct SceneCase {
    const char* name;
    Progress progress;
    bool scene;
    bool newSculpture;
    const char* stages;
    int current;
    const char* schedule;
    const char* news; // new replacements, then updated ones
};

// What a visit shows: the sculptures' stages from the stored and current expert counts, the
// sculpture that grows, the scene's signals with their delays, and the news it plays: the newest
// list of valley unlocks reached, never one past it, and none past the last list.
const SceneCase kSceneCases[] = {
    {"stored 2, now 3 experts in the first episode",
     {3, 3, 2, {2, 0, 0, 0}},
     true,
     true,
     "3 0 0 0",
     0,
     "hide_btn 1, show_dlg 1, pre_sculpture 1500, sculpture 200, new 500, complete 100, back_to_work 3000",
     "new v_sawmill_0>sawmill_1"},
    {"from the map nothing is played", {3, 3, 3, {3, 0, 0, 0}}, false, false, "4 0 0 0", 0, "show_dlg 1", ""},
    {"the tenth expert finishes the sculpture",
     {10, 10, 9, {9, 0, 0, 0}},
     true,
     true,
     "10 0 0 0",
     0,
     "hide_btn 1, show_dlg 1, pre_sculpture 1500, sculpture 200, sculpture_final 100, new 2500, complete "
     "100, "
     "back_to_work 3000",
     "new art_edel>art_edel"},
    {"a new and a grown item without a sculpture part",
     {4, 0, 3, {}},
     true,
     false,
     "0 0 0 0",
     0,
     "hide_btn 1, show_dlg 1, new 300, update 500, complete 100, back_to_work 3000",
     "new balloonst_1>v_balloonst_2 updated house_1>v_house_3"},
    {"a second episode expert",
     {12, 12, 12, {10, 1, 0, 0}},
     true,
     true,
     "11 2 0 0",
     1,
     "hide_btn 1, show_dlg 1, pre_sculpture 1500, sculpture 200, complete 100, back_to_work 3000",
     ""},
    {"all 41 levels won, the map saw 39",
     {41, 0, 39, {}},
     true,
     false,
     "0 0 0 0",
     3,
     "hide_btn 1, show_dlg 1, complete 100, back_to_work 3000",
     ""},
    {"all 41 levels won, from the map", {41, 0, 41, {}}, false, false, "0 0 0 0", 3, "show_dlg 1", ""},
};

std::string News(const Pine::NValleyField& field) {
    std::string out;
    auto add = [&out](const char* label, const Pine::NValleyField::ReplacementMap& map) {
        if (map.empty())
            return;
        out += (out.empty() ? "" : " ") + std::string(label);
        for (const auto& [base, replacement] : map)
            out += " " + base + ">" + replacement;
    };
    add("new", field.GetNewReplacements());
    add("updated", field.GetUpdatedReplacements());
    return out;
}

TEST_F(Valleys, StagesScheduleAndNewsFollowTheProgress) {
    RunAtHome([](FlowApp& app, LogReader&) {
        for (const SceneCase& row : kSceneCases) {
            SCOPED_TRACE(row.name);
            SetProgress(app, row.progress);
            auto field = MakeField(row.scene, row.newSculpture);
            EXPECT_EQ(Stages(*field), row.stages);
            EXPECT_EQ(field->GetCurrentSculpture(), row.current);
            EXPECT_EQ(Schedule(*field), row.schedule);
            EXPECT_EQ(News(*field), row.news);
            // Played to its end: nothing is left pending, and only a scene brings ribbons.
            Step(*field, 600);
            EXPECT_EQ(News(*field), "");
            if (!row.scene) {
                EXPECT_TRUE(field->GetRibbons().empty());
            }
        }
    });
}

// What the scene does on the clock (10 ms a frame): the sculpture gains its part with the
// "sculpture" signal and the new building stands from the "new" signal on, each frame exactly.
TEST_F(Valleys, TheSceneGrowsTheSculptureAndPlacesTheNewsOnTime) {
    RunAtHome([](FlowApp& app, LogReader&) {
        SetProgress(app, {3, 3, 2, {2, 0, 0, 0}});
        auto field = MakeField(true, true);
        // The place stands until its news; the levels before it are in place from the start.
        EXPECT_TRUE(field->FindItemByName("v_sawmill_0"));
        EXPECT_FALSE(field->FindItemByName("sawmill_1"));
        EXPECT_TRUE(field->FindItemByName("farm_1"));
        EXPECT_FALSE(field->FindItemByName("farm_0"));
        EXPECT_EQ(field->FindBaseItem("house_1")->templateName, "v_house_2");

        struct Moment {
            int frame;
            const char* stages;
            bool sawmill;
            size_t ribbons;
        };
        // The generator takes a frame to start; each signal then waits its delay, counted in
        // whole frames from the previous one: hide_btn 2, show_dlg 3, pre_sculpture 153,
        // sculpture 173, new 223.
        const Moment moments[] = {
            {152, "3 0 0 0", false, 0}, {153, "3 0 0 0", false, 1}, {172, "3 0 0 0", false, 1},
            {173, "4 0 0 0", false, 1}, {222, "4 0 0 0", false, 1}, {223, "4 0 0 0", true, 2},
        };
        int frame = 0;
        for (const Moment& moment : moments) {
            Step(*field, moment.frame - frame);
            frame = moment.frame;
            SCOPED_TRACE(frame);
            EXPECT_EQ(Stages(*field), moment.stages);
            EXPECT_EQ(bool(field->FindItemByName("sawmill_1")), moment.sawmill);
            EXPECT_EQ(field->GetRibbons().size(), moment.ribbons);
        }
        EXPECT_FALSE(field->FindItemByName("v_sawmill_0"));
    });
}

// Each sculpture shows its stage, the cel of that number of its picture, from the start of the
// visit and once the scene has added its part, and stands still on it.
TEST_F(Valleys, EachSculptureShowsTheCelOfItsStage) {
    RunAtHome([](FlowApp& app, LogReader&) {
        SetProgress(app, {3, 3, 2, {2, 0, 0, 0}});
        auto field = MakeField(true, true);
        auto shown = [&field](int sculpture) {
            const auto item = field->FindItemByName("sculpture_" + std::to_string(sculpture));
            auto* animation = dynamic_cast<Pine::Animation*>(item.get());
            if (!animation || animation->GetAnimation().GetImage() != item->image)
                return -1;
            return animation->GetAnimation().GetCurrentFrame();
        };
        Step(*field, 100);
        EXPECT_EQ(Stages(*field), "3 0 0 0");
        EXPECT_EQ(shown(1), 3);
        EXPECT_EQ(shown(2), 0);
        // The "sculpture" signal comes at frame 173.
        Step(*field, 400);
        EXPECT_EQ(Stages(*field), "4 0 0 0");
        EXPECT_EQ(shown(1), 4);
        EXPECT_EQ(shown(4), 0);
    });
}

// A click during the scene puts the news on the board at once and ends the scene: no signal
// comes after it.
TEST_F(Valleys, AClickSkipsTheScene) {
    RunAtHome([](FlowApp& app, LogReader&) {
        SetProgress(app, {4, 4, 3, {3, 0, 0, 0}});
        auto field = MakeField(true, true);
        Step(*field, 5);
        EXPECT_EQ(News(*field), "new balloonst_1>v_balloonst_2 updated house_1>v_house_3");
        EXPECT_FALSE(field->IsBalloonStationBuilt());
        field->MouseDown(500, 300, 0, 1);
        Step(*field, 1);
        EXPECT_EQ(News(*field), "");
        EXPECT_TRUE(field->IsBalloonStationBuilt());
        EXPECT_EQ(field->FindBaseItem("house_1")->templateName, "v_house_3");
        Step(*field, 600);
        EXPECT_EQ(Stages(*field), "4 0 0 0");
    });
}

// The valley's buildings change as buildings do on a level: a house or a station grows in place
// into the level the news names, the very building finishing its upgrade; a building put in the
// place of another keeps the replaced one's upgrade level.
TEST_F(Valleys, BuildingsGrowInPlaceOrTakeOverTheirPlace) {
    RunAtHome([](FlowApp& app, LogReader&) {
        SetProgress(app, {5, 0, 4, {}});
        auto field = MakeField(true, false);
        auto building = [&field](const char* base) {
            return dynamic_cast<Pine::Building*>(field->FindBaseItem(base).get());
        };
        Pine::Building* house = building("house_1");
        Pine::Building* station = building("balloonst_1");
        Pine::Building* place = building("v_stonepit_0");
        ASSERT_TRUE(house && station && place);
        EXPECT_EQ(house->templateName, "v_house_3");
        EXPECT_EQ(house->level, 3);
        EXPECT_EQ(station->status, Pine::BUILDING_STATUS_NORMAL);
        EXPECT_TRUE(field->IsBalloonStationBuilt());
        const int placeLevel = place->level;
        EXPECT_EQ(place->status, Pine::BUILDING_STATUS_PLACE);

        Step(*field, 600);
        EXPECT_EQ(News(*field), "");
        Pine::Building* stonepit = building("v_stonepit_0");
        ASSERT_TRUE(stonepit);
        EXPECT_NE(stonepit, place);
        EXPECT_EQ(stonepit->templateName, "stonepit_1");
        EXPECT_EQ(stonepit->status, Pine::BUILDING_STATUS_NORMAL);
        EXPECT_EQ(stonepit->level, placeLevel);
        // Grown in place: the same buildings.
        EXPECT_EQ(building("house_1"), house);
        EXPECT_EQ(building("balloonst_1"), station);
    });
}

// Resources that appear in the valley are fetched one at a time: a worker leaves at most every
// 700 ms, and each leaves for the item whose appearance queued it.
TEST_F(Valleys, WorkersLeaveForNewResourcesEvery700Ms) {
    RunAtHome([](FlowApp& app, LogReader&) {
        SetProgress(app, {1, 0, 1, {}});
        auto field = MakeField(false, false);
        // The valley's three piles announce themselves as they appear on the board.
        std::vector<Pine::NValleyField::ItemPtr> piles;
        for (const char* name : {"pile_food", "pile_wood", "pile_stones"}) {
            piles.push_back(field->FindItemByName(name));
            ASSERT_TRUE(piles.back()) << name;
        }
        // Other events and unknown senders queue nothing.
        Pine::EventsManager::GetInstance()->PostEvent(ToInt(Pine::GameEventId::board_items_changed),
                                                      piles[0].get(), 0, 0);
        Pine::EventsManager::GetInstance()->PostEvent(ToInt(Pine::GameEventId::res_generator_produced), &app,
                                                      0, 0);
        std::vector<int> starts;
        size_t queued = 0;
        for (int frame = 1; frame <= 300; ++frame) {
            field->UpdateF(1.0f);
            const size_t now = field->GetTaskQueue().size();
            if (frame == 1)
                EXPECT_EQ(now, 3u);
            else if (now < queued)
                starts.push_back(frame);
            queued = now;
        }
        EXPECT_EQ(starts, (std::vector<int>{71, 141, 211}));
        std::vector<const Pine::LevelItem*> targets;
        for (const auto& worker : field->GetUnitsManager()->GetWorkers())
            if (worker->target)
                targets.push_back(worker->target.get());
        for (const auto& pile : piles)
            EXPECT_NE(std::find(targets.begin(), targets.end(), pile.get()), targets.end())
                << pile->templateName;
    });
}

// The valleys screen itself, opened by the dialog manager.
Pine::ValleysDlg* Screen(FlowApp& app) {
    return dynamic_cast<Pine::ValleysDlg*>(app.Named("ValleysMenu"));
}

bool Shown(Pine::NButton* button) {
    return button && button->visible;
}

// The first visit opens the valley tutorial, which holds the field still until Enter, Escape or
// Continue closes it; the player file remembers it was shown.
TEST_F(Valleys, TheTutorialHoldsTheValleyStillUntilItCloses) {
    RunAtHome([](FlowApp& app, LogReader& log) {
        const std::function<void(FlowApp&)> closers[] = {
            [](FlowApp& a) { a.Key(kEnter); },
            [](FlowApp& a) { a.Key(kEscape); },
            [](FlowApp& a) { EXPECT_TRUE(a.Click("ValleyTutorialMenu", "idContinueBtn")); },
        };
        for (const auto& close : closers) {
            Progress progress{3, 3, 2, {2, 0, 0, 0}};
            progress.tutorialSeen = false;
            SetProgress(app, progress);
            app.GetProfileManager()->SetCurrentLevel(3);
            log.Mark();
            app.Dialogs().OpenValleys(1, true);
            app.Settle();
            Pine::ValleysDlg* screen = Screen(app);
            ASSERT_NE(screen, nullptr);
            EXPECT_TRUE(log.Has("Open Valleys"));
            EXPECT_TRUE(log.Has("Open Valley tutorial dialog"));
            ASSERT_NE(app.Named("ValleyTutorialMenu"), nullptr);
            EXPECT_TRUE(app.Dialogs().valleyTutorialFlag);
            Pine::ProfileManager reloaded;
            reloaded.SelectUser(L"PLAYER");
            ASSERT_TRUE(reloaded.LoadProfile());
            EXPECT_EQ(reloaded.GetLevelTable().valleyTutorialShown, 1);

            Pine::NValleyField* field = screen->GetField();
            app.Ticks(400);
            EXPECT_EQ(Stages(*field), "3 0 0 0");
            EXPECT_FALSE(Shown(screen->GetNextButton()));
            close(app);
            EXPECT_EQ(app.Named("ValleyTutorialMenu"), nullptr);
            EXPECT_FALSE(app.Dialogs().valleyTutorialFlag);
            app.Ticks(250);
            EXPECT_EQ(Stages(*field), "4 0 0 0");
            EXPECT_TRUE(Shown(screen->GetNextButton()));
            EXPECT_FALSE(Shown(screen->GetBackButton()));
            EXPECT_EQ(screen->GetField()->IsScene(), true);
            app.Dialogs().OpenMap(false);
            app.Settle();
        }
    });
}

struct NextRoute {
    const char* name;
    int level;     // the level just played
    int won;       // levels won in a row now
    int storedWon; // as the map last stored it
    const char* outcome;
};

// Where Next leads after a level: the comic of an episode finished for the first time (its flag
// kept in the player file), else the map. The episode is the level's own.
const NextRoute kNextRoutes[] = {
    {"first win of 20", 20, 20, 19, "comics after_episode_comics_2 flags 0100"},
    {"replay of 20", 20, 20, 20, "map flags 0000"},
    {"first win of 15", 15, 15, 14, "map flags 0000"},
    {"10 won while 5 is still open", 10, 4, 3, "comics after_episode_comics_1 flags 1000"},
    {"first win of 40", 40, 40, 39, "comics after_episode_comics_4 flags 0001"},
};

std::string ComicsFlags(const Pine::LevelTable& table) {
    std::string flags;
    for (int episode = 1; episode <= 4; ++episode)
        flags += table.episodeComicsShown[episode] ? "1" : "0";
    return flags;
}

TEST_F(Valleys, NextLeadsToTheEpisodesComicOrTheMap) {
    RunAtHome([](FlowApp& app, LogReader& log) {
        for (const NextRoute& row : kNextRoutes) {
            SCOPED_TRACE(row.name);
            SetProgress(app, {row.won, 0, row.storedWon, {}});
            if (row.won < row.level) {
                app.GetProfileManager()->GetLevelTable().levels[row.level].state = Pine::LevelProgress::kWon;
                app.GetProfileManager()->SaveProfile();
            }
            app.GetProfileManager()->SetCurrentLevel(row.level);
            app.Dialogs().OpenValleys(1, false);
            app.Settle();
            Pine::ValleysDlg* screen = Screen(app);
            ASSERT_NE(screen, nullptr);
            EXPECT_FALSE(Shown(screen->GetBackButton()));
            // The click skips whatever is left of the scene and brings Next.
            app.Widgets().MouseMove(500, 400);
            app.Widgets().MouseDown(500, 400, 1);
            app.Widgets().MouseUp(500, 400, 1);
            app.Tick();
            ASSERT_TRUE(Shown(screen->GetNextButton()));
            log.Mark();
            ASSERT_TRUE(app.Click("ValleysMenu", "idNext"));
            app.Settle();
            std::string outcome;
            Pine::NDialog* shown = app.Dialogs().GetCurrentScreen();
            if (auto* comics = dynamic_cast<Pine::ComicsDlg*>(shown))
                outcome = "comics " + comics->comicsName;
            else
                outcome = shown ? (shown->name == "MapMenu" ? "map" : shown->name) : "nothing";
            Pine::ProfileManager reloaded;
            reloaded.SelectUser(L"PLAYER");
            ASSERT_TRUE(reloaded.LoadProfile());
            EXPECT_EQ(outcome + " flags " + ComicsFlags(reloaded.GetLevelTable()), row.outcome);
            app.Dialogs().OpenMap(false);
            app.Settle();
        }
    });
}

// From the map the player looks and leaves with Back: Next stays hidden and nothing is played.
TEST_F(Valleys, FromTheMapBackReturnsToTheMap) {
    RunAtHome([](FlowApp& app, LogReader& log) {
        SetProgress(app, {5, 5, 5, {5, 0, 0, 0}});
        app.Dialogs().OpenValleys(0, false);
        app.Settle();
        Pine::ValleysDlg* screen = Screen(app);
        ASSERT_NE(screen, nullptr);
        app.Ticks(300);
        EXPECT_FALSE(Shown(screen->GetNextButton()));
        EXPECT_TRUE(Shown(screen->GetBackButton()));
        EXPECT_TRUE(screen->GetField()->GetRibbons().empty());
        EXPECT_EQ(Stages(*screen->GetField()), "6 0 0 0");
        log.Mark();
        ASSERT_TRUE(app.Click("ValleysMenu", "idBack"));
        app.Settle();
        EXPECT_TRUE(log.Has("Open Map"));
        ASSERT_NE(app.Dialogs().GetCurrentScreen(), nullptr);
        EXPECT_EQ(app.Dialogs().GetCurrentScreen()->name, "MapMenu");
        EXPECT_EQ(app.Named("ValleysMenu"), nullptr);
    });
}

} // namespace
