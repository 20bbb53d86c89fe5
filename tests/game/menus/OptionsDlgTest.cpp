#include "tests/game/levelscreen/EndDialogsSupport.h"

#include "framework/controls/NButton.h"
#include "framework/controls/NCheckbox.h"
#include "framework/controls/NSlider.h"
#include "game/menus/OptionsDlg.h"
#include "platform/window/Window.h"

#include <cmath>

namespace {

using enddialogs::FlowApp;
using enddialogs::LogReader;
using flowtest::kEnter;
using flowtest::kEscape;
using Strings = std::vector<std::string>;

// The settings store is read as the program reads it at start, so OK has a file to write.
class OptionsDialog : public enddialogs::EndDialogsFlow {
  protected:
    template <typename Body> void RunWithSettings(Body body) {
        RunAtHome([&](FlowApp& app, LogReader& log) {
            app.ReadSettings();
            body(app, log);
        });
    }
    std::string Settings() { return testsupport::readFile(userFolder + "settings.xml"); }
};

Pine::OptionsDlg* Options(FlowApp& app) {
    return dynamic_cast<Pine::OptionsDlg*>(app.Named("OptionsDlg"));
}

template <typename T> T* Control(FlowApp& app, const std::string& id) {
    Pine::NDialog* dialog = app.Named("OptionsDlg");
    return dialog ? dynamic_cast<T*>(dialog->FindControl(id).get()) : nullptr;
}

bool Checked(FlowApp& app, const std::string& id) {
    auto* box = Control<Pine::NCheckbox>(app, id);
    return box && box->IsChecked();
}

// The three boxes as the dialog shows them: full screen, mute, cursor.
std::string Boxes(FlowApp& app) {
    std::string out;
    for (const char* id : {"idFullscreenBox", "idMuteSoundBox", "idCursorBox"})
        out += Checked(app, id) ? "x" : "-";
    return out;
}

// The application's own state in the same order.
std::string Applied(FlowApp& app) {
    return std::string(app.IsWindowed() ? "-" : "x") + (app.IsMuted() ? "x" : "-") +
           (app.IsCustomCursorsEnabled() ? "x" : "-");
}

// A click on one of the boxes, which lie in a column whose widgets belong to the dialog and
// are placed within it.
bool ClickBox(FlowApp& app, const std::string& id) {
    auto* box = Control<Pine::NCheckbox>(app, id);
    if (!box)
        return false;
    int x = box->x + box->width / 2;
    int y = box->y + box->height / 2;
    if (auto* holder = dynamic_cast<Pine::Widget*>(box->parent)) {
        x += holder->x;
        y += holder->y;
    }
    app.Widgets().MouseMove(x, y);
    app.Widgets().MouseDown(x, y, 1);
    app.Widgets().MouseUp(x, y, 1);
    app.Tick();
    // Far apart in time from the next, so two clicks never make a double click.
    app.Ticks(60);
    return true;
}

// Drags the slider's thumb to the point's x, as the player's mouse would.
void DragThumb(FlowApp& app, Pine::NSlider* slider, int toX) {
    const Pine::Point thumb = slider->GetThumbPosition();
    const int fromX = slider->x + thumb.x + 4;
    const int y = slider->y + slider->height / 2;
    app.Widgets().MouseMove(fromX, y);
    app.Widgets().MouseDown(fromX, y, 1);
    app.Widgets().MouseMove(toX, y);
    app.Widgets().MouseUp(toX, y, 1);
    app.Tick();
}

// Volumes and slider positions: 0 is full volume, 1 silence; a position is cut down to a whole
// volume.
TEST(OptionsVolumes, SliderPositionsAndVolumesMapTheOtherWayRound) {
    const std::pair<double, int> toVolume[] = {{0.0, 100},  {1.0, 0},    {0.5, 50},  {0.53, 47}, {0.05, 95},
                                               {0.333, 66}, {0.005, 99}, {0.999, 0}, {0.994, 0}};
    for (const auto& [position, volume] : toVolume)
        EXPECT_EQ(Pine::OptionsDlg::VolumeFromSlider(position), volume) << position;
    for (int volume : {0, 1, 47, 95, 99, 100}) {
        EXPECT_DOUBLE_EQ(Pine::OptionsDlg::SliderFromVolume(volume), 1.0 - volume / 100.0) << volume;
        // A slider left where the dialog put it gives the volume back within one step.
        EXPECT_LE(
            std::abs(Pine::OptionsDlg::VolumeFromSlider(Pine::OptionsDlg::SliderFromVolume(volume)) - volume),
            1)
            << volume;
    }
}

// The dialog opens on the current settings; the sliders act at once, the boxes only on OK, and OK
// writes every setting to the player's settings file.
TEST_F(OptionsDialog, TheSlidersActAtOnceAndTheBoxesOnOk) {
    RunWithSettings([&](FlowApp& app, LogReader& log) {
        app.SetWindowed(true);
        app.SetSfxVolume(95);
        app.SetMusicVolume(47);
        app.Dialogs().OpenMainMenu(false);
        app.Settle();
        log.Mark();
        app.Dialogs().OpenOptions();
        EXPECT_TRUE(log.Has("Open Options"));
        ASSERT_NE(Options(app), nullptr);
        EXPECT_EQ(Boxes(app), "--x");
        EXPECT_NEAR(Control<Pine::NSlider>(app, "idSound")->value, 0.05, 1e-9);
        EXPECT_NEAR(Control<Pine::NSlider>(app, "idMusic")->value, 0.53, 1e-9);

        // The music slider dragged to its end silences the music there and then.
        auto* music = Control<Pine::NSlider>(app, "idMusic");
        DragThumb(app, music, music->x + music->width + 40);
        EXPECT_EQ(music->value, 1.0);
        EXPECT_EQ(app.GetMusicVolume(), 0);
        auto* sound = Control<Pine::NSlider>(app, "idSound");
        DragThumb(app, sound, sound->x + sound->width / 2 + 2);
        EXPECT_EQ(app.GetSfxVolume(), Pine::OptionsDlg::VolumeFromSlider(sound->value));
        EXPECT_LT(app.GetSfxVolume(), 95);

        for (const char* id : {"idFullscreenBox", "idMuteSoundBox", "idCursorBox"})
            ASSERT_TRUE(ClickBox(app, id));
        EXPECT_EQ(Boxes(app), "xx-");
        EXPECT_EQ(Applied(app), "--x"); // nothing yet
        log.Mark();
        ASSERT_TRUE(app.Click("OptionsDlg", "idOk"));
        EXPECT_EQ(Options(app), nullptr);
        // The off-screen display's desktop is the game's own 1024x768, so the full screen comes
        // there. The Windows tests' virtual display is larger and has no other mode: the switch
        // is refused, and the game stays in its window and keeps it in the settings, as on any
        // display that refuses the mode.
        const bool switches = platform::desktopWidth() == 1024 && platform::desktopHeight() == 768;
        const std::string fullScreen = switches ? "x" : "-";
        EXPECT_EQ(Applied(app), fullScreen + "x-");
        EXPECT_TRUE(switches ? log.Has("OpenGL: toggled to fullscreen mode, 1024x768x32")
                             : log.Has("OpenGL: failed to switch to fullscreen, continuing in windowed mode"));
        EXPECT_EQ(app.Stack(), "MainMenu:1");

        const std::string settings = Settings();
        for (const std::string& entry :
             {"<Boolean id=\"IsWindowed\">" + std::string(switches ? "false" : "true") + "</Boolean>",
              std::string("<Boolean id=\"Muted\">true</Boolean>"),
              std::string("<Boolean id=\"CustomCursors\">false</Boolean>"),
              std::string("<Integer id=\"MusicVolume\">0</Integer>"),
              "<Integer id=\"SfxVolume\">" + std::to_string(app.GetSfxVolume()) + "</Integer>"})
            EXPECT_NE(settings.find(entry), std::string::npos) << entry << "\n" << settings;

        // The next opening shows what is in force; Enter confirms the boxes as shown.
        app.Dialogs().OpenOptions();
        EXPECT_EQ(Boxes(app), fullScreen + "x-");
        ASSERT_TRUE(ClickBox(app, "idFullscreenBox"));
        app.Key(kEnter);
        EXPECT_EQ(Options(app), nullptr);
        EXPECT_EQ(Applied(app), "-x-");
        EXPECT_NE(Settings().find("<Boolean id=\"IsWindowed\">true</Boolean>"), std::string::npos);
    });
}

struct MuteCase {
    const char* name;
    bool mutedBefore;
    // Each opening: "x" confirms with the box ticked, "-" with it cleared, by OK or Escape.
    std::vector<const char*> openings;
    bool mutedAfter;
};

// The box says whether the game is silent: confirming it twice does not take two confirmations
// of the cleared box to make the game audible again.
TEST_F(OptionsDialog, TheMuteBoxSaysWhetherTheGameIsSilent) {
    const MuteCase cases[] = {
        {"tick it", false, {"x"}, true},
        {"clear it", true, {"-"}, false},
        {"ticked twice, cleared once", false, {"x", "x", "-"}, false},
        {"left ticked", true, {"x"}, true},
        {"left clear", false, {"-"}, false},
    };
    RunWithSettings([&](FlowApp& app, LogReader&) {
        app.Dialogs().OpenMainMenu(false);
        app.Settle();
        int confirmations = 0;
        for (const MuteCase& row : cases) {
            SCOPED_TRACE(row.name);
            while (app.IsMuted())
                app.Unmute(false);
            if (row.mutedBefore)
                app.Mute(false);
            for (const char* wanted : row.openings) {
                app.Dialogs().OpenOptions();
                ASSERT_NE(Options(app), nullptr);
                if (Checked(app, "idMuteSoundBox") != (*wanted == 'x'))
                    ASSERT_TRUE(ClickBox(app, "idMuteSoundBox"));
                if (confirmations++ % 2)
                    app.Key(kEscape);
                else
                    ASSERT_TRUE(app.Click("OptionsDlg", "idOk"));
                ASSERT_EQ(Options(app), nullptr);
            }
            EXPECT_EQ(app.IsMuted(), row.mutedAfter);
            EXPECT_NE(Settings().find(row.mutedAfter ? "<Boolean id=\"Muted\">true</Boolean>"
                                                     : "<Boolean id=\"Muted\">false</Boolean>"),
                      std::string::npos);
        }
    });
}

// Cancel leaves the boxes unapplied and puts back the volumes the dialog opened with, in the
// game and in the settings file.
TEST_F(OptionsDialog, CancelPutsEverythingBack) {
    RunWithSettings([&](FlowApp& app, LogReader& log) {
        app.SetWindowed(true);
        app.SetSfxVolume(80);
        app.SetMusicVolume(60);
        app.Dialogs().StartLevel(2);
        app.Settle();
        app.Dialogs().OpenGameMenu();
        ASSERT_TRUE(app.Click("GameMenu", "idSettingsBtn"));
        EXPECT_EQ(app.Stack(), "level:2 GameMenu:8 OptionsDlg:8");
        for (const char* id : {"idFullscreenBox", "idMuteSoundBox", "idCursorBox"})
            ASSERT_TRUE(ClickBox(app, id));
        auto* music = Control<Pine::NSlider>(app, "idMusic");
        DragThumb(app, music, music->x + music->width + 40);
        auto* sound = Control<Pine::NSlider>(app, "idSound");
        DragThumb(app, sound, sound->x - 40);
        EXPECT_EQ(app.GetMusicVolume(), 0);
        EXPECT_EQ(app.GetSfxVolume(), 100);
        log.Mark();
        ASSERT_TRUE(app.Click("OptionsDlg", "idCancel"));
        EXPECT_EQ(Options(app), nullptr);
        EXPECT_EQ(Applied(app), "--x");
        EXPECT_EQ(app.GetMusicVolume(), 60);
        EXPECT_EQ(app.GetSfxVolume(), 80);
        for (const std::string& line : log.Lines())
            EXPECT_EQ(line.find("OpenGL: toggl"), std::string::npos) << line;
        const std::string settings = Settings();
        EXPECT_NE(settings.find("<Integer id=\"MusicVolume\">60</Integer>"), std::string::npos) << settings;
        EXPECT_NE(settings.find("<Integer id=\"SfxVolume\">80</Integer>"), std::string::npos) << settings;
        // Back on the game menu, which shows again.
        EXPECT_EQ(app.Stack(), "level:2 GameMenu:8");
        EXPECT_TRUE(app.Named("GameMenu")->visible);
        EXPECT_TRUE(app.Level()->IsPaused());
    });
}

// The highscore button opens the table over the dialog; in the relax mode it is there only once
// the relax table holds a score.
TEST_F(OptionsDialog, TheHighscoreButtonOpensTheTableUnlessTheRelaxTableIsEmpty) {
    RunWithSettings([&](FlowApp& app, LogReader&) {
        app.Dialogs().OpenMainMenu(false);
        app.Settle();
        Pine::ProfileManager* profiles = app.GetProfileManager();
        struct Case {
            int mode;
            int relaxScore;
            bool shown;
        };
        for (const Case& row :
             {Case{1, 0, true}, Case{0, 0, false}, Case{0, 350, true}, Case{1, 350, true}}) {
            SCOPED_TRACE(std::to_string(row.mode) + "/" + std::to_string(row.relaxScore));
            profiles->SetMode(uint8_t(row.mode));
            profiles->SetScoreEntry(Pine::kHighscoreRowsPerMode, L"RELAXED", row.relaxScore, 0);
            app.Dialogs().OpenOptions();
            auto* button = Control<Pine::NButton>(app, "idHighscores");
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->visible, row.shown);
            EXPECT_EQ(button->disabled, !row.shown);
            if (row.shown) {
                ASSERT_TRUE(app.Click("OptionsDlg", "idHighscores"));
                EXPECT_EQ(app.Stack(), "MainMenu:1 OptionsDlg:8 HighscoresMenu:8");
                EXPECT_FALSE(app.Named("OptionsDlg")->visible);
                app.Key(kEscape);
                EXPECT_EQ(app.Stack(), "MainMenu:1 OptionsDlg:8");
                EXPECT_TRUE(app.Named("OptionsDlg")->visible);
            }
            EXPECT_EQ(button->visible, row.shown);
            ASSERT_TRUE(app.Click("OptionsDlg", "idCancel"));
            EXPECT_EQ(app.Stack(), "MainMenu:1");
        }
    });
}

} // namespace
