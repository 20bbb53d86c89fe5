/*
 * Opens the small dialogs over a running level, feeds each one a button click or a key, and checks
 * what becomes of the dialog stack, the level and the listeners. The main test flattens each
 * result into one string and compares it with a table row, so a new case is usually just a new
 * row. The other tests cover the change-mode question, repeated opens, going back with nothing
 * below, and an incomplete dialogs file. Tests that expect fatal messages build their own
 * application inside Isolated, because Run ends by expecting that none were recorded.
 */
#include "tests/game/screens/ScreenFlowSupport.h"

#include "engine/resource/KResource.h"
#include "framework/controls/NText.h"
#include "framework/events/EventListener.h"
#include "framework/events/EventsManager.h"
#include "game/profiles/IDialogResult.h"

namespace {

using flowtest::FlowApp;
using flowtest::kEnter;
using flowtest::kEscape;
using flowtest::LogReader;
using Strings = std::vector<std::string>;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class SmallDialogs : public flowtest::ScreenFlow {};

// Keeps answers in the order they arrive as "tag=result", the same form the table rows use, so a
// second answer to one question would show up as an extra entry.
class Answers : public Pine::IDialogResult {
  public:
    void OnDialogResult(Pine::NDialog*, std::string tag, std::string result) override {
        answers.push_back(tag + "=" + result);
    }
    Strings answers;
};

class DialogEventCounter : public Pine::EventListener {
  public:
    // Other ids pass through uncounted, so level events that happen to be dispatched do not
    // disturb a row.
    void OnEvent(Pine::Event& event) override { count += event.id == 70 ? 1 : 0; }
    int count = 0;
};

// Opens one of the nine dialogs by its description name; "YesNoMenu-" has no listener.
void Open(FlowApp& app, const std::string& name, Answers* answers) {
    Pine::DialogManager& dialogs = app.Dialogs();
    // A name that matches no branch opens nothing; the table test notices because the dialog is
    // then not found by name.
    if (name == "GameMenu")
        dialogs.OpenGameMenu();
    else if (name == "TimeOutMenu")
        dialogs.OpenTimeOut();
    else if (name == "TutorialMenu")
        dialogs.OpenTutorial("IMG_TUTORIAL_ROAD", "BTN_CONTINUE");
    else if (name == "ItemInfoMenu")
        dialogs.OpenItemInfo(Pine::SharedItemRef<Pine::PineImage>(GetResImage("IMG_TUTORIAL_ROAD"), false),
                             L"x");
    else if (name == "BlastBeforeMenu")
        dialogs.OpenBlastBefore();
    else if (name == "ChangeModeMenu")
        dialogs.OpenChangeMode(answers, "change_mode");
    else if (name == "ExitMenu")
        dialogs.OpenExit();
    else if (name == "YesNoMenu")
        dialogs.OpenYesNo(answers, "remove_profile", "EXIT_SURE");
    else if (name == "YesNoMenu-")
        dialogs.OpenYesNo(nullptr, "remove_profile", "EXIT_SURE");
    else if (name == "MessageMenu")
        dialogs.OpenMsg("TIME_OUT_TEXT");
}

struct InputCase {
    const char* dialog;
    const char* input; // a button id, "escape" or "enter"
    const char* outcome;
};

// What each button and key does in the nine small dialogs opened over a level: whether the
// dialog closed, the dialog stack right after ("-" for an entry whose dialog has closed), and
// what followed once the screen settled.
const InputCase kInputs[] = {
    {"GameMenu", "idContinueBtn", "closed | level:2"},
    {"GameMenu", "escape", "closed | level:2"},
    {"GameMenu", "enter", "open | level:2 GameMenu:8"},
    {"GameMenu", "idReplayBtn", "closed | level:2 | replayed"},
    {"GameMenu", "idBackToMapBtn", "closed | level:2 -:8 | map"},
    {"GameMenu", "idSettingsBtn", "open | level:2 GameMenu:8 OptionsDlg:8"},
    {"GameMenu", "idExitBtn", "open | level:2 GameMenu:8 ExitMenu:9"},
    {"TimeOutMenu", "idReplayBtn", "closed | level:2 -:9 | replayed"},
    {"TimeOutMenu", "idExitBtn", "closed | level:2 -:9 | map"},
    {"TimeOutMenu", "escape", "open | level:2 TimeOutMenu:9"},
    {"TimeOutMenu", "enter", "open | level:2 TimeOutMenu:9"},
    {"TutorialMenu", "idContinueBtn", "closed | level:2"},
    {"TutorialMenu", "escape", "closed | level:2"},
    {"TutorialMenu", "enter", "closed | level:2"},
    {"ItemInfoMenu", "idContinueBtn", "closed | level:2 | event 70 x1"},
    {"ItemInfoMenu", "escape", "closed | level:2 | event 70 x1"},
    {"ItemInfoMenu", "enter", "closed | level:2 | event 70 x1"},
    {"BlastBeforeMenu", "idContinueBtn", "blocking | closed | level:2"},
    {"BlastBeforeMenu", "escape", "blocking | closed | level:2"},
    {"BlastBeforeMenu", "enter", "blocking | closed | level:2"},
    {"ChangeModeMenu", "idYesBtn", "closed | level:2 | change_mode=mode_yes"},
    {"ChangeModeMenu", "idCancelBtn", "closed | level:2 | change_mode=mode_cancel"},
    {"ChangeModeMenu", "escape", "open | level:2 ChangeModeMenu:9"},
    {"ChangeModeMenu", "enter", "open | level:2 ChangeModeMenu:9"},
    {"ExitMenu", "idYesBtn", "open | level:2 ExitMenu:9 | quit"},
    {"ExitMenu", "idNoBtn", "closed | level:2"},
    {"ExitMenu", "escape", "closed | level:2"},
    {"ExitMenu", "enter", "open | level:2 ExitMenu:9"},
    {"YesNoMenu", "idYesBtn", "closed | level:2 | remove_profile=yes"},
    {"YesNoMenu", "idNoBtn", "closed | level:2 | remove_profile=no"},
    {"YesNoMenu", "escape", "open | level:2 YesNoMenu:9"},
    {"YesNoMenu", "enter", "open | level:2 YesNoMenu:9"},
    {"YesNoMenu-", "idYesBtn", "closed | level:2"},
    {"MessageMenu", "idOkBtn", "closed | level:2"},
    {"MessageMenu", "escape", "closed | level:2"},
    {"MessageMenu", "enter", "closed | level:2"},
};

// The dialog stack, with "-" for entries whose dialogs have been closed.
std::string OpenStack(FlowApp& app) {
    std::string out;
    const auto& dialogs = app.Dialogs().GetDialogStack();
    const auto& types = app.Dialogs().GetTypeStack();
    // Compares pointers only and never reads through a stack entry, since an entry can outlast its
    // closed dialog until the fade ends. FlowApp::Stack reads the name from the dialog itself and
    // so suits only stacks whose dialogs are still open.
    for (size_t i = 0; i < dialogs.size(); ++i) {
        std::string name = "level";
        if (dialogs[i]) {
            name = "-";
            for (const auto& [registered, dialog] : app.Widgets().namedDialogs)
                if (dialog == dialogs[i])
                    name = registered;
        }
        out += (i ? " " : "") + name + ":" + std::to_string(types[i]);
    }
    return out;
}

TEST_F(SmallDialogs, InputTableOfTheNineSmallDialogs) {
    Run([](FlowApp& app, LogReader&) {
        DialogEventCounter events;
        for (const InputCase& row : kInputs) {
            // All rows share one application, so the trace names the dialog and input of a failing
            // row, and each row has to clear what the row before it left behind.
            SCOPED_TRACE(std::string(row.dialog) + " " + row.input);
            // A fresh level below each dialog; a screen shown goes with the fade.
            for (Pine::Dialog* dialog : std::list<Pine::Dialog*>(app.Widgets().registeredDialogs))
                if (dialog != app.Dialogs().GetCurrentScreen())
                    app.Widgets().CloseDialog(dialog);
            // The Yes button of ExitMenu leaves the shutdown request set; without this, later rows
            // would gain a " | quit".
            app.ClearShutdown();
            app.Dialogs().StartLevel(3);
            app.Settle();
            Pine::EventsManager::GetInstance()->Clear();
            Pine::EventsManager::GetInstance()->AddListener(&events);
            // Reset only after the level has settled, as starting it records "start 3" and leaving
            // the previous one may record an end.
            events.count = 0;
            app.levelEvents.clear();

            // Made anew for each row, and still alive through the click and the settling below,
            // when a listener may be called.
            Answers answers;
            std::string name = row.dialog;
            Open(app, name, &answers);
            // The trailing "-" only tells Open to pass no listener. The dialog itself is
            // registered as "YesNoMenu", the name needed for the lookup and the click.
            if (name.back() == '-')
                name.pop_back();
            // A failed ASSERT returns from the lambda, so the remaining rows are not run.
            ASSERT_NE(app.Named(name), nullptr);
            std::string outcome;
            // Has to be read before the input, because closing the dialog clears the flag, as the
            // check at the end of the row expects.
            if (app.Dialogs().blockingPopupFlag)
                outcome += "blocking | ";
            const std::string input = row.input;
            if (input == "escape")
                app.Key(kEscape);
            else if (input == "enter")
                app.Key(kEnter);
            else
                ASSERT_TRUE(app.Click(name, input));
            // Taken one tick after the input, before the screen settles. For GameMenu with
            // idBackToMapBtn the dialog is gone but its entry remains, giving "closed | level:2
            // -:8"; the settling that follows then adds " | map".
            outcome += app.Named(name) ? "open | " : "closed | ";
            outcome += OpenStack(app);
            app.Settle();
            Pine::EventsManager::GetInstance()->DispatchEvents();
            // The lists must match exactly: a replay keeps the resources and starts level 3 again,
            // while the map needs both the unloading end and a stack holding only the map. Any
            // other level event fails the row.
            if (app.levelEvents == Strings{"end keep", "start 3"})
                outcome += " | replayed";
            else if (app.levelEvents == Strings{"end unload"} && OpenStack(app) == "MapMenu:4")
                outcome += " | map";
            else
                EXPECT_EQ(app.levelEvents, Strings{});
            if (app.IsShutdownRequested())
                outcome += " | quit";
            // The count is part of the text, so an event sent twice would read "x2" and miss the
            // expected "x1".
            if (events.count)
                outcome += " | event 70 x" + std::to_string(events.count);
            for (const std::string& answer : answers.answers)
                outcome += " | " + answer;
            EXPECT_EQ(outcome, row.outcome);
            EXPECT_FALSE(app.Dialogs().blockingPopupFlag);
            // Rows that end on the map or leave a dialog open skip this check; wherever the level
            // is alone on the stack it must be running again.
            const bool levelBelow = OpenStack(app) == "level:2";
            if (levelBelow)
                EXPECT_FALSE(app.Level()->IsPaused());
        }
    });
}

// The change-mode question names the mode it would switch to.
TEST_F(SmallDialogs, ChangeModeAsksForTheOtherMode) {
    Run([](FlowApp& app, LogReader& log) {
        app.Dialogs().OpenMainMenu(false);
        app.Settle();
        log.Mark();
        // No listener is needed, as the question is never answered here.
        app.Dialogs().OpenChangeMode(nullptr, "change_mode");
        EXPECT_EQ(log.Lines(), Strings{"Open ChangeMode dialog"});
        auto* header =
            dynamic_cast<Pine::NText*>(app.Named("ChangeModeMenu")->FindControl("idHeaderText").get());
        ASSERT_NE(header, nullptr);
        // Compared through the string table, so rewording the text does not break the test.
        EXPECT_EQ(header->GetText(), GetResString("SURE_CHANGE_TO_RELAX"));
    });
}

// A second Open while the screen goes black, or of a dialog already open, changes nothing.
TEST_F(SmallDialogs, OpeningTwiceIsHarmless) {
    Run([](FlowApp& app, LogReader& log) {
        app.Dialogs().OpenMap(false);
        app.Ticks(5);
        app.Dialogs().OpenMap(false);
        app.Dialogs().OpenMainMenu(false);
        app.Dialogs().OpenGameMenu();
        app.Dialogs().StartLevel(2);
        // The fade climbs 255 in 25 steps, about 10.2 a tick, so five ticks give roughly 51. A
        // fade started over by one of the refused calls would be below 40.
        EXPECT_GT(app.Widgets().fadeLevel, 40.0f); // the fade went on undisturbed
        app.Settle();
        EXPECT_EQ(app.Stack(), "MapMenu:4");
        EXPECT_EQ(app.Widgets().registeredDialogs.size(), 1u);
        EXPECT_EQ(app.levelEvents, Strings{});
        // Refused calls log warnings too, so only lines that begin with "Open" are gathered; a
        // single one shows that no refused call got as far as opening.
        Strings opens;
        for (const std::string& line : log.Lines())
            if (line.rfind("Open", 0) == 0)
                opens.push_back(line);
        EXPECT_EQ(opens, Strings{"Open Map"});
        EXPECT_TRUE(log.Has("Pine::DialogManager::OpenMap : WARNING : a screen change is under way"));

        // Three ticks leave the fade under way, so the second call arrives before the level has
        // started.
        app.Dialogs().StartLevel(2);
        app.Ticks(3);
        app.Dialogs().StartLevel(2);
        app.Settle();
        EXPECT_EQ(app.levelEvents, Strings{"start 2"});

        app.Dialogs().OpenGameMenu();
        app.Dialogs().OpenGameMenu();
        EXPECT_EQ(app.Stack(), "level:2 GameMenu:8");
        // One Escape must be enough; a second menu entry would still cover the level and keep it
        // paused.
        app.Key(kEscape);
        EXPECT_EQ(app.Stack(), "level:2");
        EXPECT_FALSE(app.Level()->IsPaused());
    });
}

// Going back with nothing below is fatal, with the message the flow defines.
TEST_F(SmallDialogs, NoPreviousDialogIsFatal) {
    Isolated([&] {
        FlowApp app(window.get());
        // The first call meets an empty stack, the later one a stack with only the main menu; both
        // give the same message. The application's handler just records the text and returns, so
        // the test can go on.
        app.Dialogs().BackToPrevDialog();
        app.Dialogs().OpenMainMenu(false);
        app.Settle();
        app.Dialogs().BackToPrevDialog();
        EXPECT_EQ(app.fatals,
                  (Strings{"There is NO previous dialog (2)", "There is NO previous dialog (2)"}));
        EXPECT_EQ(app.Stack(), "MainMenu:1");
    });
}

// A dialog or control that the code needs and the dialogs file lacks is a fatal message naming
// both, never a crash; the game goes on when the message returns.
TEST_F(SmallDialogs, MissingDialogsAndControlsAreNamed) {
    Isolated([&] {
        testsupport::TempDir folder;
        KResource::setUserFolder(folder.path().c_str());
        const std::string path = folder.file("dialogs.xml");
        // YesNoMenu lacks its header text, TutorialMenu declares its picture as a text control,
        // and GameMenu and MapMenu are left out altogether.
        testsupport::writeFile(path, R"(<root><styles/><dialogs>
  <dialog id="YesNoMenu"><rect x="0" y="0" w="100" h="100"/><controls>
    <control id="idYesBtn" type="button"><rect x="0" y="0" w="40" h="20"/></control>
  </controls></dialog>
  <dialog id="TutorialMenu"><controls>
    <control id="idTutorialImage" type="text"><rect x="0" y="0" w="40" h="20"/></control>
    <control id="idTutorialText" type="text"><rect x="0" y="0" w="40" h="20"/></control>
  </controls></dialog>
</dialogs></root>)");
        FlowApp app(window.get(), path);
        // Loading the incomplete file reports nothing; the messages come only when a dialog is
        // opened.
        ASSERT_EQ(app.fatals, Strings{});
        app.Dialogs().StartLevel(1);
        app.Settle();

        Answers answers;
        app.Dialogs().OpenYesNo(&answers, "tag", "EXIT_SURE");
        EXPECT_EQ(app.Stack(), "level:2 YesNoMenu:9");
        // The missing header does not stop the dialog from opening, taking a click and answering
        // its listener.
        EXPECT_TRUE(app.Click("YesNoMenu", "idYesBtn"));
        EXPECT_EQ(answers.answers, Strings{"tag=yes"});
        app.Dialogs().OpenTutorial("IMG_TUTORIAL_ROAD", "BTN_OK");
        app.Dialogs().OpenGameMenu();
        EXPECT_EQ(app.Stack(), "level:2 TutorialMenu:8");
        app.Key(kEscape);
        app.Dialogs().OpenMap(true);
        app.Settle();
        EXPECT_EQ(app.Dialogs().GetCurrentScreen(), nullptr);
        // The messages must come in the order of the opens. The file also lacks YesNoMenu's
        // idNoBtn, for which no message is expected.
        EXPECT_EQ(app.fatals,
                  (Strings{"dialogs.xml: dialog 'YesNoMenu' has no control 'idHeaderText'",
                           "dialogs.xml: control 'idTutorialImage' of dialog 'TutorialMenu' is not a picture",
                           "dialogs.xml: dialog 'GameMenu' was not found",
                           "dialogs.xml: dialog 'MapMenu' was not found"}));
    });
}

} // namespace
