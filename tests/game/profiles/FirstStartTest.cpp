#include "game/profiles/ProfileManager.h"
#include "game/players/EnterNameDlg.h"
#include "tests/game/profiles/ProfilesTestSupport.h"
#include "tests/game/screens/ScreenFlowSupport.h"

namespace {

using flowtest::FlowApp;
using flowtest::LogReader;

class FirstStart : public flowtest::ScreenFlow {
  protected:
    void SetUp() override { profiletest::clearUserFolder(); }
};

// Without a player the main menu is followed by the name prompt, answered to the profile
// manager, whose "ok" makes the first player.
TEST_F(FirstStart, TheMainMenuWithoutAPlayerAsksForTheFirstPlayer) {
    Run([](FlowApp& app, LogReader& log) {
        Pine::ProfileManager* profiles = app.GetProfileManager();
        profiles->DeleteProfileFile(L"PLAYER"); // no player selected now
        app.Dialogs().OpenMainMenu(false);
        app.Settle();
        EXPECT_EQ(app.Stack(), "MainMenu:1 EnterNameMenu:9");
        EXPECT_TRUE(log.Has("Open EnterName dialog"));
        Pine::NDialog* prompt = app.Named("EnterNameMenu");
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->GetResultListener(), profiles);

        Pine::EnterNameDlg answered(&app, profiles, "first_profile", L"ZOE");
        profiles->OnDialogResult(&answered, "first_profile", "cancel");
        profiles->OnDialogResult(&answered, "new", "ok");
        EXPECT_FALSE(profiletest::userFileExists("users.dat"));
        profiles->OnDialogResult(&answered, "first_profile", "ok");
        EXPECT_EQ(profiles->GetUserName(), L"ZOE");
        EXPECT_EQ(testsupport::readFile(profiletest::userFile("users.dat")), std::string("\x03\x00"
                                                                                         "ZOE",
                                                                                         5));
        // A player now: the next main menu asks nothing.
        profiles->SaveProfile();
        EXPECT_EQ(testsupport::readFile(profiletest::userFile("profile_ZOE.dat")).size(), 6517u);
    });
}

} // namespace
