/*
 * Copies the application's settings into the controls when the dialog joins the widget manager,
 * and copies them back when it closes. The two kinds of control follow different paths: slider
 * moves go straight to the application through SliderVal, while the boxes hold their state until
 * Apply reads them. That is why Cancel has only volumes to restore, from the two values noted on
 * opening. Both ways out test the closed flag first, so a dialog is finished once.
 */
#include "game/menus/OptionsDlg.h"

#include "engine/system/KMiscTools.h"
#include "framework/controls/ButtonWidget.h"
#include "framework/controls/NButton.h"
#include "framework/controls/NCheckbox.h"
#include "framework/controls/NSlider.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"

namespace Pine {

namespace {
// The game's own setting beside the framework's: whether the game draws its cursor pictures.
constexpr const wchar_t* kCustomCursorsKey = L"CustomCursors";
} // namespace

OptionsDlg::OptionsDlg(IGameApp* app) : NDialog(app, "OptionsDlg", nullptr) {
    LoadLayout();
    SetColor(COLOR_HEADER, Color(0, 0, 0, 255));
    SetColor(COLOR_LINES, Color(0, 0, 0, 255));
    contentInsets = Insets{0, 0, 0, 0};
    spaceAfterHeader = 30;
}

// The fraction is cut off, not rounded: 0.25 gives 75, and 0.333 gives 66. The value is not
// clamped, so it must lie between 0 and 1 to give a volume from 0 to 100.
int OptionsDlg::VolumeFromSlider(double value) {
    return int((1.0 - value) * 100.0);
}

// The inverse scale: volume 75 gives 0.25, 100 gives 0 and 0 gives 1.
double OptionsDlg::SliderFromVolume(int volume) {
    return 1.0 - double(volume) / 100.0;
}

NCheckbox* OptionsDlg::Box(const char* id) {
    return FindRequiredControl<NCheckbox>(id, "checkbox");
}

NSlider* OptionsDlg::VolumeSlider(const char* id) {
    return FindRequiredControl<NSlider>(id, "slider");
}

void OptionsDlg::AddedToManager(WidgetManager* widgetManager) {
    NDialog::AddedToManager(widgetManager);
    // Without a layout there is nothing to fill, and the opening volumes keep their -1, which
    // tells Cancel to leave the sound alone.
    if (!GetXmlControl())
        return;
    if (NCheckbox* box = Box("idFullscreenBox"))
        box->SetChecked(!application->IsWindowed(), false);
    if (NCheckbox* box = Box("idMuteSoundBox"))
        box->SetChecked(application->IsMuted(), false);
    if (NCheckbox* box = Box("idCursorBox"))
        box->SetChecked(application->IsCustomCursorsEnabled(), false);
    // Both volumes are noted before either slider is set, so even if setting a slider reports back
    // through SliderVal, the remembered values stay those from before the dialog.
    openingSfxVolume = application->GetSfxVolume();
    openingMusicVolume = application->GetMusicVolume();
    if (NSlider* slider = VolumeSlider("idSound"))
        slider->SetValue(SliderFromVolume(openingSfxVolume));
    if (NSlider* slider = VolumeSlider("idMusic"))
        slider->SetValue(SliderFromVolume(openingMusicVolume));
    ShowHighscoresButton();
}

void OptionsDlg::SetVisible(bool isVisible) {
    NDialog::SetVisible(isVisible);
    // Showing the dialog shows every control; the rule for the table's button holds all the same.
    if (isVisible && GetXmlControl())
        ShowHighscoresButton();
}

void OptionsDlg::ShowHighscoresButton() {
    ProfileManager* profiles = application->GetProfileManager();
    auto* button = FindRequiredControl<NButton>("idHighscores", "button");
    if (!profiles || !button || profiles->IsNormalMode())
        return;
    // The relax rows follow the normal ones in a single list, so this index is the first relax
    // row: with 10 rows per mode it would be row 10, counted from 0. A score of 0 there is taken
    // as an empty relax table. This method only hides the button and never brings it back; in the
    // normal mode it leaves it as it is.
    if (profiles->GetHighscores()[size_t(kHighscoreRowsPerMode)].score == 0) {
        button->SetVisible(false);
        button->SetDisabled(true);
    }
}

void OptionsDlg::CheckboxChecked(Checkbox*, bool) {
    // The boxes take effect on OK only.
    MarkDirty();
}

void OptionsDlg::SliderVal(Slider* slider, double value) {
    if (slider->name == "idSound")
        application->SetSfxVolume(VolumeFromSlider(value));
    else if (slider->name == "idMusic")
        application->SetMusicVolume(VolumeFromSlider(value));
}

void OptionsDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (button->name == "idOk")
        Apply();
    else if (button->name == "idCancel")
        Cancel();
    else if (button->name == "idHighscores")
        application->GetDialogManagerPointer()->OpenHighscores();
}

void OptionsDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    // Escape keeps the changes here, as Enter does; only the Cancel button takes the volumes back.
    if (command == "keycode" && (parameter == "escape" || parameter == "enter"))
        Apply();
}

void OptionsDlg::Apply() {
    // A key and a button press may both arrive for the same dialog; the second one must not write
    // the settings or close again.
    if (closed)
        return;
    // The box means full screen and the argument means windowed, hence the negation, the mirror of
    // the one in AddedToManager.
    if (NCheckbox* box = Box("idFullscreenBox"))
        application->ChangeScreenMode(!box->IsChecked());
    if (NCheckbox* box = Box("idMuteSoundBox")) {
        // The box says whether the player wants silence: it mutes or unmutes once, so the counter
        // never holds more of the player's mutes than the box shows.
        const bool silence = box->IsChecked();
        if (silence && !application->IsMuted())
            application->Mute(false);
        else if (!silence && application->IsMuted())
            application->Unmute(false);
    }
    if (NCheckbox* box = Box("idCursorBox")) {
        bool custom = box->IsChecked();
        try {
            SetCustomCursor(custom);
        } catch (const ResourceManagerException& error) {
            // Without the cursor picture the system pointer serves.
            KMiscTools::logMessage("Pine::OptionsDlg::Apply : ERROR : %s", error.what());
            // The stored setting follows what is really in use, so a failed cursor is saved as
            // switched off.
            custom = false;
            SetCustomCursor(false);
        }
        application->WriteBoolSetting(kCustomCursorsKey, custom, false);
    }
    // One write of the whole store, the screen mode and the mute included.
    application->WriteSettings();
    CloseAndGoBack();
}

void OptionsDlg::Cancel() {
    if (closed)
        return;
    // The noted numbers are used rather than the slider positions, which avoids the loss from
    // cutting off fractions. A negative one means the dialog was never filled.
    if (openingSfxVolume >= 0)
        application->SetSfxVolume(openingSfxVolume);
    if (openingMusicVolume >= 0)
        application->SetMusicVolume(openingMusicVolume);
    CloseAndGoBack();
}

} // namespace Pine
