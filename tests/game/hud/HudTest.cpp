/*
 * Drives a whole game app by ticks of a test clock and then reads back what the panel, the board
 * and the event log hold. The Hud fixture builds the app with a dialog manager that counts menu
 * requests, and RunIntro carries the panel through its slide-in, which has to end before a press
 * on the overlay can start the level. Ticks move the bars' targets and Draw moves the shown
 * values, so tests of drawing hand a PartsRecorder to Draw themselves. Bonus, goal and time states
 * are written straight into the level manager, with the matching event posted by hand. The last
 * test compares rendered pixels with stored pictures.
 */
#include "framework/controls/ButtonWidget.h"
#include "framework/graphics/Graphics.h"
#include "game/effects/ClickWidget.h"
#include "game/hud/CriticalBar.h"
#include "game/managers/InteractionManager.h"
#include "game/managers/LevelManager.h"
#include "game/hud/MainWidget.h"
#include "game/hud/ProgressBar.h"
#include "game/hud/StaticTextWidget.h"
#include "game/hud/TasksList.h"
#include "game/screens/DialogManager.h"
#include "tests/game/board/LevelTestSupport.h"
#include "tests/game/board/ReferencePicture.h"

#include <algorithm>
#include <cmath>
#include <functional>

// The in-level bar over the demo level on the game screen: its slide-in and the click to start,
// the counters, bars and tips, the menu key and button; and its parts on their own.

namespace {

using Strings = std::vector<std::string>;

// Draws through the real context and writes down the cel pictures and strings asked for.
class PartsRecorder : public Pine::Graphics {
  public:
    struct Cel {
        Pine::PineImage* image;
        int x, y, cel;
    };
    struct Text {
        std::wstring text;
        int x, y, width, justification;
    };
    struct Source {
        Pine::PineImage* image;
        int x, y;
        Pine::Rect rect;
    };
    // The null argument goes straight to the base. Each override notes its arguments first and
    // then calls the base, so recording does not change what gets drawn.
    PartsRecorder() : Pine::Graphics(nullptr) {}
    void DrawImageCel(Pine::PineImage* image, int x, int y, int cel) override {
        cels.push_back({image, x, y, cel});
        Pine::Graphics::DrawImageCel(image, x, y, cel);
    }
    void DrawImageSrc(Pine::PineImage* image, int x, int y, const Pine::Rect& src) override {
        sources.push_back({image, x, y, src});
        Pine::Graphics::DrawImageSrc(image, x, y, src);
    }
    void DrawImage(Pine::PineImage* image, int x, int y) override {
        images.push_back(image);
        Pine::Graphics::DrawImage(image, x, y);
    }
    int DrawStringJustified(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                            int first, int length, int oldColor) override {
        // Measuring calls come with draw false and are left out. The base may call this method
        // again while it works through a string; depth is above 0 then, so one request leaves one
        // entry with the caller's own arguments.
        if (draw && depth == 0)
            texts.push_back({text, x, y, width, justification});
        ++depth;
        const int result = Pine::Graphics::DrawStringJustified(text, x, y, width, justification, draw, first,
                                                               length, oldColor);
        --depth;
        return result;
    }
    std::vector<Cel> cels;
    std::vector<Source> sources;
    std::vector<Pine::PineImage*> images;
    std::vector<Text> texts;
    // Nesting level of DrawStringJustified; it is back at 0 once the outermost call returns.
    int depth = 0;
};

class MenuDialogs : public Pine::DialogManager {
  public:
    explicit MenuDialogs(Pine::GameApp* application) : Pine::DialogManager(application) {}
    // Counts the request and opens nothing, so no dialog takes the input of the steps that follow.
    void OpenGameMenu() override { ++menus; }
    int menus = 0;
};

class HudApp : public leveltest::LevelApp {
  public:
    explicit HudApp(KWindow* openWindow) : leveltest::LevelApp(openWindow) {
        // The menu button's picture comes with the main menu's group.
        if (!resourceManager->LoadGroup(L"MAIN_MENU"))
            error += "no main menu group";
        // dialogManager owns the object. The plain pointer kept beside it gives the tests the
        // counter without a cast and is valid as long as the app keeps this manager.
        dialogManager.reset(dialogs = new MenuDialogs(this));
    }
    MenuDialogs* dialogs = nullptr;
};

class Hud : public leveltest::BoardFixture {
  protected:
    // Calls the window fixture's SetUp by name and then puts a HudApp into app, where the helpers
    // of the base fixture find it. The typed pointer is taken before the move, since owned is
    // empty afterwards. A group that failed to load shows up in error and stops the test here.
    void SetUp() override {
        GLTestWindow::SetUp();
        auto owned = std::make_unique<HudApp>(window.get());
        hudApp = owned.get();
        app = std::move(owned);
        ASSERT_EQ(app->error, "");
    }
    Pine::MainWidget& Panel() { return *app->GetGameScreen()->GetPanel(); }
    int Menus() const { return hudApp->dialogs->menus; }
    // Ticks until the bar has slid in; the number of ticks it took.
    int RunIntro() {
        // The limit of 200 ticks turns a slide-in that never ends into -1, which the callers'
        // check for a value above 0 catches. The event log is searched whole, so a hud_shown left
        // from earlier would end the loop at the first tick.
        for (int tick = 1; tick <= 200; ++tick) {
            app->Tick(clock);
            if (!events.Of(Pine::ToInt(Pine::GameEventId::hud_shown)).empty())
                return tick;
        }
        return -1;
    }
    std::wstring Text(const char* id) { return GetStringByName(id); }

    HudApp* hudApp = nullptr;
};

TEST_F(Hud, SlidesInForASecondThenOffersTheClickToStart) {
    Start(1, "01");
    Pine::MainWidget& panel = Panel();
    // 1024 is the right edge of the screen, so the button starts just outside it, while the score
    // starts beyond the left edge. The two slide towards each other.
    EXPECT_EQ(panel.GetMenuButton()->x, 1024);
    EXPECT_LT(panel.GetScoreValue()->x, 0);
    EXPECT_TRUE(panel.GetTimeBar()->visible);
    EXPECT_FALSE(panel.GetBonusBar()->visible);

    app->Ticks(clock, 50);
    EXPECT_GT(panel.GetMenuButton()->x, Pine::MainWidget::kMenuButtonX);
    EXPECT_LT(panel.GetMenuButton()->x, 1024);
    EXPECT_FALSE(panel.IsShown());
    // Before the bar is in the moon never shows, whatever the time bar shows.
    panel.GetTimeBar()->SetValue(0.1f);
    // 0.1 is well inside the range where a bar that has slid in does show the moon, so the
    // unfinished slide-in alone holds it back.
    EXPECT_FALSE(panel.IsMoonShown());

    const int ticks = RunIntro();
    // Counted after the 50 ticks above, so the whole slide-in takes between 95 and 105 ticks.
    EXPECT_GE(ticks, 45);
    EXPECT_LE(ticks, 55);
    EXPECT_TRUE(panel.IsShown());
    EXPECT_EQ(panel.GetMenuButton()->x, Pine::MainWidget::kMenuButtonX);
    EXPECT_EQ(panel.GetScoreValue()->x, 0);
    EXPECT_EQ(panel.GetScoreCaption()->x, 0);
    // The 0.1 set during the slide-in has not lasted: the bar is full again when the panel
    // arrives.
    EXPECT_FLOAT_EQ(panel.GetTimeBar()->shown, 1.0f);
    app->Ticks(clock, 100);
    // A hundred more ticks must neither post the event a second time nor start the board without a
    // press.
    EXPECT_EQ(events.Of(Pine::ToInt(Pine::GameEventId::hud_shown)).size(), 1u);
    EXPECT_FALSE(app->Board().IsRunning());
}

// A click anywhere on the overlay or Enter starts the level; other keys do not.
struct StartCase {
    const char* name;
    std::function<void(Pine::WidgetManager&)> press;
    bool starts;
};

// Found by gtest through argument lookup, so a failure prints the case's name instead of the bytes
// of the struct.
void PrintTo(const StartCase& startCase, std::ostream* out) {
    *out << startCase.name;
}

class HudStart : public Hud, public ::testing::WithParamInterface<StartCase> {};

TEST_P(HudStart, TheOverlayStartsTheLevelByClickOrEnter) {
    Start(1, "01");
    ASSERT_GT(RunIntro(), 0);
    // One more tick follows hud_shown before the press. The log is emptied after it, so what Take
    // finds below was caused by the press.
    app->Tick(clock);
    events.entries.clear();
    GetParam().press(*app->GetWidgetManager());
    app->Ticks(clock, 3);
    EXPECT_EQ(app->Board().IsRunning(), GetParam().starts);
    // Events 66 and 76 must come in this order, and neither may appear for a key that does not
    // start the level.
    EXPECT_EQ(Take({66, 76}), GetParam().starts ? (Strings{"66", "76"}) : Strings());
}

// The two clicks lie far apart and use different buttons, 1 and -1, to show that neither place nor
// button matters. gtest accepts letters, digits and underscores in generated names, hence the
// camel case.
INSTANTIATE_TEST_SUITE_P(
    Presses, HudStart,
    ::testing::Values(
        StartCase{"click", [](Pine::WidgetManager& widgets) { widgets.MouseDown(300, 400, 1); }, true},
        StartCase{"rightClick", [](Pine::WidgetManager& widgets) { widgets.MouseDown(900, 700, -1); }, true},
        StartCase{"enter",
                  [](Pine::WidgetManager& widgets) { widgets.KeyDown(Pine::ClickWidget::kKeyEnter); }, true},
        StartCase{"otherKey", [](Pine::WidgetManager& widgets) { widgets.KeyDown(30); }, false}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Escape asks for the game menu before and after the start, while paused too; so does the button.
TEST_F(Hud, EscapeAndTheMenuButtonAskForTheGameMenu) {
    Start(1, "01");
    Pine::WidgetManager& widgets = *app->GetWidgetManager();
    // 24 is the code these tests send for Escape. This first press comes while the panel is still
    // sliding in. The counter is never reset, so each later check adds to the earlier ones.
    widgets.KeyDown(24);
    EXPECT_EQ(Menus(), 1);
    ASSERT_GT(RunIntro(), 0);
    app->Tick(clock);
    widgets.KeyDown(24);
    EXPECT_EQ(Menus(), 2);
    widgets.MouseDown(300, 400, 1);
    app->Ticks(clock, 3);
    ASSERT_TRUE(app->Board().IsRunning());
    widgets.KeyDown(24);
    EXPECT_EQ(Menus(), 3);
    app->Board().SetPaused(true);
    // The key goes straight to the board here. While paused it still raises the count, but a
    // direct OpenGameMenu on the paused board does not, which is why the count stays at 4 below.
    app->Board().KeyDown(24);
    EXPECT_EQ(Menus(), 4);
    app->Board().OpenGameMenu();
    EXPECT_EQ(Menus(), 4);
    // The pause is lifted before the button's turn, so that the click meets a running board.
    app->Board().SetPaused(false);

    // A full click: the pointer moves onto the button, presses and releases at the same point.
    widgets.MouseMove(960, 20);
    widgets.MouseDown(960, 20, 1);
    widgets.MouseUp(960, 20, 1);
    EXPECT_EQ(Menus(), 5);
}

TEST_F(Hud, CountersFollowTheStockAndTheDeliveryBonus) {
    Start(1, "01");
    Pine::MainWidget& panel = Panel();
    Pine::Resources& stock = *Pine::Resources::GetInstance();
    // The expected texts are read from the stock rather than written as numbers, so the test does
    // not depend on what the level starts with. One tick is enough for the counters, even with the
    // slide-in still going on.
    stock.Add(3, 4, 5, 6);
    app->Tick(clock);
    EXPECT_EQ(panel.GetCounter(Pine::MainWidget::FOOD)->text, std::to_wstring(stock.GetFood()));
    EXPECT_EQ(panel.GetCounter(Pine::MainWidget::WOOD)->text, std::to_wstring(stock.GetWood()));
    EXPECT_EQ(panel.GetCounter(Pine::MainWidget::GOLD)->text, std::to_wstring(stock.GetGold()));
    EXPECT_EQ(panel.GetCounter(Pine::MainWidget::STONES)->text, std::to_wstring(stock.GetStones()));
    // The demo level's storehouse adds one to every delivery.
    for (int i = 0; i < Pine::MainWidget::RESOURCE_COUNT; ++i)
        EXPECT_EQ(panel.GetExtraLabel(Pine::MainWidget::Resource(i))->text, L"+1");
    // The places: food, wood, stones, gold from the left.
    EXPECT_EQ(panel.GetCounter(Pine::MainWidget::FOOD)->x, 398);
    EXPECT_EQ(panel.GetCounter(Pine::MainWidget::WOOD)->x, 474);
    EXPECT_EQ(panel.GetCounter(Pine::MainWidget::STONES)->x, 550);
    EXPECT_EQ(panel.GetCounter(Pine::MainWidget::GOLD)->x, 626);
    EXPECT_EQ(panel.GetExtraLabel(Pine::MainWidget::GOLD)->y, 21);
}

// Bonus events 11 and 12 show and hide the bonus bar, its icon and the delivery bonus.
TEST_F(Hud, BonusEventsDriveTheBonusBar) {
    Start(1, "01");
    ASSERT_GT(RunIntro(), 0);
    app->GetWidgetManager()->MouseDown(300, 400, 1);
    app->Ticks(clock, 3);
    Pine::MainWidget& panel = Panel();
    Pine::LevelManager& level = *app->Board().GetLevelManager();
    level.bonusDuration = 10000;
    level.StartBonus(3);
    // Written after StartBonus so that this value is the one that stands. 5000 of 10000 gives the
    // 0.5 expected below.
    level.bonusTimeLeft = 5000;
    Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::bonus_activated), nullptr, 3,
                                                  0);
    app->Tick(clock);
    EXPECT_TRUE(panel.IsBonusActive());
    EXPECT_TRUE(panel.GetBonusBar()->visible);
    EXPECT_EQ(panel.GetBonusKind(), 3);
    EXPECT_EQ(panel.GetBonusCel(), 2);
    // The shown value is there one tick after the event. Activation sets it directly, since a
    // climb of 0.01 a draw from 0 would take 50 draws.
    EXPECT_NEAR(panel.GetBonusBar()->shown, 0.5f, 0.01f);
    // One more than the +1 the level gives without a bonus, so the two amounts are added into one
    // label.
    for (int i = 0; i < Pine::MainWidget::RESOURCE_COUNT; ++i)
        EXPECT_EQ(panel.GetExtraLabel(Pine::MainWidget::Resource(i))->text, L"+2");

    // The bar follows the bonus time left every other tick.
    level.bonusTimeLeft = 2500;
    // Two ticks are sure to include one on which the bar is refreshed. The target is compared,
    // because the shown value catches up as the bar is drawn, and it is compared with the level's
    // own fraction, not a fixed 0.25.
    app->Ticks(clock, 2);
    EXPECT_NEAR(panel.GetBonusBar()->target, level.GetBonusTimeFraction(), 0.01f);

    // The level's bonus is cleared before the event goes out, so that the level already counts
    // without it when the panel works out its labels again.
    level.activeBonus = 0;
    Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::bonus_expired), nullptr, 0,
                                                  0);
    app->Tick(clock);
    EXPECT_FALSE(panel.IsBonusActive());
    EXPECT_FALSE(panel.GetBonusBar()->visible);
    EXPECT_EQ(panel.GetBonusKind(), 0);
    EXPECT_EQ(panel.GetBonusCel(), 0);
    EXPECT_EQ(panel.GetBonusBar()->shown, 0.0f);
    for (int i = 0; i < Pine::MainWidget::RESOURCE_COUNT; ++i)
        EXPECT_EQ(panel.GetExtraLabel(Pine::MainWidget::Resource(i))->text, L"+1");
}

TEST_F(Hud, BonusIconCelsByKind) {
    Start(1, "01");
    Pine::MainWidget& panel = Panel();
    // Indexed by kind. Kinds 1 to 3 use the cel one below their number, 4 and 5 are crossed over
    // to cels 4 and 3, and the values outside that range, 0 and 6, fall back to cel 0.
    const int cels[] = {0, 0, 1, 2, 4, 3, 0};
    for (int kind = 0; kind <= 6; ++kind) {
        Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::bonus_activated),
                                                      nullptr, kind, 0);
        app->Tick(clock);
        EXPECT_EQ(panel.GetBonusCel(), cels[kind]) << kind;
    }
}

// The time bar runs with the clock and turns critical at the evening; then the moon shows.
TEST_F(Hud, TheTimeBarFollowsTheClock) {
    Start(1, "01");
    ASSERT_GT(RunIntro(), 0);
    app->GetWidgetManager()->MouseDown(300, 400, 1);
    app->Ticks(clock, 3);
    Pine::MainWidget& panel = Panel();
    Pine::LevelManager& level = *app->Board().GetLevelManager();
    // The next line needs a level with a time limit: with a total of 0 there would be no fraction
    // to follow.
    ASSERT_GT(level.totalTime, 0);
    level.remainingTime = level.totalTime / 5;
    app->Ticks(clock, 2);
    EXPECT_NEAR(panel.GetTimeBar()->target, 0.2f, 0.01f);
    // It runs down 0.02 a draw.
    PartsRecorder g;
    // The two ticks moved the target to 0.2 and left the shown value at 1.0. The first draw takes
    // it to 0.98.
    panel.GetTimeBar()->Draw(&g);
    EXPECT_NEAR(panel.GetTimeBar()->shown, 0.98f, 0.001f);
    // From 0.98 to 0.2 is 0.78, or 39 draws at 0.02 each, so 60 are more than enough to reach the
    // target.
    for (int draw = 0; draw < 60; ++draw)
        panel.GetTimeBar()->Draw(&g);
    // 0.246 is the value PartsOfTheBar checks as still critical. The moon goes by the shown value
    // having come down this far.
    EXPECT_LE(panel.GetTimeBar()->shown, 0.246f);
    EXPECT_TRUE(panel.IsMoonShown());
}

TEST_F(Hud, TipsOfTheBarsParts) {
    struct Case {
        int x, y;
        const char* tip; // null: none
    };
    // The food entries pin its area's edges: x 378 to 433 is inside and 434 outside; y 26 to 51 is
    // inside and 25 outside. The order matters too, since a null case right after a hit shows that
    // the earlier tip is cleared.
    const Case cases[] = {
        {180, 30, "TOPTIP_TOTAL_TIME"}, {400, 30, "TOPTIP_FOOD"}, {378, 26, "TOPTIP_FOOD"},
        {433, 51, "TOPTIP_FOOD"},       {434, 30, nullptr},       {436, 30, "TOPTIP_WOOD"},
        {560, 40, "TOPTIP_STONES"},     {640, 30, "TOPTIP_GOLD"}, {20, 25, "INGAME_SCORE_TIP"},
        {20, 8, "INGAME_SCORE_TIP"},    {400, 60, nullptr},       {400, 25, nullptr},
    };
    Start(1, "01");
    ASSERT_GT(RunIntro(), 0);
    app->GetWidgetManager()->MouseDown(300, 400, 1);
    app->Ticks(clock, 3);
    Pine::MainWidget& panel = Panel();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        panel.MouseMove(c.x, c.y);
        EXPECT_EQ(panel.GetTipText(), c.tip ? Text(c.tip) : L"");
        // The tooltip gets a colour prefix that the plain tip text leaves out.
        if (c.tip)
            EXPECT_EQ(panel.GetTooltip().text, Text("LINES_COLOR") + Text(c.tip));
    }
    // Below the bar's picture the board has the move, in its own coordinates.
    panel.MouseMove(400, 60);
    auto interaction =
        app->Board().GetManager(Pine::MANAGER_INTERACTION).staticCast<Pine::InteractionManager>();
    // The board begins 54 pixels below the top of the screen and at the same left edge, so (400,
    // 60) becomes (400, 6).
    EXPECT_EQ(interaction->mouseX, 400);
    EXPECT_EQ(interaction->mouseY, 6);
}

TEST_F(Hud, RelaxModeHasNoTimeBar) {
    // The mode goes into the profile before the level starts, so the panel is set up with it.
    app->GetProfileManager()->SetMode(0);
    Start(1, "01");
    Pine::MainWidget& panel = Panel();
    EXPECT_FALSE(panel.GetTimeBar()->visible);
    // At this same point TipsOfTheBarsParts gets the total time tip, so hiding the bar has to take
    // its tip away as well.
    panel.MouseMove(180, 30);
    EXPECT_EQ(panel.GetTipText(), L"");
    PartsRecorder g;
    panel.Draw(&g);
    Pine::PineImage* cover = GetImageByName("IMAGE_II_TIMEBAR_RELAX_COVER", false);
    ASSERT_NE(cover, nullptr);
    // The cover takes the bar's place and is drawn whole through DrawImage, which is why the
    // search is in images and not in sources.
    EXPECT_NE(std::find(g.images.begin(), g.images.end(), cover), g.images.end());
}

TEST_F(Hud, TheGoalsLineListsEveryGoal) {
    Start(1, "01");
    Pine::MainWidget& panel = Panel();
    Pine::LevelManager& level = *app->Board().GetLevelManager();
    Pine::TasksList& list = *panel.GetGoalsList();
    // Counted pointers: the level's list and this test share the same goals, so the places Refresh
    // writes into them can be read here, and both goals outlive the clear below.
    ptr::CountedPointer<LevelGoal> first(new LevelGoal()), second(new LevelGoal());
    first->Init(1, "TOPTIP_FOOD", "a");
    second->Init(1, "TOPTIP_GOLD", "b");
    second->done = true;
    level.goals = {first, second};
    list.Refresh(level);
    EXPECT_EQ(list.text, L"^ffffff^|IMG_II_TASK_I|" + Text("TOPTIP_FOOD") + L"   ^ffffff^|IMG_II_TASK_C|" +
                             Text("TOPTIP_GOLD") + L"   ");
    // Refresh also stores where each goal landed. A goal's place is the list's x, plus the widths
    // of the goals before it, plus 16; with a first width of 100 the second would be at x + 116.
    EXPECT_EQ(first->hudX, list.x + 16);
    EXPECT_GT(first->hudWidth, 0);
    EXPECT_EQ(second->hudX, list.x + first->hudWidth + 16);
    level.goals.clear();
    list.Refresh(level);
    EXPECT_EQ(list.text, L"");
}

// The parts on their own: clamping, the bars' steps, the critical look and label justification.
TEST_F(Hud, PartsOfTheBar) {
    Pine::PineImage* normal = GetImageByName("IMAGE_II_PROGRESS_NORMAL", false);
    Pine::PineImage* critical = GetImageByName("IMAGE_II_PROGRESS_CRITICAL", false);
    ASSERT_TRUE(normal && critical);
    Pine::CriticalBar timeBar(normal, critical);
    EXPECT_EQ(timeBar.width, normal->GetCelWidth());
    struct Clamp {
        float in, out;
    };
    // Targets outside 0 to 1 are pulled to the nearer end, and one inside is kept as it is.
    for (const Clamp& c : {Clamp{1.3f, 1.0f}, Clamp{-0.2f, 0.0f}, Clamp{0.4f, 0.4f}}) {
        timeBar.SetTarget(c.in);
        EXPECT_FLOAT_EQ(timeBar.target, c.out) << c.in;
    }
    struct Look {
        float shown;
        Pine::PineImage* image;
        int fill;
    };
    const int w = normal->GetCelWidth();
    // The critical picture is used up to 0.246 and the normal one from 0.247. The fill is rounded
    // to the nearest pixel: with a width of 100, 0.246 gives floor(24.6 + 0.5) = 25.
    for (const Look& c : {Look{0.246f, critical, int(std::floor(w * 0.246f + 0.5f))},
                          Look{0.247f, normal, int(std::floor(w * 0.247f + 0.5f))}, Look{1.0f, normal, w}}) {
        // SetValue puts the shown value there at once. With SetTarget the draw would show a step
        // on the way instead.
        timeBar.SetValue(c.shown);
        PartsRecorder g;
        timeBar.Draw(&g);
        ASSERT_EQ(g.sources.size(), 1u) << c.shown;
        EXPECT_EQ(g.sources[0].image, c.image) << c.shown;
        EXPECT_EQ(g.sources[0].rect.width, c.fill) << c.shown;
    }

    struct Step {
        float shown, target, up, down, next;
    };
    // A step never passes the target: 0.21 going down by 0.02 stops at 0.2, not 0.19. An upward
    // step of 1.0 reaches a higher target in one go, and equal values stay put.
    const Step steps[] = {
        {0.2f, 0.9f, 1.0f, 0.02f, 0.9f},   {0.9f, 0.2f, 1.0f, 0.02f, 0.88f}, {0.21f, 0.2f, 1.0f, 0.02f, 0.2f},
        {0.2f, 0.9f, 0.01f, 0.02f, 0.21f}, {0.5f, 0.5f, 0.01f, 0.02f, 0.5f},
    };
    for (const Step& s : steps)
        EXPECT_FLOAT_EQ(Pine::StepBarValue(s.shown, s.target, s.up, s.down), s.next);
    Pine::ProgressBar bonusBar(GetImageByName("IMG_II_BAR_BONUS", false));
    bonusBar.SetTarget(1.0f);
    PartsRecorder g;
    bonusBar.Draw(&g);
    // A new bar starts from 0 and rises by 0.01 for each draw.
    EXPECT_FLOAT_EQ(bonusBar.shown, 0.01f);

    struct Label {
        int justification, x;
    };
    // The label hands its justification and full width on to the drawing call and leaves the
    // alignment to it, so x stays 0 in all three cases. The 5, 5 of Resize does not appear either,
    // as the label draws in its own coordinates.
    for (const Label& c : {Label{-1, 0}, Label{0, 0}, Label{1, 0}}) {
        Pine::StaticTextWidget label(Pine::Color(0, 0, 0), L"12", c.justification,
                                     GetFontByName("FONT_INGAME_COUNT_13"));
        label.Resize(5, 5, 36, 20);
        PartsRecorder recorder;
        label.Draw(&recorder);
        ASSERT_EQ(recorder.texts.size(), 1u);
        EXPECT_EQ(recorder.texts[0].justification, c.justification);
        EXPECT_EQ(recorder.texts[0].x, c.x);
        EXPECT_EQ(recorder.texts[0].width, 36);
        EXPECT_EQ(recorder.texts[0].y, 0);
    }
}

// The bar over the demo level once it has slid in, with a bonus running and the ribbon up.
TEST_F(Hud, LooksLikeItsReferencePicture) {
    Start(1, "01");
    Pine::Resources::GetInstance()->Add(12, 34, 56, 78);
    ASSERT_GT(RunIntro(), 0);
    Pine::LevelManager& level = *app->Board().GetLevelManager();
    // 6000 of 10000 fills the bonus bar to 0.6. The event alone brings the bar up here, with no
    // StartBonus call, and the level is left waiting for its click.
    level.bonusDuration = 10000;
    level.bonusTimeLeft = 6000;
    Pine::EventsManager::GetInstance()->PostEvent(Pine::ToInt(Pine::GameEventId::bonus_activated), nullptr, 2,
                                                  0);
    app->Ticks(clock, 60);
    {
        Pine::Graphics g(nullptr);
        g.SetColor(Pine::Color(0, 0, 0));
        g.FillRect(0, 0, 1024, 768);
        // DrawScreen paints widgets that are marked dirty and reports whether it drew. Marking
        // them all gives a complete picture over the black fill, whatever was painted earlier.
        app->GetWidgetManager()->MarkAllDirty();
        ASSERT_TRUE(app->GetWidgetManager()->DrawScreen(&g));
        // Drawing is finished before the pixels are read back by Capture.
        Pine::Graphics::EndRenderTarget();
    }
    const std::vector<uint32_t> screen = Capture();
    // The variable holds the path to write to. The full-size picture is saved before the
    // comparison, so it is there even when that fails.
    if (const char* full = std::getenv("KELVARA_WRITE_FULL_CAPTURE"))
        referencepicture::Write(full, referencepicture::Picture{1024, 768, screen});
    referencepicture::ExpectLikeReference(referencepicture::Shrink(screen, 2),
                                          "/tests/game/hud/hud_level01_reference.png");
    // The bar close up, pixel for pixel: the counters' icons, the score plate, the bars and the
    // goals' line, whose small shapes the halved picture blurs together.
    constexpr int kBarHeight = 80;
    referencepicture::Picture bar{1024, kBarHeight, {}};
    // The pixels run row by row from the top, so the first 1024 * 80 = 81920 of them are the top
    // 80 rows. The OR sets the highest byte of each pixel to 0xFF, so alpha plays no part in the
    // comparison.
    for (size_t i = 0; i < size_t(1024 * kBarHeight); i++)
        bar.pixels.push_back(screen[i] | 0xFF000000u);
    referencepicture::ExpectLikeReference(bar, "/tests/game/hud/hud_bar_reference.png");
}

} // namespace
