#include "game/effects/EffectsLayer.h"
#include "game/level/LevelGoal.h"
#include "game/managers/LevelManager.h"
#include "tests/game/board/RecordingDialogs.h"

#include <algorithm>
#include <functional>

// The level clock, the goals and the level's end on real levels on the real board: the marks of
// the day, the loss by time, goal progress by tag and by stock, the win with its result and the
// statistics it leads to.

namespace {

using Strings = std::vector<std::string>;
using GoalPtr = ptr::CountedPointer<LevelGoal>;

// Counts the writes of the player's file.
class CountingProfiles : public Pine::ProfileManager {
  public:
    void SaveProfile() override {
        ++saves;
        Pine::ProfileManager::SaveProfile();
    }
    int saves = 0;
};

class DialogsApp : public leveltest::RecordingApp {
  public:
    explicit DialogsApp(KWindow* openWindow) : leveltest::RecordingApp(openWindow) {
        delete profileManager;
        profileManager = profiles = new CountingProfiles();
        // The score values.
        globalValues->ParseGlobalsFile("res/xml/globals.xml");
    }
    CountingProfiles* profiles = nullptr;
};

class LevelEnd : public leveltest::BoardFixture {
  protected:
    LevelEnd() : leveltest::BoardFixture({"level90", "level91", "level36"}) {}
    void SetUp() override {
        GLTestWindow::SetUp();
        auto owned = std::make_unique<DialogsApp>(window.get());
        dialogsApp = owned.get();
        app = std::move(owned);
        ASSERT_EQ(app->error, "");
    }
    void TearDown() override {
        if (panelLayer) {
            if (ownBoard)
                ownBoard->SetHudLayer(nullptr);
            panelLayer->comets.Clear();
            panelLayer->blasts.Clear();
            panelLayer.reset();
        }
        leveltest::BoardFixture::TearDown();
    }
    // The fixture level on a board of the test's own, with a panel layer for its comets.
    void StartFixture() {
        if (panelLayer) {
            panelLayer->comets.Clear();
            panelLayer->blasts.Clear();
        } else {
            panelLayer = std::make_unique<Pine::EffectsLayer>();
        }
        StartOnBoard(90, "90");
        panelLayer->board = ownBoard.get();
        ownBoard->SetHudLayer(panelLayer.get());
    }
    Pine::LevelManager& Clock() { return *Board().GetLevelManager(); }
    leveltest::RecordingDialogs& Dialogs() { return *dialogsApp->dialogs; }
    Pine::ProfileManager& Profiles() { return *app->GetProfileManager(); }
    static GoalPtr Goal(const std::string& tag, int count) {
        GoalPtr goal(new LevelGoal());
        goal->Init(count, "TASK_GOLD", tag);
        return goal;
    }
    int CountOf(int id) const { return int(events.Of(id).size()); }

    DialogsApp* dialogsApp = nullptr;
    std::unique_ptr<Pine::EffectsLayer> panelLayer;
};

// The clock over a day of 100 s: the time-low and evening marks where the day crosses them (the
// evening moves the clock on to 24.6 %), the loss once at the end, a clock that stands still in
// the relax mode and under the clock bonus.
TEST_F(LevelEnd, ClockMarksTheDayAndLosesOnce) {
    struct Case {
        const char* name;
        bool relax;
        int bonusMs; // clock bonus time left, 0 for none
        int left;
        int ticks;
        int expectedLeft;
        int expectedElapsed;
        Strings expectedEvents;
    };
    const Case cases[] = {
        {"time low", false, 0, 40005, 2, 39985, 20, {"16"}},
        {"evening jump", false, 0, 26945, 2, 24590, 20, {"17"}},
        // The loss stops the level: the update that delivers it runs no clock.
        {"time over", false, 0, 5, 3, 0, 10, {"15", "79"}},
        {"relax mode", true, 0, 5, 50, 5, 500, {}},
        {"clock bonus", false, 20, 40005, 5, 39975, 50, {"12", "16"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFixture();
        Profiles().SetMode(c.relax ? 0 : 1);
        Play();
        Pine::LevelManager& clock = Clock();
        clock.totalTime = 100000;
        clock.remainingTime = c.left;
        clock.elapsedTime = 0;
        if (c.bonusMs) {
            clock.activeBonus = 2;
            clock.bonusDuration = 1000;
            clock.bonusTimeLeft = c.bonusMs;
        }
        Take({});
        Ticks(c.ticks);
        EXPECT_EQ(clock.remainingTime, c.expectedLeft);
        EXPECT_EQ(clock.elapsedTime, c.expectedElapsed);
        EXPECT_EQ(Take({12, 15, 16, 17, 79}), c.expectedEvents);
        const bool lost = std::string(c.name) == "time over";
        EXPECT_EQ(Dialogs().timeOuts, lost ? 1 : 0);
        EXPECT_EQ(Board().IsRunning(), !lost);
        EXPECT_EQ(Board().IsEvening(), std::string(c.name) == "evening jump");
        Ticks(20);
        EXPECT_EQ(Take({15, 79}), Strings());
        EXPECT_EQ(Dialogs().timeOuts, lost ? 1 : 0);
        EXPECT_FALSE(Board().IsWon());
        Dialogs().timeOuts = 0;
    }
    Profiles().SetMode(1);
}

// The statistics' time played and the time left move by the same milliseconds, the board's step
// (its clock read at each update, clamped to 200 ms), however the updates fall: every 10 ms, as a
// 60 Hz display paces them, or bunched behind slow frames, with the board paused now and then.
// Until the evening the two add up to the day; the evening's jump takes the rest of it off the
// time left only; at no step do they add up to more than the day.
TEST_F(LevelEnd, TheTimePlayedAndTheTimeLeftNeverExceedTheDay) {
    struct Case {
        const char* name;
        std::vector<int> steps; // clock advances before each update, repeated
        int pauseEvery;         // updates between pauses of the board, 0 for none
        int pauseMs;
    };
    const Case cases[] = {
        {"every 10 ms", {10}, 0, 0},
        {"a 60 Hz display", {16, 17, 17}, 0, 0},
        {"slow frames, ten updates a frame", {150, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {"stalls beyond the clamp", {450, 10, 10}, 0, 0},
        {"paused now and then", {10}, 700, 1500},
    };
    const int day = 134966;
    const int jump = day - int(float(day) * Pine::LevelManager::kEveningJumpFraction) -
                     int(float(day) * (1.0f - Pine::LevelManager::kEveningFraction));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFixture();
        Play();
        Pine::LevelManager& level = Clock();
        level.totalTime = day;
        level.remainingTime = day;
        level.elapsedTime = 0;
        Take({});
        bool evening = false;
        for (int update = 0; update < 100000 && !level.IsGameOver(); ++update) {
            const int step = c.steps[size_t(update) % c.steps.size()];
            clock.Advance(step);
            ownBoard->Update();
            if (c.pauseEvery && update % c.pauseEvery == c.pauseEvery - 1) {
                ownBoard->SetPaused(true);
                for (int waited = 0; waited < c.pauseMs; waited += 10) {
                    clock.Advance(10);
                    ownBoard->Update();
                }
                ownBoard->SetPaused(false);
            }
            evening =
                evening || float(level.remainingTime) / float(day) <= Pine::LevelManager::kEveningFraction;
            const int sum = level.elapsedTime + std::max(level.remainingTime, 0);
            ASSERT_LE(sum, day) << "update " << update;
            if (!evening)
                ASSERT_EQ(sum, day) << "update " << update;
            else if (!level.IsGameOver())
                ASSERT_GE(sum, day - jump - 200) << "update " << update;
        }
        EXPECT_TRUE(evening);
        EXPECT_TRUE(level.IsGameOver());
        Dialogs().timeOuts = 0;
    }
}

// The marks come at their times over the whole day of the fixture level (100 s of level time make
// a day of 134966 ms): time low at 40 % left, evening at 26.94 % left, the end 24.6 % of the day
// after the evening.
TEST_F(LevelEnd, MarksComeAtTheirTimes) {
    StartFixture();
    Play();
    Pine::LevelManager& clock = Clock();
    clock.totalTime = 134966;
    clock.remainingTime = 134966;
    clock.elapsedTime = 0;
    Take({});
    const int day = 134966;
    // Each is posted on the update that crosses its mark and delivered on the next: 40 % is
    // 53986.4 ms left (crossed on update 8098), 26.94 % is 36359.8 ms (update 9861), when the clock
    // jumps to 33201 ms left, which run out on update 13182.
    EXPECT_EQ(TicksUntil(16, day / 10), 8099);
    events.entries.clear();
    EXPECT_EQ(TicksUntil(17, day / 10), 9862 - 8099);
    EXPECT_EQ(clock.remainingTime, 33201 - 10);
    events.entries.clear();
    EXPECT_EQ(TicksUntil(15, day / 10), 13183 - 9862);
    EXPECT_EQ(Take({15, 79}), (Strings{"15", "79"}));
    EXPECT_EQ(clock.remainingTime, 0);
    EXPECT_EQ(Dialogs().timeOuts, 1);
}

// A level file's time is the day up to the evening: a level left alone on the game screen sees
// the evening about that long after its start, and the evening adds about a third before the
// time-out (the delta's 150 s are lost after 198 s).
TEST_F(LevelEnd, TheLevelTimeLastsUntilTheEvening) {
    Start(90, "90");
    // 100 s in the file: int(2340) + 100000 / 0.754 in single precision.
    ASSERT_EQ(Clock().totalTime, 134966);
    Play();
    Take({});
    const int evening = TicksUntil(17, 20000);
    EXPECT_EQ(evening, 9861);
    EXPECT_EQ(Take({16, 15, 79}), Strings{"16"});
    const int end = evening + TicksUntil(79, 20000);
    EXPECT_EQ(end, 13182);
    EXPECT_EQ(Take({15, 79}), (Strings{"15", "79"}));
    EXPECT_EQ(Dialogs().timeOuts, 1);
    // The start's update ran the clock; the one that delivered the loss no longer did.
    EXPECT_EQ(Clock().elapsedTime, 10 * end);

    // The delta as the demo gives it: 150 s to the evening, 198 s to the time-out.
    ASSERT_TRUE(app->Load(5, "05"));
    for (const std::string& group :
         {app->GetLevelData()->GetResSection(), app->GetLevelData()->GetEpisodeSection()})
        ASSERT_TRUE(app->GetResourceManager()->LoadGroup(WidenString(group))) << group;
    Start(5, "05");
    EXPECT_EQ(Clock().totalTime, 202448);
}

// Goals step by their tag and count the stock; the level is complete once every goal is done, and
// a stock goal is done only when its comet reaches the panel.
TEST_F(LevelEnd, GoalProgressByTagAndByStock) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> goals;
        int woodAfter;      // the stock's wood once the tag steps are delivered
        Strings deliveries; // task deliveries, in order
        Strings openAfter;  // tags still open at the end
        int comets;         // comets sent for stock goals
        bool complete;
    };
    const Case cases[] = {
        {"counted tag", {{"t_a", 3}}, 0, {"t_a", "t_a"}, {"t_a"}, 0, false},
        {"counted tag met", {{"t_a", 3}}, 0, {"t_a", "t_a", "t_a"}, {}, 0, true},
        {"a delivery steps the first of its tag only",
         {{"t_a", 1}, {"t_a", 1}},
         0,
         {"t_a"},
         {"t_a"},
         0,
         false},
        {"stock short", {{"resource_wood", 30}}, 29, {}, {"resource_wood"}, 0, false},
        {"stock covered", {{"resource_wood", 30}}, 30, {}, {}, 1, true},
        {"stock waits for an open tag",
         {{"t_a", 1}, {"resource_wood", 30}},
         40,
         {},
         {"t_a", "resource_wood"},
         0,
         false},
        {"stock after the tag", {{"t_a", 1}, {"resource_wood", 30}}, 40, {"t_a"}, {}, 1, true},
        {"two stock goals, the last first",
         {{"resource_wood", 30}, {"resource_food", 5}},
         30,
         {},
         {},
         2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartFixture();
        Play();
        Pine::Resources& stock = *Pine::Resources::GetInstance();
        stock.SetFood(10);
        std::vector<GoalPtr> goals;
        for (const auto& [tag, count] : c.goals)
            goals.push_back(Goal(tag, count));
        Clock().SetGoals(goals);
        Take({});
        for (const std::string& tag : c.deliveries)
            Pine::EventsManager::GetInstance()->PostCompleteEvent(
                Pine::ToInt(Pine::GameEventId::task_delivered), nullptr, tag, 0);
        Tick();
        stock.SetWood(c.woodAfter);
        // Long enough for every comet to reach the panel.
        Ticks(600);
        Strings open;
        for (const GoalPtr& goal : goals)
            if (!goal->done)
                open.push_back(goal->tag);
        EXPECT_EQ(open, c.openAfter);
        Strings delivered = Take({60, 77});
        EXPECT_EQ(int(std::count_if(delivered.begin(), delivered.end(),
                                    [](const std::string& e) { return e.rfind("60:resource_", 0) == 0; })),
                  c.comets);
        EXPECT_EQ(int(std::count(delivered.begin(), delivered.end(), "77")), c.complete ? 1 : 0);
        EXPECT_EQ(Clock().IsStopped(), c.complete);
    }
}

// The panel's line of a goal: what is left of a count, by the goal's own texts.
TEST_F(LevelEnd, GoalLineCountsWhatIsLeft) {
    struct Case {
        std::string tag;
        int target;
        int steps;
        std::wstring suffix;
    };
    const Case cases[] = {
        {"t_x", 3, 0, L"Collect gold   "},
        {"t_x", 3, 1, L"Collect gold (2 left)   "},
        {"township", 7, 6, L"Collect gold (1 house left)   "},
        {"township", 7, 3, L"Collect gold (4 houses left)   "},
        {"township", 7, 2, L"Collect gold (5 houses left)   "},
        {"fence", 3, 1, L"Collect gold (2 fences left)   "},
        {"fence", 3, 3, L"Collect gold   "},
    };
    StartFixture();
    for (const Case& c : cases) {
        GoalPtr goal = Goal(c.tag, c.target);
        for (int i = 0; i < c.steps; ++i)
            goal->Step();
        const std::wstring image = goal->done ? L"|IMG_II_TASK_C|" : L"|IMG_II_TASK_I|";
        EXPECT_EQ(goal->GetText(L"^ffffff^", L"^000000^", L"|IMG_II_TASK_C|", L"|IMG_II_TASK_I|"),
                  L"^ffffff^" + image + c.suffix)
            << c.tag << " " << c.steps;
    }
    // A format that asks for more than the count gets the count alone.
    EXPECT_EQ(LevelGoal::FormatCount(L"%s %d %d %%", 4), L"%s 4 %d %");
    // A stock goal's line follows the stock.
    GoalPtr wood = Goal("resource_wood", 30);
    Pine::Resources::GetInstance()->SetWood(12);
    EXPECT_EQ(wood->GetText(L"", L"", L"+", L"-"), L"-Collect gold (18 left)   ");
}

// Finishing fence and township goals tells the board; a finished goal takes no more steps.
TEST_F(LevelEnd, FinishedGoalsPostTheirEventsOnce) {
    StartFixture();
    GoalPtr fence = Goal("fence", 2);
    GoalPtr township = Goal("township", 1);
    Take({});
    for (int i = 0; i < 4; ++i) {
        fence->Step();
        township->Step();
    }
    EXPECT_TRUE(fence->done);
    EXPECT_EQ(fence->remaining, 0);
    Tick();
    EXPECT_EQ(Take({68, 69}), (Strings{"68", "69"}));
}

// A stock goal met, its comet on the way, and the stock keeps changing: one comet, one completion,
// one win, one result. A completion or win posted again after the win changes nothing.
TEST_F(LevelEnd, StockChangesAfterTheWinRecordOnce) {
    StartFixture();
    Play();
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    Clock().SetGoals({Goal("resource_wood", 30)});
    Take({});
    stock.SetWood(30);
    Tick();
    for (int wood = 31; wood < 40; ++wood) {
        stock.SetWood(wood);
        Tick();
    }
    EXPECT_EQ(panelLayer->comets.Count(), 1);
    ASSERT_GT(TicksUntil(78, 1000), 0);
    EXPECT_TRUE(Board().IsWon());
    const Pine::LevelProgress first = Profiles().GetLastResult();
    EXPECT_EQ(first.state, Pine::LevelProgress::kWonExpert);
    for (int wood = 40; wood < 50; ++wood) {
        stock.SetWood(wood);
        Tick();
    }
    stock.score += 1000;
    Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::goals_complete), nullptr, 0,
                                                  0);
    Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::level_won), nullptr, 0, 0);
    Ticks(300);
    Strings seen = Take({60, 77, 78});
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "60:resource_wood"), 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "77"), 2); // the manager's and the test's
    EXPECT_EQ(Profiles().GetLastResult().score, first.score);
}

// The stock falls while a stock goal's comet flies (an order is paid for): the arrival leaves the
// goal open, and once the stock covers it again another comet flies and completes it.
TEST_F(LevelEnd, AStockGoalLeftOpenByItsCometGetsAnotherOnceTheStockIsBack) {
    StartFixture();
    Play();
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    GoalPtr wood = Goal("resource_wood", 30);
    Clock().SetGoals({wood});
    Take({});
    stock.SetWood(30);
    Tick();
    EXPECT_EQ(panelLayer->comets.Count(), 1);
    stock.SetWood(20);
    ASSERT_GT(TicksUntil(60, 1000), 0);
    Ticks(2);
    EXPECT_FALSE(wood->done);
    EXPECT_EQ(Take({60, 77}), (Strings{"60:resource_wood"}));
    stock.SetWood(30);
    ASSERT_GT(TicksUntil(77, 1000), 0);
    EXPECT_TRUE(wood->done);
    EXPECT_EQ(Take({60}), (Strings{"60:resource_wood"}));
}

// Comets that reach the panel act on the level: a bonus comet starts its bonus with the full bonus
// time, a teleport comet shows the item it was sent to.
TEST_F(LevelEnd, CometsStartBonusesAndShowTeleportTargets) {
    StartFixture();
    Play();
    Clock().bonusDuration = 5000;
    ItemPtr target = Tagged("t_pile");
    ASSERT_TRUE(target);
    target->SetVisible(false);
    Take({});
    panelLayer->LaunchBonusComet(1, 300, 300);
    panelLayer->LaunchTeleportComet("t_pile", 100, 100, 400, 300);
    ASSERT_GT(TicksUntil(Pine::ToInt(Pine::GameEventId::bonus_activated), 1000), 0);
    EXPECT_EQ(Clock().activeBonus, 1);
    EXPECT_GT(Clock().GetBonusTimeFraction(), 0.99f);
    Ticks(600);
    EXPECT_TRUE(target->IsVisible());
    // The bonus runs out after its time.
    EXPECT_EQ(Take({11, 12}), (Strings{"11", "12"}));
    EXPECT_EQ(Clock().activeBonus, 0);
    EXPECT_EQ(Clock().GetBonusTimeFraction(), 0.0f);
}

// The first level played on the game screen: the player starts it after the intro, its goals are
// met (the bridge and the artefact report their progress, the gold reaches its count), their comets
// reach the panel, the level is won once with its result saved, and the banner leads to the
// statistics of the level.
TEST_F(LevelEnd, FirstLevelIsWonOnce) {
    Start(1, "01");
    ASSERT_NO_FATAL_FAILURE(StartAfterIntro());
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    EXPECT_EQ(stock.GetGold(), 0);
    EXPECT_EQ(Clock().goals.size(), 3u);
    Take({});
    Tagged("t_bridge")->NotifyTaskProgress();
    Ticks(50);
    Tagged("t_art")->NotifyTaskProgress();
    Ticks(50);
    stock.AddGold(30);
    const int wonTick = TicksUntil(Pine::ToInt(Pine::GameEventId::level_won), 3000);
    ASSERT_GT(wonTick, 0);
    // The two comets from the board may reach the panel in either order.
    Strings order = Take({60, 61, 77, 78});
    ASSERT_EQ(order.size(), 7u);
    std::sort(order.begin() + 2, order.begin() + 4);
    EXPECT_EQ(order, (Strings{"61:t_bridge", "61:t_art", "60:t_art", "60:t_bridge", "60:resource_gold", "77",
                              "78"}));
    EXPECT_TRUE(Board().IsWon());
    EXPECT_FALSE(Board().IsRunning());

    const Pine::LevelManager& clock = Clock();
    const int sum = stock.GetFood() + stock.GetWood() + stock.GetGold() + stock.GetStones();
    EXPECT_EQ(sum, 20 + 30 + 10 + 30);
    const Pine::LevelProgress& result = Profiles().GetLastResult();
    EXPECT_EQ(Profiles().GetCurrentLevel(), 1);
    EXPECT_EQ(result.state, Pine::LevelProgress::kWonExpert);
    // The artefact's progress scored; the rest is the bonus for the time and the stock left.
    EXPECT_EQ(stock.score, 200);
    EXPECT_EQ(result.score, 200 + 10 * (clock.remainingTime / 1000 + sum));
    EXPECT_EQ(result.resources, sum);
    EXPECT_EQ(result.elapsedMs, clock.elapsedTime);
    EXPECT_EQ(Profiles().GetLevelTable().levels[1].score, result.score);

    // The banner runs its course and opens the statistics, once.
    const int statisticsTick = TicksUntil(Pine::ToInt(Pine::GameEventId::win_effect_done), 1000);
    EXPECT_GE(statisticsTick, 600);
    EXPECT_LE(statisticsTick, 800);
    Ticks(300);
    EXPECT_EQ(Dialogs().statistics, std::vector<int>{1});
    EXPECT_EQ(Take({15, 77, 78, 79}), Strings{});
    EXPECT_EQ(Dialogs().timeOuts, 0);
}

// A click on the board while the win banner is up ends it at once and opens the statistics, once:
// the banner's own end no longer comes. A click in play, before the win, opens nothing.
TEST_F(LevelEnd, AClickEndsTheWinBanner) {
    Start(1, "01");
    ASSERT_NO_FATAL_FAILURE(StartAfterIntro());
    Board().MouseDown(500, 300, 0, 1);
    Board().MouseUp(500, 300, 0, 1);
    Ticks(2);
    EXPECT_EQ(Dialogs().statistics, std::vector<int>{});
    Tagged("t_bridge")->NotifyTaskProgress();
    Ticks(50);
    Tagged("t_art")->NotifyTaskProgress();
    Ticks(50);
    Pine::Resources::GetInstance()->AddGold(30);
    ASSERT_GT(TicksUntil(Pine::ToInt(Pine::GameEventId::level_won), 3000), 0);
    // Still waiting before the banner fades in: a click ends it all the same.
    Ticks(100);
    EXPECT_EQ(Dialogs().statistics, std::vector<int>{});
    Take({});
    Board().MouseDown(500, 300, 0, 1);
    Board().MouseUp(500, 300, 0, 1);
    EXPECT_EQ(Dialogs().statistics, std::vector<int>{1});
    Ticks(800);
    EXPECT_EQ(Take({Pine::ToInt(Pine::GameEventId::win_effect_done)}), Strings{});
    EXPECT_EQ(Dialogs().statistics, std::vector<int>{1});
    // Once ended, a further click is an ordinary one.
    Board().MouseDown(500, 300, 0, 1);
    EXPECT_EQ(Dialogs().statistics, std::vector<int>{1});
}

// A level won by the player's clicks alone, through the game screen's widgets, with what happens
// on the way, tick by tick: the goals' events, each goal done, each comet launched.
class WonByClicks : public LevelEnd {
  protected:
    // The level on the game screen: the panel's intro, then the click on its overlay.
    void Begin(int index, const std::string& id) {
        Start(index, id);
        const int intro = TicksUntil(Pine::ToInt(Pine::GameEventId::hud_shown), 300);
        EXPECT_NEAR(intro, 100, 5);
        EXPECT_FALSE(Board().IsRunning());
        // A click anywhere on the overlay starts the level.
        Widgets().MouseDown(500, 400, 1);
        Widgets().MouseUp(500, 400, 1);
        Ticks(2);
        ASSERT_TRUE(Board().IsRunning());
        ASSERT_EQ(Clock().goals.size(), 3u);
        goals = Clock().goals;
        done.assign(goals.size(), false);
        seen = events.entries.size();
        savesBefore = dialogsApp->profiles->saves;
    }
    Pine::WidgetManager& Widgets() { return *app->GetWidgetManager(); }
    Pine::UnitsManager& Units() { return *Board().GetUnitsManager(); }
    Pine::Resources& Stock() { return *Pine::Resources::GetInstance(); }
    void Step() {
        Tick();
        for (; seen < events.entries.size(); ++seen) {
            const std::string& entry = events.entries[seen];
            if (entry.rfind("60:", 0) == 0 || entry.rfind("61:", 0) == 0 || entry == "77" || entry == "78")
                timeline.push_back(entry);
        }
        for (size_t i = 0; i < goals.size(); ++i)
            if (goals[i]->done && !done[i]) {
                done[i] = true;
                timeline.push_back("done:" + goals[i]->tag);
            }
        const int flying = dynamic_cast<Pine::EffectsLayer&>(*Board().GetHudLayer()).comets.Count();
        if (flying > comets)
            timeline.push_back("comet");
        comets = flying;
    }
    bool RunUntil(const std::function<bool()>& reached, int limit) {
        for (int tick = 0; tick < limit && !reached(); ++tick)
            Step();
        return reached();
    }
    // The player's click on an item, once it is in reach and a worker is free.
    void Click(const ItemPtr& item) {
        ASSERT_TRUE(item);
        const std::string name = item->GetAttribute("name");
        ASSERT_TRUE(RunUntil([&] { return item->IsAccessible(); }, 3000)) << name << " out of reach";
        ASSERT_TRUE(RunUntil([&] { return Units().CountIdleWorkers() > 0; }, 3000)) << name;
        const int idle = Units().CountIdleWorkers();
        const int x = item->hitCenterX, y = item->hitCenterY + Pine::LevelBoard::kPanelHeight;
        Widgets().MouseMove(x, y);
        Widgets().MouseDown(x, y, 1);
        Widgets().MouseUp(x, y, 1);
        EXPECT_EQ(Units().CountIdleWorkers(), idle - 1) << name;
        Step();
    }
    // The win and what follows it: the bridge's goal, the artefact's and the gold's, each closed in
    // turn after its comet, the level complete and won once; the result, won before the evening
    // with the stock's score and ten points for every whole second and every resource left, written
    // once; then after the banner's seven seconds or so the statistics of this level, once.
    void ExpectWonOnce(int level, int stockScore) {
        ASSERT_TRUE(RunUntil([&] { return Board().IsWon(); }, 6000));
        const size_t wonAt = timeline.size();
        EXPECT_EQ(timeline, (Strings{"comet", "61:t_bridge", "60:t_bridge", "done:t_bridge", "comet",
                                     "61:t_art", "60:t_art", "done:t_art", "comet", "60:resource_gold",
                                     "done:resource_gold", "77", "78"}));
        Pine::Resources& stock = Stock();
        const int sum = stock.GetFood() + stock.GetWood() + stock.GetGold() + stock.GetStones();
        const Pine::LevelProgress result = Profiles().GetLastResult();
        EXPECT_EQ(Profiles().GetCurrentLevel(), level);
        EXPECT_EQ(result.state, Pine::LevelProgress::kWonExpert);
        EXPECT_EQ(stock.score, stockScore);
        EXPECT_EQ(result.score, stock.score + 10 * (Clock().remainingTime / 1000 + sum));
        EXPECT_EQ(result.resources, sum);
        EXPECT_EQ(Profiles().GetLevelTable().levels[size_t(level)].score, result.score);
        EXPECT_EQ(dialogsApp->profiles->saves, savesBefore + 1);

        int statisticsTick = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                ++statisticsTick;
                return !events.Of(Pine::ToInt(Pine::GameEventId::win_effect_done)).empty();
            },
            1000));
        EXPECT_GE(statisticsTick, 600);
        EXPECT_LE(statisticsTick, 800);
        for (int i = 0; i < 300; ++i)
            Step();
        EXPECT_EQ(Dialogs().statistics, std::vector<int>{level});
        EXPECT_EQ(Strings(timeline.begin() + std::ptrdiff_t(wonAt), timeline.end()), Strings());
        EXPECT_EQ(dialogsApp->profiles->saves, savesBefore + 1);
        EXPECT_EQ(Dialogs().timeOuts, 0);
    }

    Strings timeline;
    std::vector<GoalPtr> goals;
    std::vector<bool> done;
    size_t seen = 0;
    int comets = 0;
    int savesBefore = 0;
};

// The first level: the idol's offering lifts the fog from the cliff top, then the bridge over the
// river, the artefact under the lifted fog, and gold from beyond the river and from the mine.
TEST_F(WonByClicks, TheFirstLevel) {
    ASSERT_NO_FATAL_FAILURE(Begin(1, "01"));
    // A pile of gold the mine puts out, once it lies there.
    std::vector<ItemPtr> taken;
    auto minePile = [&] {
        ItemPtr pile;
        RunUntil(
            [&] {
                for (const ItemPtr& item : Board().GetItems())
                    if (item->GetAttribute("name") == "pile_gold" && item->cellRow > 20 &&
                        item->IsVisible() && std::find(taken.begin(), taken.end(), item) == taken.end())
                        pile = item;
                return bool(pile);
            },
            3000);
        taken.push_back(pile);
        return pile;
    };

    ItemPtr idol = Board().CellAt(22, 1)->item;
    ItemPtr artefact = Tagged("t_art");
    // The artefact stands under the fog until the idol's offering.
    EXPECT_TRUE(Board().IsCellFogged(artefact->cellRow, artefact->cellColumn));
    ASSERT_NO_FATAL_FAILURE(Click(idol));
    ASSERT_TRUE(
        RunUntil([&] { return !Board().IsCellFogged(artefact->cellRow, artefact->cellColumn); }, 3000));
    // The offering reports its progress, which no goal waits for, and scores the altar's points.
    ASSERT_TRUE(RunUntil([&] { return !timeline.empty(); }, 100));
    EXPECT_EQ(timeline, Strings{"61:t_idol"});
    EXPECT_EQ(Stock().score, 200);
    timeline.clear();
    // Beyond the river nothing can be reached before the bridge.
    ItemPtr farPile = Board().CellAt(17, 55)->item;
    ASSERT_TRUE(farPile);
    EXPECT_FALSE(farPile->IsAccessible());
    ASSERT_NO_FATAL_FAILURE(Click(Tagged("t_bridge")));
    // The bridge's goal is done before the artefact is found, so the goals close in their order.
    ASSERT_TRUE(RunUntil([&] { return goals[0]->done; }, 3000));
    ASSERT_NO_FATAL_FAILURE(Click(artefact));
    ASSERT_NO_FATAL_FAILURE(Click(farPile));
    // The mine's piles, one at a time, until the gold is in.
    while (Stock().GetGold() < 30) {
        ASSERT_TRUE(RunUntil([&] { return Units().CountIdleWorkers() == Units().GetWorkerCount(); }, 3000));
        if (Stock().GetGold() < 30) {
            ItemPtr pile = minePile();
            ASSERT_TRUE(pile);
            // The mine's five; each delivery brings the standing store house's one more.
            EXPECT_EQ(pile->gives.gold, 5);
            EXPECT_EQ(Board().GetDeliveryBonus(), 1);
            const int gold = Stock().GetGold();
            ASSERT_NO_FATAL_FAILURE(Click(pile));
            ASSERT_TRUE(RunUntil([&] { return Stock().GetGold() != gold; }, 3000));
            EXPECT_EQ(Stock().GetGold(), gold + 6);
        }
    }
    ExpectWonOnce(1, 200 + 150 + 200 + 5 * 20);
    // The far pile's ten and the mine's five a pile, each with the store house's one more.
    EXPECT_EQ(Stock().GetGold(), 35);
    // The loads go to the standing store house, nearer to the mine than the castle.
    EXPECT_EQ(Profiles().GetLastResult().score, 3520);
}

// The first level's three goals on a small level of their own: the bridge, then the artefact and
// the piles of gold beyond it.
TEST_F(WonByClicks, TheFirstLevelsGoalsOnASmallLevel) {
    ASSERT_NO_FATAL_FAILURE(Begin(36, "36"));
    ItemPtr artefact = Tagged("t_art");
    std::vector<ItemPtr> gold;
    for (int column : {16, 18, 20})
        gold.push_back(Board().CellAt(8, column)->item);
    // Beyond the river nothing can be reached before the bridge.
    EXPECT_FALSE(artefact->IsAccessible());
    ASSERT_NO_FATAL_FAILURE(Click(Tagged("t_bridge")));
    EXPECT_EQ(Stock().GetWood(), 20);
    ASSERT_NO_FATAL_FAILURE(Click(artefact));
    for (const ItemPtr& pile : gold)
        ASSERT_NO_FATAL_FAILURE(Click(pile));
    ExpectWonOnce(36, 150 + 200 + 3 * 20);
    EXPECT_EQ(Stock().GetGold(), 30);
}

// The first level left alone until its day is out: the loss and the time-out dialog once, no result.
TEST_F(LevelEnd, FirstLevelIsLostByTime) {
    Start(1, "01");
    EXPECT_EQ(Clock().totalTime, 242938);
    Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::on_start), nullptr, 0, 0);
    Tick();
    ASSERT_TRUE(Board().IsRunning());
    // The last three seconds of the day.
    Clock().remainingTime = 3000;
    const int saves = dialogsApp->profiles->saves;
    Take({});
    EXPECT_EQ(TicksUntil(Pine::ToInt(Pine::GameEventId::level_lost), 1000), 301);
    Ticks(100);
    EXPECT_EQ(Take({15, 16, 17, 77, 78, 79}), (Strings{"15", "79"}));
    EXPECT_FALSE(Board().IsRunning());
    EXPECT_FALSE(Board().IsWon());
    EXPECT_EQ(Dialogs().timeOuts, 1);
    EXPECT_EQ(Dialogs().statistics, std::vector<int>{});
    EXPECT_EQ(Profiles().GetLastResult().state, Pine::LevelProgress::kNotWon);
    EXPECT_EQ(Profiles().GetLevelTable().levels[1].state, Pine::LevelProgress::kNotWon);
    EXPECT_EQ(dialogsApp->profiles->saves, saves);
}

} // namespace
