/*
 * Builds and empties the menu around one raw pointer, mainField, which is set from activation to
 * deactivation and null otherwise. Buttons, keys, signals and dialog results arrive as strings,
 * are compared with fixed ids, and lead to the dialog manager or the profile. A mode change is
 * only stored in the profile: the main field finds it by comparing modes on its own updates, so
 * nothing here tells it.
 */
#include "game/menus/MainMenuDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/board/NPlayer.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/menus/NMainField.h"

#include <string>

namespace Pine {

namespace {

constexpr int kHighscoresDelayMs = 100;
constexpr int kMainMenuLevelsPerEpisode = 10;
constexpr int kEpisodesWithComics = 4;

} // namespace

MainMenuDlg::MainMenuDlg(IGameApp* app, bool highscores)
    : NDialog(app, "MainMenu", nullptr), showHighscores(highscores) {
    // The request goes through a delayed signal and comes back in OnSignal, so the table opens
    // over a menu that is already built.
    if (showHighscores) {
        signals.AddSignal("show_highscores", kHighscoresDelayMs);
        signals.Start();
    }
}

MainMenuDlg::~MainMenuDlg() {
    // The controls go before the group is unloaded, so none of them outlives its pictures. After
    // an earlier deactivation mainField is null and this call does nothing.
    OnDeactivate();
    if (ResourceManager* resources = application->GetResourceManager())
        resources->UnloadGroup(L"MAIN_MENU_ONLY");
}

void MainMenuDlg::OnActivate() {
    // Loaded ahead of the layout and the field, because the field looks up its pictures in its
    // constructor.
    if (ResourceManager* resources = application->GetResourceManager())
        resources->LoadGroup(L"MAIN_MENU_ONLY");
    LoadLayout();
    auto* field = new NMainField(this, "idMainField");
    AddControlFirst(ControlPtr(field), field->name);
    mainField = field;
    NPlayer* player = NPlayer::GetInstance();
    player->PlayAmbient("SND_FON");
    if (!player->menu)
        player->PlayMenuMusic();
}

void MainMenuDlg::OnDeactivate() {
    if (!mainField)
        return;
    controlsById.clear();
    WidgetManager* widgets = application->GetWidgetManager();
    // Each widget leaves the manager before controls.clear() lets go of it, so the manager keeps
    // no pointer to a freed control. HasWidget passes over those already taken out.
    for (const ControlPtr& control : controls) {
        Widget* widget = NControl::AsWidget(control.get());
        if (widgets && widget && widgets->HasWidget(widget))
            widgets->RemoveWidget(widget);
    }
    controls.clear();
    mainField = nullptr;
}

void MainMenuDlg::UpdateGreeting() {
    ProfileManager* profiles = application->GetProfileManager();
    const std::wstring player = profiles ? profiles->GetUserName() : std::wstring();
    // A missing profile manager and an empty name both end in the nameless greeting.
    const std::wstring greeting =
        player.empty() ? GetResString("HELLO_TEMP")
                       : GetResString("HELLO") + L" " + player + GetResString("HELLO_EXCLAMATION");
    if (mainField)
        mainField->SetText(greeting);
}

void MainMenuDlg::StartGame() {
    ProfileManager* profiles = application->GetProfileManager();
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    if (!profiles || !dialogs)
        return;
    LevelTable& table = profiles->GetLevelTable();
    // With 20 wins the episode is 2 and the remainder 0, so the comics of episode 2 are due unless
    // their flag is set. With 23 the remainder is 3 and none are due; with 50 the episode is 5,
    // past the last one with comics. The range is tested before the flag is read, which keeps the
    // index within 1 to 4.
    const int won = profiles->CountWonLevels();
    const int episode = won / kMainMenuLevelsPerEpisode;
    if (won != 0 && won % kMainMenuLevelsPerEpisode == 0 && episode >= 1 && episode <= kEpisodesWithComics &&
        !table.episodeComicsShown[episode]) {
        // Set and saved before the comics open, so the next start with the same number of wins
        // goes on to the later branches.
        table.episodeComicsShown[episode] = 1;
        profiles->SaveProfile();
        dialogs->OpenComics("after_episode_comics_" + std::to_string(episode));
    } else if (table.openingComicsShown) {
        dialogs->OpenMap(false);
    } else {
        dialogs->OpenComics("comics_01");
    }
}

void MainMenuDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    if (!dialogs)
        return;
    const std::string& id = button->name;
    if (id == "idStartGame")
        StartGame();
    else if (id == "idChangePlayer")
        dialogs->OpenProfiles();
    else if (id == "idOptions")
        dialogs->OpenOptions();
    else if (id == "idSwitchMode")
        dialogs->OpenChangeMode(this, "change_mode");
    else if (id == "idExit")
        dialogs->OpenExit();
}

void MainMenuDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && parameter == "escape")
        if (ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer())
            dialogs->OpenExit();
}

void MainMenuDlg::OnSignal(std::string, std::string signalName) {
    if (signalName == "show_highscores" && showHighscores)
        if (ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer())
            dialogs->OpenHighscores();
}

void MainMenuDlg::OnDialogResult(NDialog*, std::string tag, std::string result) {
    if (tag != "change_mode" || result != "mode_yes")
        return;
    ProfileManager* profiles = application->GetProfileManager();
    if (!profiles)
        return;
    profiles->SetMode(profiles->IsNormalMode() ? 0 : 1);
    profiles->SaveProfile();
}

} // namespace Pine
