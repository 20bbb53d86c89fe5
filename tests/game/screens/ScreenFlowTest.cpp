#include "tests/game/screens/ScreenFlowSupport.h"

#include "framework/events/EventListener.h"
#include "framework/controls/NImage.h"
#include "framework/controls/NText.h"
#include "framework/events/EventsManager.h"
#include "game/levelscreen/ItemInfoDlg.h"
#include "game/levelscreen/TutorialDlg.h"

namespace {

using flowtest::FlowApp;
using flowtest::kEnter;
using flowtest::kEscape;
using flowtest::LogReader;
using Strings = std::vector<std::string>;

class ScreenFlow : public flowtest::ScreenFlow {};

// Puts level 3 on the screen, as the level loading dialog does.
void EnterLevel(FlowApp& app) {
    app.Dialogs().StartLevel(3);
    app.Settle();
}

// The fade to black goes up in 25 steps of 10 ms, turns back in the notification that ends it
// (the new screen is installed then) and ends at exactly 0; nothing happens twice.
TEST_F(ScreenFlow, TheMainMenuFadesInBehindBlackAndBack) {
    Run([](FlowApp& app, LogReader& log) {
        app.Dialogs().OpenMainMenu(false);
        EXPECT_EQ(log.Lines(), Strings{"Open MainMenu"});
        std::vector<int> alphas;
        for (int i = 0; i < 55; ++i) {
            app.Tick();
            alphas.push_back(int(app.Widgets().fadeLevel));
            if (i == 24)
                EXPECT_EQ(app.Named("MainMenu"), nullptr) << "installed before the screen is black";
        }
        EXPECT_EQ(alphas[0], 10);
        EXPECT_EQ(alphas[24], 255);
        EXPECT_EQ(alphas[25], 255); // the fade-in ends, the fade-out is added
        EXPECT_LT(alphas[26], 255); // and runs from the very next step
        EXPECT_EQ(alphas.back(), 0);
        EXPECT_EQ(app.Widgets().fadeLevel, 0.0f);
        for (size_t i = 1; i < 25; ++i)
            EXPECT_GT(alphas[i], alphas[i - 1]);
        ASSERT_NE(app.Named("MainMenu"), nullptr);
        EXPECT_EQ(app.Dialogs().GetCurrentScreen(), app.Named("MainMenu"));
        EXPECT_EQ(app.Stack(), "MainMenu:1");
        EXPECT_EQ(app.Widgets().focusWidget, app.Named("MainMenu"));
        EXPECT_EQ(log.Lines(), Strings{"Open MainMenu"});
    });
}

// Level -> game menu -> continue, by button and by Escape: the level is paused under the menu,
// resumed and focused after it.
TEST_F(ScreenFlow, GameMenuContinuesTheLevel) {
    Run([](FlowApp& app, LogReader& log) {
        EnterLevel(app);
        EXPECT_EQ(app.levelEvents, Strings{"start 3"});
        EXPECT_EQ(app.Stack(), "level:2");
        ASSERT_NE(app.Level(), nullptr);
        EXPECT_FALSE(app.Level()->IsPaused());

        for (bool byKey : {false, true}) {
            log.Mark();
            app.Key(kEscape); // the level asks for its menu
            EXPECT_EQ(app.Stack(), "level:2 GameMenu:8");
            EXPECT_TRUE(app.Level()->IsPaused());
            EXPECT_EQ(app.Widgets().focusWidget, app.Named("GameMenu"));
            if (byKey)
                app.Key(kEscape);
            else
                EXPECT_TRUE(app.Click("GameMenu", "idContinueBtn"));
            EXPECT_EQ(app.Stack(), "level:2");
            EXPECT_FALSE(app.Level()->IsPaused());
            // The level screen hands the focus on to its board.
            EXPECT_EQ(app.Widgets().focusWidget, static_cast<Pine::Widget*>(app.Level()->GetBoard().get()));
            EXPECT_EQ(app.Named("GameMenu"), nullptr);
            EXPECT_EQ(log.Lines(), (Strings{"Open GameMenu", "::BackToPrevDialog()"}));
        }
        EXPECT_EQ(app.Widgets().fadeLevel, 0.0f);
    });
}

// Replay ends the level without unloading and starts it again; the level stays paused while
// the screen goes black.
TEST_F(ScreenFlow, GameMenuReplaysTheLevel) {
    Run([](FlowApp& app, LogReader& log) {
        EnterLevel(app);
        app.Key(kEscape);
        log.Mark();
        ASSERT_TRUE(app.Click("GameMenu", "idReplayBtn"));
        EXPECT_EQ(app.Stack(), "level:2");
        EXPECT_TRUE(app.Level()->IsPaused());
        EXPECT_GT(app.Widgets().fadeLevel, 0.0f);
        app.Ticks(20);
        EXPECT_TRUE(app.Level()->IsPaused());
        app.Settle();
        EXPECT_EQ(app.levelEvents, (Strings{"start 3", "end keep", "start 3"}));
        EXPECT_EQ(app.Stack(), "level:2");
        EXPECT_FALSE(app.Level()->IsPaused());
        EXPECT_EQ(app.Level()->GetLevel(), 3);
        EXPECT_EQ(app.Widgets().fadeLevel, 0.0f);
        EXPECT_EQ(log.Lines(), Strings{"::BackToPrevDialog()"});
    });
}

// Back to the map ends the level with its resources and leaves only the map on the stack.
TEST_F(ScreenFlow, GameMenuGoesBackToTheMap) {
    Run([](FlowApp& app, LogReader& log) {
        EnterLevel(app);
        app.Key(kEscape);
        log.Mark();
        ASSERT_TRUE(app.Click("GameMenu", "idBackToMapBtn"));
        EXPECT_EQ(log.Lines(), Strings{"Open Map(from_game)"});
        EXPECT_EQ(app.levelEvents, Strings{"start 3"}); // not before the screen is black
        app.Settle();
        EXPECT_EQ(app.levelEvents, (Strings{"start 3", "end unload"}));
        EXPECT_EQ(app.Stack(), "MapMenu:4");
        EXPECT_FALSE(app.IsInLevel());
        EXPECT_EQ(app.Dialogs().GetCurrentScreen(), app.Named("MapMenu"));
        EXPECT_EQ(app.Named("GameMenu"), nullptr);
    });
}

// Exit from the game menu: the prompt leaves the menu visible below it; No returns to the menu
// with the level still paused; Yes ends the program.
TEST_F(ScreenFlow, GameMenuAsksBeforeExiting) {
    Run([](FlowApp& app, LogReader& log) {
        EnterLevel(app);
        app.Key(kEscape);
        log.Mark();
        ASSERT_TRUE(app.Click("GameMenu", "idExitBtn"));
        EXPECT_EQ(log.Lines(), Strings{"Open Exit dialog"});
        EXPECT_EQ(app.Stack(), "level:2 GameMenu:8 ExitMenu:9");
        EXPECT_TRUE(app.Named("GameMenu")->visible);
        ASSERT_TRUE(app.Click("ExitMenu", "idNoBtn"));
        EXPECT_EQ(app.Stack(), "level:2 GameMenu:8");
        EXPECT_TRUE(app.Level()->IsPaused()); // the menu is still over it
        EXPECT_TRUE(app.Named("GameMenu")->visible);
        ASSERT_TRUE(app.Click("GameMenu", "idExitBtn"));
        EXPECT_FALSE(app.IsShutdownRequested());
        ASSERT_TRUE(app.Click("ExitMenu", "idYesBtn"));
        EXPECT_TRUE(app.IsShutdownRequested());
    });
}

// Options over the game menu hide it; closing them shows it again.
TEST_F(ScreenFlow, OptionsOverTheGameMenu) {
    Run([](FlowApp& app, LogReader& log) {
        EnterLevel(app);
        app.Key(kEscape);
        log.Mark();
        ASSERT_TRUE(app.Click("GameMenu", "idSettingsBtn"));
        EXPECT_EQ(log.Lines(), Strings{"Open Options"});
        EXPECT_EQ(app.Stack(), "level:2 GameMenu:8 OptionsDlg:8");
        EXPECT_FALSE(app.Named("GameMenu")->visible);
        EXPECT_FALSE(app.Named("GameMenu")->GetDimWidget()->visible);
        app.Key(kEscape);
        EXPECT_EQ(app.Stack(), "level:2 GameMenu:8");
        EXPECT_TRUE(app.Named("GameMenu")->visible);
        EXPECT_TRUE(app.Level()->IsPaused());
    });
}

// Time out -> replay restarts the level without the map; time out -> exit goes to the map.
TEST_F(ScreenFlow, TimeOutReplaysOrGoesToTheMap) {
    Run([](FlowApp& app, LogReader& log) {
        EnterLevel(app);
        log.Mark();
        app.Dialogs().OpenTimeOut();
        EXPECT_EQ(log.Lines(), Strings{"Open TimeOut dialog"});
        EXPECT_EQ(app.Stack(), "level:2 TimeOutMenu:9");
        EXPECT_TRUE(app.Level()->IsPaused());
        ASSERT_TRUE(app.Click("TimeOutMenu", "idReplayBtn"));
        app.Settle();
        EXPECT_EQ(app.levelEvents, (Strings{"start 3", "end keep", "start 3"}));
        EXPECT_EQ(app.Stack(), "level:2");
        EXPECT_EQ(app.Named("TimeOutMenu"), nullptr);
        EXPECT_FALSE(log.Has("Open Map(from_game)"));
        EXPECT_FALSE(log.Has("::BackToPrevDialog()"));

        app.Dialogs().OpenTimeOut();
        ASSERT_TRUE(app.Click("TimeOutMenu", "idExitBtn"));
        EXPECT_TRUE(log.Has("Open Map(from_game)"));
        app.Settle();
        EXPECT_EQ(app.levelEvents, (Strings{"start 3", "end keep", "start 3", "end unload"}));
        EXPECT_EQ(app.Stack(), "MapMenu:4");
    });
}

class EventCounter : public Pine::EventListener {
  public:
    void OnEvent(Pine::Event& event) override { ids.push_back(event.id); }
    std::vector<int> ids;
};

// The tutorial and the item information pause the level beneath them and show what they were
// given; closing them resumes it, and the item information tells the level once.
TEST_F(ScreenFlow, TutorialAndItemInformationPauseTheLevel) {
    Run([](FlowApp& app, LogReader& log) {
        EnterLevel(app);
        log.Mark();
        app.Dialogs().OpenTutorial("IMG_TUTORIAL_ROAD", "BTN_CONTINUE");
        EXPECT_EQ(log.Lines(), Strings{"Open Tutorial dialog"});
        EXPECT_EQ(app.Stack(), "level:2 TutorialMenu:8");
        EXPECT_TRUE(app.Level()->IsPaused());
        auto* tutorial = dynamic_cast<Pine::TutorialDlg*>(app.Named("TutorialMenu"));
        ASSERT_NE(tutorial, nullptr);
        EXPECT_EQ(tutorial->picture->image, GetResImage("IMG_TUTORIAL_ROAD"));
        EXPECT_EQ(tutorial->text->GetText(), L"Continue");
        app.Key(kEnter);
        EXPECT_EQ(app.Stack(), "level:2");
        EXPECT_FALSE(app.Level()->IsPaused());

        EventCounter events;
        Pine::EventsManager::GetInstance()->AddListener(&events);
        Pine::SharedItemRef<Pine::PineImage> picture(GetResImage("IMG_TUTORIAL_BUILDING"), false);
        app.Dialogs().OpenItemInfo(picture, L"A golden key");
        EXPECT_TRUE(app.Level()->IsPaused());
        auto* info = dynamic_cast<Pine::ItemInfoDlg*>(app.Named("ItemInfoMenu"));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->image->image, picture.GetObject());
        EXPECT_EQ(info->text->GetText(), L"A golden key");
        app.Key(kEscape);
        app.Key(kEscape); // reaches the level now, which opens its menu
        Pine::EventsManager::GetInstance()->DispatchEvents();
        EXPECT_EQ(events.ids, std::vector<int>{70});
        EXPECT_EQ(app.Stack(), "level:2 GameMenu:8");
        Pine::EventsManager::GetInstance()->Clear();
    });
}

// A prompt over a popup over the level does not resume the level when it closes.
TEST_F(ScreenFlow, APromptOverAPopupKeepsTheLevelPaused) {
    Run([](FlowApp& app, LogReader&) {
        EnterLevel(app);
        app.Dialogs().OpenTutorial("IMG_TUTORIAL_ROAD", "");
        app.Dialogs().OpenMsg("TIME_OUT_TEXT");
        EXPECT_EQ(app.Stack(), "level:2 TutorialMenu:8 MessageMenu:9");
        EXPECT_TRUE(app.Named("TutorialMenu")->visible);
        app.Key(kEnter);
        EXPECT_EQ(app.Stack(), "level:2 TutorialMenu:8");
        EXPECT_TRUE(app.Level()->IsPaused());
    });
}

// The main menu's exit prompt leaves the menu visible.
TEST_F(ScreenFlow, TheExitPromptLeavesTheMainMenuVisible) {
    Run([](FlowApp& app, LogReader&) {
        app.Dialogs().OpenMainMenu(false);
        app.Settle();
        app.Key(kEscape);
        EXPECT_EQ(app.Stack(), "MainMenu:1 ExitMenu:9");
        EXPECT_TRUE(app.Named("MainMenu")->visible);
        app.Key(kEscape);
        EXPECT_EQ(app.Stack(), "MainMenu:1");
        EXPECT_EQ(app.Widgets().focusWidget, app.Named("MainMenu"));
    });
}

} // namespace
