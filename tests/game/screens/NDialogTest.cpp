#include "tests/game/screens/ScreenFlowSupport.h"

#include "framework/controls/NButton.h"

namespace {

using flowtest::FlowApp;
using flowtest::kEnter;
using flowtest::kEscape;
using flowtest::LogReader;
using Strings = std::vector<std::string>;

class GameDialog : public flowtest::ScreenFlow {};

// A game dialog of the demo data that writes down its commands and signals.
class RecordingDialog : public Pine::NDialog {
  public:
    RecordingDialog(Pine::GameApp* application, const std::string& name)
        : NDialog(application, name, nullptr) {
        LoadLayout();
    }
    void OnCommand(Pine::NControl* control, const std::string& command,
                   const std::string& parameter) override {
        calls.push_back((control ? "control " : "") + command + " " + parameter);
    }
    void OnSignal(std::string generator, std::string signal) override {
        calls.push_back(generator + " " + signal);
    }
    Strings calls;
};

// Without "movable" the dialog's own surface takes no click, while its buttons do; with it, the
// surface can be grabbed.
TEST_F(GameDialog, OnlyAMovableDialogTakesClicksOnItsSurface) {
    Run([](FlowApp& app, LogReader& log) {
        app.Dialogs().OpenMainMenu(false);
        app.Settle();
        Pine::NDialog* menu = app.Named("MainMenu");
        ASSERT_NE(menu, nullptr);
        EXPECT_FALSE(menu->mouseVisible);
        Pine::Point relative;
        EXPECT_NE(app.Widgets().GetWidgetAt(10, 10, &relative), menu);
        log.Mark();
        ASSERT_TRUE(app.Click("MainMenu", "idOptions"));
        EXPECT_EQ(log.Lines(), Strings{"Open Options"});
        Pine::NDialog* options = app.Named("OptionsDlg");
        EXPECT_TRUE(options->mouseVisible);
        EXPECT_EQ(app.Widgets().GetWidgetAt(options->x + 5, options->y + 5, &relative), options);
    });
}

// Moving a dialog moves its controls with it, keeping their sizes; the children of a column
// move once, with the dialog.
TEST_F(GameDialog, MovingADialogMovesItsControls) {
    Run([](FlowApp& app, LogReader&) {
        RecordingDialog dialog(&app, "OptionsDlg");
        Pine::Widget* ok = Pine::NControl::AsWidget(dialog.FindControl("idOk").get());
        Pine::Widget* panel = Pine::NControl::AsWidget(dialog.FindControl("idVPanelChecks").get());
        Pine::Widget* box = Pine::NControl::AsWidget(dialog.FindControl("idMuteSoundBox").get());
        ASSERT_TRUE(ok && panel && box);
        app.Widgets().AddWidget(&dialog);
        const Pine::Rect okBefore = ok->GetRect();
        const Pine::Rect panelBefore = panel->GetRect();
        const Pine::Point boxBefore = box->GetAbsPos();
        dialog.Move(dialog.x - 30, dialog.y + 12);
        EXPECT_EQ(ok->x, okBefore.x - 30);
        EXPECT_EQ(ok->y, okBefore.y + 12);
        EXPECT_EQ(ok->width, okBefore.width);
        EXPECT_EQ(ok->height, okBefore.height);
        EXPECT_EQ(panel->x, panelBefore.x - 30);
        EXPECT_EQ(panel->y, panelBefore.y + 12);
        EXPECT_EQ(box->GetAbsPos().x, boxBefore.x - 30);
        EXPECT_EQ(box->GetAbsPos().y, boxBefore.y + 12);
        app.Widgets().RemoveWidget(&dialog);
    });
}

// Hiding a dialog hides its dim cover and its controls; keys become commands; a signal comes
// after its delay counted in visible updates only.
TEST_F(GameDialog, VisibilityKeysAndSignals) {
    Run([](FlowApp& app, LogReader&) {
        auto* dialog = new RecordingDialog(&app, "GameMenu");
        app.Widgets().AddNamedDialog(dialog);
        app.Widgets().SetFocus(dialog);
        Pine::Widget* dim = dialog->GetDimWidget();
        EXPECT_TRUE(app.Widgets().HasWidget(dim));
        EXPECT_TRUE(app.Widgets().IsBelow(dim, dialog));
        dialog->SetVisible(false);
        EXPECT_FALSE(dim->visible);
        for (const auto& control : dialog->controls)
            EXPECT_FALSE(Pine::NControl::AsWidget(control.get())->visible);

        dialog->GetSignals().AddSignal("go", 50);
        dialog->GetSignals().Start();
        app.Ticks(10);
        EXPECT_EQ(dialog->calls, Strings{});
        dialog->SetVisible(true);
        for (const auto& control : dialog->controls)
            EXPECT_TRUE(Pine::NControl::AsWidget(control.get())->visible);
        EXPECT_TRUE(dim->visible);
        // 50 ms after the generator's (empty) start step.
        int updates = 0;
        while (dialog->calls.empty() && updates < 20) {
            app.Tick();
            ++updates;
        }
        EXPECT_EQ(updates, 6);
        EXPECT_EQ(dialog->calls, Strings{"dialog_signals go"});

        dialog->calls.clear();
        app.Key(kEscape);
        app.Key(kEnter);
        app.Key(65);
        EXPECT_EQ(dialog->calls, (Strings{"keycode escape", "keycode enter"}));
        app.Widgets().CloseDialog(dialog);
        EXPECT_FALSE(app.Widgets().HasWidget(dim));
        app.Tick();
    });
}

} // namespace
