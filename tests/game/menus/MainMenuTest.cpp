#include "tests/game/screens/ScreenFlowSupport.h"

#include "game/menus/ComicsDlg.h"
#include "game/menus/MainMenuDlg.h"
#include "game/map/MapDlg.h"
#include "game/menus/NMainField.h"
#include "tests/game/profiles/ProfilesTestSupport.h"

namespace {

using flowtest::FlowApp;
using flowtest::kEscape;
using flowtest::LogReader;
using Strings = std::vector<std::string>;

class MainMenu : public flowtest::ScreenFlow {
  protected:
    void SetUp() override { profiletest::clearUserFolder(); }
};

Pine::MainMenuDlg* ShowMainMenu(FlowApp& app, bool showHighscores = false) {
    app.Dialogs().OpenMainMenu(showHighscores);
    app.Settle();
    return dynamic_cast<Pine::MainMenuDlg*>(app.Named("MainMenu"));
}

std::wstring Greeting(FlowApp& app) {
    auto* menu = dynamic_cast<Pine::MainMenuDlg*>(app.Named("MainMenu"));
    return menu && menu->GetMainField() ? menu->GetMainField()->GetText() : L"<no menu>";
}

// What the Start button asks for: the name of the comics, or "map".
std::string Started(FlowApp& app) {
    Pine::NDialog* pending = app.Dialogs().GetPendingDialog();
    if (auto* comics = dynamic_cast<Pine::ComicsDlg*>(pending))
        return comics->comicsName;
    if (dynamic_cast<Pine::MapDlg*>(pending))
        return "map";
    return "nothing";
}

// Start plays the comics that are due, once, and otherwise goes to the map; the opening comics
// come first of all.
TEST_F(MainMenu, StartPlaysTheComicsThatAreDueElseOpensTheMap) {
    struct Case {
        int won; // levels 1..won are won
        bool openingShown;
        int episodeShown; // the flag of the comics after this episode is set (0: none)
        const char* first;
        const char* second; // a second Start with what the first one saved
    };
    const Case cases[] = {
        {0, false, 0, "comics_01", "comics_01"},
        {0, true, 0, "map", "map"},
        {7, false, 0, "comics_01", "comics_01"},
        {10, true, 0, "after_episode_comics_1", "map"},
        {10, true, 1, "map", "map"},
        // Leaving any comic marks the opening ones as seen.
        {10, false, 0, "after_episode_comics_1", "map"},
        {20, true, 1, "after_episode_comics_2", "map"},
        {30, true, 0, "after_episode_comics_3", "map"},
        {40, true, 0, "after_episode_comics_4", "map"},
        {41, true, 0, "map", "map"},
        {15, true, 0, "map", "map"},
    };
    Run([&](FlowApp& app, LogReader&) {
        Pine::ProfileManager* profiles = app.GetProfileManager();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.won) + " won");
            for (const char* expected : {c.first, c.second}) {
                // The menu reloads the player's progress as it comes up: change it afterwards.
                ASSERT_NE(ShowMainMenu(app), nullptr);
                if (expected == c.first) {
                    profiles->GetProgress().Reset();
                    Pine::LevelTable& table = profiles->GetLevelTable();
                    for (int level = 1; level <= c.won; ++level)
                        table.levels[level].state = Pine::LevelProgress::kWon;
                    table.openingComicsShown = c.openingShown ? 1 : 0;
                    table.episodeComicsShown[c.episodeShown] = c.episodeShown ? 1 : 0;
                    profiles->SaveProfile();
                }
                ASSERT_TRUE(app.Click("MainMenu", "idStartGame"));
                EXPECT_EQ(Started(app), expected);
                app.Settle();
            }
        }
    });
}

// Without a player the menu greets everyone and asks for a name; the answer becomes the first
// player, greeted by name once the prompt has closed.
TEST_F(MainMenu, GreetsThePlayerByNameOnceTheFirstNameIsGiven) {
    Run([](FlowApp& app, LogReader& log) {
        app.GetProfileManager()->DeleteProfileFile(L"PLAYER"); // no player now
        ShowMainMenu(app);
        EXPECT_EQ(Greeting(app), L"Welcome to Kelvara!");
        EXPECT_EQ(app.Stack(), "MainMenu:1 EnterNameMenu:9");
        EXPECT_TRUE(log.Has("Open EnterName dialog"));

        for (wchar_t c : std::wstring(L"zoe"))
            app.Widgets().KeyChar(c); // typed over the proposed name, which is selected
        app.Key(flowtest::kEnter);
        EXPECT_EQ(app.Stack(), "MainMenu:1");
        EXPECT_EQ(app.GetProfileManager()->GetUserName(), L"ZOE");
        EXPECT_EQ(Greeting(app), L"Hello, ZOE!");
        EXPECT_EQ(testsupport::readFile(profiletest::userFile("users.dat")), std::string("\x03\x00ZOE", 5));
    });
}

// Escape asks whether to quit, over the menu, which stays in sight; No goes back to it.
TEST_F(MainMenu, EscapeAsksToQuitOverTheMenu) {
    Run([](FlowApp& app, LogReader& log) {
        Pine::MainMenuDlg* menu = ShowMainMenu(app);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Greeting(app), L"Hello, PLAYER!");
        log.Mark();
        app.Key(kEscape);
        EXPECT_EQ(app.Stack(), "MainMenu:1 ExitMenu:9");
        EXPECT_TRUE(menu->visible);
        ASSERT_TRUE(app.Click("ExitMenu", "idNoBtn"));
        EXPECT_EQ(app.Stack(), "MainMenu:1");
        EXPECT_EQ(log.Lines(), (Strings{"Open Exit dialog", "::BackToPrevDialog()"}));
        EXPECT_FALSE(app.IsShutdownRequested());
    });
}

// The menu's buttons open their dialogs; the players dialog refreshes the greeting when it
// closes; the mode switch, once confirmed, is saved with the player.
TEST_F(MainMenu, ButtonsOpenTheirDialogsAndTheModeSwitchIsSaved) {
    Run([](FlowApp& app, LogReader& log) {
        ShowMainMenu(app);
        const struct {
            const char* button;
            const char* dialog;
            const char* logLine;
        } buttons[] = {{"idChangePlayer", "ProfilesMenu", "Open Profiles dialog"},
                       {"idOptions", "OptionsDlg", "Open Options"},
                       {"idExit", "ExitMenu", "Open Exit dialog"}};
        for (const auto& b : buttons) {
            SCOPED_TRACE(b.button);
            log.Mark();
            ASSERT_TRUE(app.Click("MainMenu", b.button));
            EXPECT_EQ(app.Stack(),
                      std::string("MainMenu:1 ") + b.dialog + (b.dialog[0] == 'E' ? ":9" : ":8"));
            EXPECT_TRUE(log.Has(b.logLine));
            app.Key(kEscape);
            EXPECT_EQ(app.Stack(), "MainMenu:1");
        }

        Pine::ProfileManager* profiles = app.GetProfileManager();
        ASSERT_TRUE(profiles->IsNormalMode());
        ASSERT_TRUE(app.Click("MainMenu", "idSwitchMode"));
        EXPECT_EQ(app.Stack(), "MainMenu:1 ChangeModeMenu:9");
        ASSERT_TRUE(app.Click("ChangeModeMenu", "idCancelBtn"));
        EXPECT_TRUE(profiles->IsNormalMode());
        ASSERT_TRUE(app.Click("MainMenu", "idSwitchMode"));
        ASSERT_TRUE(app.Click("ChangeModeMenu", "idYesBtn"));
        EXPECT_FALSE(profiles->IsNormalMode());
        EXPECT_EQ(testsupport::readFile(profiletest::userFile("profile_PLAYER.dat")).substr(0, 2),
                  std::string("\x03\x00", 2));
    });
}

// After the comics of the last episode the menu shows the highscores by itself, 100 ms after it
// is shown; otherwise it does not.
TEST_F(MainMenu, ShowsTheHighscoresShortlyWhenAsked) {
    Run([](FlowApp& app, LogReader& log) {
        ShowMainMenu(app, false);
        app.Ticks(20);
        EXPECT_EQ(app.Stack(), "MainMenu:1");
        app.Dialogs().OpenMap(false);
        app.Settle();

        app.Dialogs().OpenMainMenu(true);
        int shownFor = 0; // updates with the menu up
        for (int tick = 0; tick < 100 && !log.Has("Open Highscores dialog"); ++tick) {
            app.Tick();
            shownFor += app.Named("MainMenu") ? 1 : 0;
        }
        EXPECT_GE(shownFor, 10);
        EXPECT_LE(shownFor, 12);
        EXPECT_EQ(app.Stack(), "MainMenu:1 HighscoresMenu:8");
    });
}

// The menu's backdrop is made when it comes up and goes with it; the menu's own pictures are
// loaded while it is shown.
TEST_F(MainMenu, TheBackdropComesAndGoesWithTheMenu) {
    Run([](FlowApp& app, LogReader&) {
        Pine::ResourceManager* resources = app.GetResourceManager();
        resources->UnloadGroup(L"MAIN_MENU_ONLY");
        Pine::MainMenuDlg* menu = ShowMainMenu(app);
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->GetMainField(), nullptr);
        EXPECT_EQ(menu->controls.front().get(), static_cast<Pine::NControl*>(menu->GetMainField()));
        EXPECT_TRUE(app.Widgets().HasWidget(menu->GetMainField()));
        EXPECT_TRUE(resources->IsGroupLoaded(L"MAIN_MENU_ONLY"));

        ASSERT_TRUE(app.Click("MainMenu", "idStartGame"));
        app.Settle();
        EXPECT_EQ(app.Named("MainMenu"), nullptr);
        EXPECT_FALSE(resources->IsGroupLoaded(L"MAIN_MENU_ONLY"));
    });
}

} // namespace
