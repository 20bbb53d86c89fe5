/*
 * Puts the valley field and its two buttons on screen and decides where the player goes next.
 * OnActivate loads the layout, finds the buttons and creates the field; OnActivated relies on that
 * and hides the button that does not suit source, while OnDeactivate takes the content down.
 * ButtonDepress stops the ambient sound for either button, then opens the map or, after a level
 * that ends an episode, a comic.
 */
#include "game/map/ValleysDlg.h"

#include "framework/controls/NButton.h"
#include "framework/events/EventsManager.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/hud/BlackWidget.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/board/NPlayer.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/map/NValleyField.h"

namespace Pine {

namespace {

constexpr int kValleysLevelsPerEpisode = 10;
constexpr int kLastEpisode = 4;

} // namespace

ValleysDlg::ValleysDlg(IGameApp* app, int fromSource, bool sculptureFlag)
    : NDialog(app, "ValleysMenu", nullptr), source(fromSource), flag(sculptureFlag) {}

ValleysDlg::~ValleysDlg() = default;

void ValleysDlg::OnActivate() {
    LoadLayout();
    if (!GetXmlControl())
        return; // reported as fatal
    backButton = FindRequiredControl<NButton>("idBack", "button");
    nextButton = FindRequiredControl<NButton>("idNext", "button");
    field = new NValleyField(this, source == 1, flag, "idValleyField");
    // ControlPtr takes the new field over; the member field is a plain pointer that nothing here
    // deletes.
    AddControlFirst(ControlPtr(field), "idValleyField");
    NPlayer* player = NPlayer::GetInstance();
    player->PlayAmbient("SND_FON");
    if (!player->menu)
        player->PlayMenuMusic();
}

void ValleysDlg::OnActivated() {
    if (source == 1) {
        if (backButton)
            backButton->SetVisible(false);
    } else if (nextButton) {
        nextButton->SetVisible(false);
    }
}

void ValleysDlg::OnDeactivate() {
    if (field)
        field->ClearLevel();
    // The field's managers listened to the event bus; none of them outlives the screen.
    EventsManager::GetInstance()->Clear();
    WidgetManager* widgets = application->GetWidgetManager();
    for (const ControlPtr& control : controls)
        if (Widget* widget = NControl::AsWidget(control.get()); widget && widgets)
            widgets->RemoveWidget(widget);
    controlsById.clear();
}

void ValleysDlg::SetVisible(bool isVisible) {
    IDialog::SetVisible(isVisible);
    dimVisible = isVisible;
    dimWidget->SetVisible(isVisible);
    for (const ControlPtr& control : controls) {
        Widget* widget = NControl::AsWidget(control.get());
        // These four widgets keep their own visibility, so the choice made for the buttons in
        // OnActivated and ShowNext survives hiding and showing the dialog.
        if (!widget || widget->name == "idNext" || widget->name == "idBack" || widget->name == "idUnderTop" ||
            widget->name == "idUnderBottom")
            continue;
        widget->SetVisible(isVisible);
    }
}

void ValleysDlg::ShowNext(bool show) {
    if (nextButton)
        nextButton->SetVisible(show);
}

void ValleysDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    if (button->name == "idBack") {
        NPlayer::GetInstance()->StopAmbient();
        dialogs->OpenMap(false);
    } else if (button->name == "idNext") {
        NPlayer::GetInstance()->StopAmbient();
        ProfileManager* profiles = application->GetProfileManager();
        // Without a profile manager level and won are 0, and the player goes to the map.
        const int level = profiles ? profiles->GetCurrentLevel() : 0;
        const int won = profiles ? profiles->CountWonLevels() : 0;
        // Level 20 with a changed won count gives episode 2 and "after_episode_comics_2"; level
        // 23, or an unchanged count, leads to the map.
        if (profiles && level > 0 && level % kValleysLevelsPerEpisode == 0 &&
            won != profiles->GetLevelTable().wonLevelsCount) {
            // The episode just finished is the level's own, which a gap in the won row cannot shift.
            const int episode = level / kValleysLevelsPerEpisode;
            // The range check guards the write into episodeComicsShown, which is indexed from 1 to
            // 4 here.
            if (episode >= 1 && episode <= kLastEpisode)
                profiles->GetLevelTable().episodeComicsShown[episode] = 1;
            // Saved before the comic opens, so the mark does not depend on the comic being watched
            // to its end.
            profiles->SaveProfile();
            dialogs->OpenComics(FormatString("after_episode_comics_%d", episode));
        } else {
            dialogs->OpenMap(false);
        }
    }
}

} // namespace Pine
