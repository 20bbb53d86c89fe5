/*
 * Drives the name prompt and the players dialog through simulated keys and clicks, then checks
 * what the screens show against what the player files hold. A test first calls Start, which writes
 * users.dat and selects its last name before the main menu opens, because the dialogs work from
 * that saved list. From there input goes in through the app, and small helpers look the open
 * dialog up again by its menu name, since dialogs come and go between steps. Results are read from
 * the list's rows, the stack of open screens, the log since its last mark, and the files
 * themselves.
 */
#include "tests/game/screens/ScreenFlowSupport.h"

#include "framework/controls/NButton.h"
#include "framework/controls/NEdit.h"
#include "framework/controls/NList.h"
#include "framework/controls/NText.h"
#include "game/players/EnterNameDlg.h"
#include "game/profiles/IDialogResult.h"
#include "game/players/ProfilesDlg.h"
#include "tests/game/profiles/ProfilesTestSupport.h"

namespace {

using flowtest::FlowApp;
using flowtest::kEnter;
using flowtest::kEscape;
using flowtest::LogReader;
using Strings = std::vector<std::string>;

// Key codes for FlowApp's Key. Letters go in as characters through Type instead.
constexpr int kEnd = 93;
constexpr int kBackspace = 22;

class Players : public flowtest::ScreenFlow {
  protected:
    // The tests write users.dat and the same profile names into one folder, so a file left by an
    // earlier test would change the next one's list and its file checks.
    void SetUp() override { profiletest::clearUserFolder(); }
};

// Stands in for the screen that asked for a name: it only records the answers and saves no player,
// so a name accepted once is still free for the next prompt.
class Answers : public Pine::IDialogResult {
  public:
    void OnDialogResult(Pine::NDialog* sender, std::string tag, std::string result) override {
        // Another kind of sender gives a null pointer here, and its answer is recorded without a
        // name.
        auto* entry = dynamic_cast<Pine::EnterNameDlg*>(sender);
        // A prompt accepted with BO under the tag "new" would give "new=ok BO". A cancelled one
        // with an empty field gives "new=cancel " with the blank kept at the end.
        answers.push_back(tag + "=" + result + (entry ? " " + NarrowString(entry->GetName()) : ""));
    }
    Strings answers;
};

// users.dat with these players, the last one current, and the main menu up.
void Start(FlowApp& app, const std::vector<std::wstring>& players) {
    // A failed ASSERT in this helper leaves only the helper; the calling test goes on.
    ASSERT_TRUE(Pine::ProfileManager::SaveUserList(players));
    // With no players the empty name is selected, as back() may not be called on an empty vector.
    app.GetProfileManager()->SelectUser(players.empty() ? L"" : players.back());
    app.Dialogs().OpenMainMenu(false);
    app.Settle();
    ASSERT_EQ(app.Stack(), "MainMenu:1");
}

// Null when the players dialog is not open, so callers that use the result directly need it open.
Pine::ProfilesDlg* Profiles(FlowApp& app) {
    return dynamic_cast<Pine::ProfilesDlg*>(app.Named("ProfilesMenu"));
}

// Null once the prompt has closed, which the tests use as their check that it is gone.
Pine::EnterNameDlg* NamePrompt(FlowApp& app) {
    return dynamic_cast<Pine::EnterNameDlg*>(app.Named("EnterNameMenu"));
}

// The rows of the players list, the selected one marked with '*'.
std::string PlayerRows(FlowApp& app) {
    // A closed dialog gives "<closed>", which keeps it apart from an open dialog with no players,
    // which gives "". With three rows and row 1 selected the text is like "ANN,*BOB,CAT".
    Pine::ProfilesDlg* profiles = Profiles(app);
    if (!profiles)
        return "<closed>";
    Pine::NList* list = profiles->GetList();
    std::string out;
    for (int row = 0; row < list->GetLineCount(); ++row)
        out += (row ? "," : "") + std::string(row == list->selectIdx ? "*" : "") +
               NarrowString(list->lines[size_t(row)]);
    return out;
}

// users.dat as the names it holds.
std::string Saved() {
    // Read afresh from the file, so a change made only in the dialog's list does not show up here.
    std::vector<std::wstring> names;
    Pine::ProfileManager::LoadUserList(names);
    std::string out;
    for (const std::wstring& name : names)
        out += (out.empty() ? "" : ",") + NarrowString(name);
    return out;
}

// Rows count from 0, and the players dialog must be open.
void ClickRow(FlowApp& app, int row) {
    Pine::NList* list = Profiles(app)->GetList();
    const int x = list->x + list->width / 2;
    // Aims at the middle of the row: the list's top margin and 4 more, then the rows above, then
    // half a row. With rows 20 high, row 2 is hit 50 below the top of row 0.
    const int y = list->y + list->marginY + 4 + row * list->itemHeight + list->itemHeight / 2;
    app.Widgets().MouseMove(x, y);
    app.Widgets().MouseDown(x, y, 1);
    app.Widgets().MouseUp(x, y, 1);
    app.Tick();
}

// Sends the text as typed, in lower case where the test has it so; turning it to upper case is
// left to the field under test.
void Type(FlowApp& app, const std::wstring& text) {
    for (wchar_t c : text)
        app.Widgets().KeyChar(c);
    app.Tick();
}

bool CancelShown(FlowApp& app) {
    // The prompt must be open. A button that is not found counts as not shown.
    Pine::Widget* cancel = Pine::NControl::AsWidget(NamePrompt(app)->FindControl("idCancelBtn").get());
    return cancel && cancel->visible;
}

bool NewShown(FlowApp& app) {
    return Profiles(app)->GetNewButton()->visible;
}

// What the name field lets through, in upper case: no blanks or punctuation but ' ! = [ ] _ { },
// at most nine characters, and fewer when the name is wide.
TEST_F(Players, TheNameFieldTakesUpperCaseLettersAndLeavesRoomForWideOnes) {
    // The name proposed when the prompt opens, the characters typed after it, and what the field
    // must hold then.
    struct Case {
        const wchar_t* start;
        const wchar_t* typed;
        const wchar_t* text;
    };
    // Refused characters are skipped and typing goes on: "a b-c.d,e/f" still gives ABCDEF. The
    // count alone cuts abcdefghijk to nine letters. Width stops the others earlier: six W leave no
    // room for an A, while five W take A and B but not a C after them.
    const Case cases[] = {
        {L"", L"zoe", L"ZOE"},
        {L"", L"o'neil!", L"O'NEIL!"},
        {L"", L"a b-c.d,e/f", L"ABCDEF"},
        {L"", L"x\"#$%&()*+:;<>?@\\^`|y", L"XY"},
        {L"", L"=[]_{}~", L"=[]_{}~"},
        {L"", L"\u0436\u0435\u043d\u044f", L"\u0416\u0415\u041d\u042f"},
        {L"", L"abcdefghijk", L"ABCDEFGHI"},
        {L"WWWWWW", L"a", L"WWWWWW"},
        {L"WWWWW", L"ab", L"WWWWWAB"},
        {L"WWWWWAB", L"c", L"WWWWWAB"},
        {L"MMMMM", L"a", L"MMMMMA"},
        {L"\u0416\u0428\u0429\u042b\u042e\u0424", L"a", L"\u0416\u0428\u0429\u042b\u042e\u0424"},
        {L"", L"wwwwwwa", L"WWWWWW"},
    };
    Run([&](FlowApp& app, LogReader&) {
        Start(app, {L"ANN"});
        Answers answers;
        for (const Case& c : cases) {
            SCOPED_TRACE(NarrowString(std::wstring(c.start) + L" + " + c.typed));
            app.Dialogs().OpenEnterName(&answers, "new", c.start);
            Pine::EnterNameDlg* prompt = NamePrompt(app);
            ASSERT_NE(prompt, nullptr);
            // Type names no target, so the field must have the focus as soon as the prompt opens.
            EXPECT_EQ(app.Widgets().focusWidget, prompt->GetEdit());
            app.Key(kEnd); // after the proposed name instead of over it
            Type(app, c.typed);
            EXPECT_EQ(prompt->GetName(), c.text);
            // The prompt stays open after this key, and the Cancel button below must still be
            // there to click.
            app.Key(kEscape); // not heard by the field
            ASSERT_TRUE(app.Click("EnterNameMenu", "idCancelBtn"));
            EXPECT_EQ(NamePrompt(app), nullptr);
        }
    });
}

// The first player and the one that replaces the last removed must be named: no Cancel, and the
// proposed name is the default one; new players and renames can be cancelled. An empty name is
// not taken; one that exists is refused with a message, and the field is emptied.
TEST_F(Players, TheNamePromptRefusesEmptyAndTakenNames) {
    Run([](FlowApp& app, LogReader& log) {
        Start(app, {L"ANN"});
        Answers answers;
        for (const char* tag : {"first_profile", "need_one_profile", "new", "edit"}) {
            SCOPED_TRACE(tag);
            app.Dialogs().OpenEnterName(&answers, tag, L"");
            // These two tags stand for a player who must be named; the other two may be cancelled.
            const bool locked = std::string(tag) == "first_profile" || std::string(tag) == "need_one_profile";
            EXPECT_EQ(CancelShown(app), !locked);
            EXPECT_EQ(NamePrompt(app)->GetName(), locked ? L"PLAYER" : L"");
            // The command is handed straight to the dialog, because the Escape key does not close
            // the prompt while the field has the focus. A prompt that may be cancelled closes on
            // it and reports "cancel"; a locked one stays.
            NamePrompt(app)->OnCommand(nullptr, "keycode", "escape");
            app.Tick();
            EXPECT_EQ(NamePrompt(app) != nullptr, locked);
            // The prompt has closed for these tags, so the lines below would follow a null
            // pointer.
            if (!locked)
                continue;
            app.Key(kEnd);
            // Six presses for the six letters of PLAYER; a longer default name needs more.
            for (int i = 0; i < 6; ++i)
                app.Key(kBackspace);
            ASSERT_EQ(NamePrompt(app)->GetName(), L"");
            ASSERT_TRUE(app.Click("EnterNameMenu", "idOkBtn"));
            EXPECT_NE(NamePrompt(app), nullptr) << "an empty name is no name";

            log.Mark();
            // Becomes ANN in the field, the one name Start has saved, so it is taken.
            Type(app, L"ann");
            app.Key(kEnter);
            EXPECT_EQ(app.Stack(), "MainMenu:1 EnterNameMenu:9 MessageMenu:9");
            EXPECT_EQ(log.Lines(), Strings{"Open Msg dialog"});
            auto* message = app.Named("MessageMenu");
            auto* text = dynamic_cast<Pine::NText*>(message->FindControl("idHeaderText").get());
            EXPECT_EQ(text->GetText(), L"This name is taken. Please enter another one.");
            // The prompt stays on the stack beneath the message but hidden, and shows again once
            // the message is closed.
            EXPECT_FALSE(NamePrompt(app)->visible);
            EXPECT_EQ(NamePrompt(app)->GetName(), L"");
            ASSERT_TRUE(app.Click("MessageMenu", "idOkBtn"));
            EXPECT_TRUE(NamePrompt(app)->visible);
            EXPECT_FALSE(CancelShown(app));

            // Accepted for both locked tags, since Answers never adds BO to the saved players.
            Type(app, L"bo");
            ASSERT_TRUE(app.Click("EnterNameMenu", "idOkBtn"));
            EXPECT_EQ(NamePrompt(app), nullptr);
            EXPECT_EQ(app.Stack(), "MainMenu:1");
        }
        EXPECT_EQ(answers.answers,
                  (Strings{"first_profile=ok BO", "need_one_profile=ok BO", "new=cancel ", "edit=cancel "}));
    });
}

// Adding players: each new one is saved, listed, selected and made the current player; the New
// button goes once there are eight, and comes back when one is removed.
TEST_F(Players, AddsUpToEightPlayers) {
    Run([](FlowApp& app, LogReader&) {
        // Six to begin with, so the two added below reach the limit of eight.
        Start(app, {L"ANN", L"BOB", L"CAT", L"DAN", L"EVE", L"FAY"});
        ASSERT_TRUE(app.Click("MainMenu", "idChangePlayer"));
        EXPECT_EQ(PlayerRows(app), "ANN,BOB,CAT,DAN,EVE,*FAY");
        EXPECT_TRUE(NewShown(app));

        ASSERT_TRUE(app.Click("ProfilesMenu", "idNewBtn"));
        EXPECT_EQ(app.Stack(), "MainMenu:1 ProfilesMenu:8 EnterNameMenu:9");
        EXPECT_EQ(NamePrompt(app)->GetTag(), "new");
        Type(app, L"gus");
        app.Key(kEnter);
        EXPECT_EQ(app.Stack(), "MainMenu:1 ProfilesMenu:8");
        EXPECT_EQ(PlayerRows(app), "ANN,BOB,CAT,DAN,EVE,FAY,*GUS");
        // The file and the current player already follow the addition while the dialog is still
        // open.
        EXPECT_EQ(Saved(), "ANN,BOB,CAT,DAN,EVE,FAY,GUS");
        EXPECT_EQ(app.GetProfileManager()->GetUserName(), L"GUS");
        EXPECT_TRUE(NewShown(app));

        ASSERT_TRUE(app.Click("ProfilesMenu", "idNewBtn"));
        Type(app, L"hal");
        ASSERT_TRUE(app.Click("EnterNameMenu", "idOkBtn"));
        EXPECT_EQ(PlayerRows(app), "ANN,BOB,CAT,DAN,EVE,FAY,GUS,*HAL");
        EXPECT_FALSE(NewShown(app));
        // Passes whether the click on the hidden button fails or goes through without opening a
        // prompt.
        EXPECT_FALSE(app.Click("ProfilesMenu", "idNewBtn") && NamePrompt(app));

        ClickRow(app, 1);
        EXPECT_EQ(PlayerRows(app), "ANN,*BOB,CAT,DAN,EVE,FAY,GUS,HAL");
        ASSERT_TRUE(app.Click("ProfilesMenu", "idRemoveBtn"));
        ASSERT_TRUE(app.Click("YesNoMenu", "idYesBtn"));
        // CAT moves up from row 2 to row 1, where BOB was, and the selection stays on that row.
        EXPECT_EQ(PlayerRows(app), "ANN,*CAT,DAN,EVE,FAY,GUS,HAL");
        EXPECT_TRUE(NewShown(app));

        // Closing makes the selected player the current one, and the menu greets them.
        ASSERT_TRUE(app.Click("ProfilesMenu", "idOkBtn"));
        EXPECT_EQ(app.Stack(), "MainMenu:1");
        EXPECT_EQ(app.GetProfileManager()->GetUserName(), L"CAT");
        std::wstring greeting;
        app.ReadStringSetting(L"UserName", &greeting);
        EXPECT_EQ(greeting, L"CAT");
    });
}

// A rename moves the player's row, list entry and progress file; the current player stays
// current under the new name. A name that exists is refused and nothing changes.
TEST_F(Players, RenamesAPlayerWithTheirProgress) {
    Run([](FlowApp& app, LogReader&) {
        Start(app, {L"BOB", L"ANN"});
        Pine::ProfileManager* profiles = app.GetProfileManager();
        // One won level gives the rename something to carry over. It is saved first so that
        // profile_ANN.dat exists to be moved.
        profiles->GetLevelTable().levels[1].state = Pine::LevelProgress::kWon;
        profiles->SaveProfile();
        ASSERT_TRUE(profiletest::userFileExists("profile_ANN.dat"));
        ASSERT_TRUE(app.Click("MainMenu", "idChangePlayer"));
        EXPECT_EQ(PlayerRows(app), "BOB,*ANN");

        ASSERT_TRUE(app.Click("ProfilesMenu", "idEditBtn"));
        EXPECT_EQ(NamePrompt(app)->GetTag(), "edit");
        EXPECT_EQ(NamePrompt(app)->GetName(), L"ANN");
        // The old name is kept beside the prompt, whose field is about to be overwritten.
        EXPECT_EQ(app.Dialogs().renameSource, L"ANN");
        // Without the End key first, typing replaces the proposed name, so the field holds BOB and
        // not ANNBOB.
        Type(app, L"bob"); // over the old name
        app.Key(kEnter);
        EXPECT_EQ(app.Stack(), "MainMenu:1 ProfilesMenu:8 EnterNameMenu:9 MessageMenu:9");
        ASSERT_TRUE(app.Click("MessageMenu", "idOkBtn"));
        ASSERT_TRUE(app.Click("EnterNameMenu", "idCancelBtn"));
        EXPECT_EQ(PlayerRows(app), "BOB,*ANN");
        EXPECT_EQ(Saved(), "BOB,ANN");

        ASSERT_TRUE(app.Click("ProfilesMenu", "idEditBtn"));
        Type(app, L"amy");
        app.Key(kEnter);
        EXPECT_EQ(app.Stack(), "MainMenu:1 ProfilesMenu:8");
        // The renamed player keeps the second row, in the list and in the file alike.
        EXPECT_EQ(PlayerRows(app), "BOB,*AMY");
        EXPECT_EQ(Saved(), "BOB,AMY");
        EXPECT_EQ(profiles->GetUserName(), L"AMY");
        EXPECT_FALSE(profiletest::userFileExists("profile_ANN.dat"));
        EXPECT_TRUE(profiletest::userFileExists("profile_AMY.dat"));

        ASSERT_TRUE(app.Click("ProfilesMenu", "idOkBtn"));
        // The level won as ANN is still counted for AMY after the dialog has closed.
        EXPECT_EQ(profiles->CountWonLevels(), 1);
        auto* menu = app.Named("MainMenu");
        ASSERT_NE(menu, nullptr);
    });
}

// Removing asks first; the row below moves up into the selection, or the one above when the last
// row went. Without a selection Remove does nothing. Removing the only player asks for a new one,
// which cannot be cancelled.
TEST_F(Players, RemovesPlayersAndAlwaysKeepsOne) {
    Run([](FlowApp& app, LogReader& log) {
        Start(app, {L"ANN", L"BOB", L"CAT"});
        Pine::ProfileManager* profiles = app.GetProfileManager();
        // Writes CAT's progress file, without which the later check that it is gone would prove
        // nothing.
        profiles->SaveProfile();
        ASSERT_TRUE(app.Click("MainMenu", "idChangePlayer"));
        EXPECT_EQ(PlayerRows(app), "ANN,BOB,*CAT");

        ASSERT_TRUE(app.Click("ProfilesMenu", "idRemoveBtn"));
        EXPECT_EQ(app.Stack(), "MainMenu:1 ProfilesMenu:8 YesNoMenu:9");
        auto* question =
            dynamic_cast<Pine::NText*>(app.Named("YesNoMenu")->FindControl("idHeaderText").get());
        EXPECT_EQ(question->GetText(), L"Remove this player and all of their progress?");
        ASSERT_TRUE(app.Click("YesNoMenu", "idNoBtn"));
        EXPECT_EQ(PlayerRows(app), "ANN,BOB,*CAT");

        ASSERT_TRUE(app.Click("ProfilesMenu", "idRemoveBtn"));
        ASSERT_TRUE(app.Click("YesNoMenu", "idYesBtn"));
        EXPECT_EQ(PlayerRows(app), "ANN,*BOB");
        EXPECT_EQ(Saved(), "ANN,BOB");
        EXPECT_FALSE(profiletest::userFileExists("profile_CAT.dat"));
        // The removed player was the current one. BOB is selected in the list, but nobody is
        // current until the dialog closes.
        EXPECT_EQ(profiles->GetUserName(), L"");
        // Starts as a dash so that a setting read as empty differs from one that was never filled
        // in.
        std::wstring setting = L"-";
        app.ReadStringSetting(L"UserName", &setting);
        EXPECT_EQ(setting, L"");

        Profiles(app)->GetList()->SetSelect(-1);
        log.Mark();
        ASSERT_TRUE(app.Click("ProfilesMenu", "idRemoveBtn"));
        // An empty log shows that not even the question was opened.
        EXPECT_EQ(log.Lines(), Strings{});
        EXPECT_EQ(PlayerRows(app), "ANN,BOB");

        ClickRow(app, 0);
        ASSERT_TRUE(app.Click("ProfilesMenu", "idRemoveBtn"));
        ASSERT_TRUE(app.Click("YesNoMenu", "idYesBtn"));
        // ANN was row 0, so BOB moves up into the selection and can be removed next without
        // another click.
        EXPECT_EQ(PlayerRows(app), "*BOB");
        ASSERT_TRUE(app.Click("ProfilesMenu", "idRemoveBtn"));
        ASSERT_TRUE(app.Click("YesNoMenu", "idYesBtn"));
        app.Tick();
        EXPECT_EQ(PlayerRows(app), "");
        EXPECT_EQ(Saved(), "");
        EXPECT_EQ(app.Stack(), "MainMenu:1 ProfilesMenu:8 EnterNameMenu:9");
        ASSERT_NE(NamePrompt(app), nullptr);
        EXPECT_EQ(NamePrompt(app)->GetTag(), "need_one_profile");
        EXPECT_FALSE(CancelShown(app));
        app.Key(kEscape);
        EXPECT_NE(NamePrompt(app), nullptr);

        app.Key(kEnd);
        // Clears the proposed PLAYER, six letters, before the new name is typed.
        for (int i = 0; i < 6; ++i)
            app.Key(kBackspace);
        Type(app, L"dot");
        app.Key(kEnter);
        EXPECT_EQ(app.Stack(), "MainMenu:1 ProfilesMenu:8");
        EXPECT_EQ(PlayerRows(app), "*DOT");
        EXPECT_EQ(Saved(), "DOT");
        app.Key(kEscape); // closes the players dialog, keeping the selection
        EXPECT_EQ(app.Stack(), "MainMenu:1");
        EXPECT_EQ(profiles->GetUserName(), L"DOT");
    });
}

// A damaged players file is said in a message box and kept aside; the list starts empty.
TEST_F(Players, ADamagedPlayersFileIsReported) {
    Run([](FlowApp& app, LogReader& log) {
        Start(app, {L"ANN"});
        // Written after Start, which saves a good list. The length 4 is given because the zero
        // byte would otherwise end the string after one byte. The literal is split because A and B
        // are hex digits and would be read as part of the \x00 escape.
        testsupport::writeFile(profiletest::userFile("users.dat"), std::string("\x09\x00"
                                                                               "AB",
                                                                               4));
        log.Mark();
        ASSERT_TRUE(app.Click("MainMenu", "idChangePlayer"));
        EXPECT_EQ(PlayerRows(app), "");
        bool reported = false;
        for (const std::string& line : log.Lines())
            reported = reported || line.find("Could not read contents of users.dat") != std::string::npos;
        EXPECT_TRUE(reported);
    });
}

} // namespace
