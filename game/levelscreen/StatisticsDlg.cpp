/*
 * Plays the end-of-level tally and then picks the next screen. The constructor finds the value
 * texts and starts the tally; Update advances it, and its signals come back through OnSignal,
 * which either sets off a burst in the field or writes a number from the profile. A mouse press
 * cuts the tally short and writes all the values at once. Continue closes the dialog and opens the
 * valleys, a comic or the map. OnDeactivate drops the controls together with the raw pointers to
 * them.
 */
#include "game/levelscreen/StatisticsDlg.h"

#include "framework/controls/ButtonWidget.h"
#include "framework/controls/NText.h"
#include "framework/effects/XmlEffect.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/Utils.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/board/NPlayer.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"
#include "game/levelscreen/NStatisticsField.h"

namespace Pine {

namespace {

constexpr int kStatisticsStepMs = 10;

// The tally: each value's burst, then its number, each after the delay before it.
struct TallyStep {
    const char* signal;
    int delayMs;
};
// A plain name sets off a burst, the same name with _c writes the number. The delays add up to
// 1151 ms for the whole tally.
constexpr TallyStep kTally[] = {
    {"resources", 1}, {"resources_c", 150}, {"buildings", 100}, {"buildings_c", 150}, {"time", 100},
    {"time_c", 150},  {"score", 100},       {"score_c", 150},   {"total", 100},       {"total_c", 150},
};

// Where each burst goes off: at its value, as the dialogs file lays the values out.
struct Burst {
    const char* signal;
    float x;
    float y;
};
constexpr Burst kBursts[] = {
    {"resources", 700, 228}, {"buildings", 700, 265}, {"time", 690, 302},
    {"score", 690, 396},     {"total", 690, 434},
};

} // namespace

StatisticsDlg::StatisticsDlg(IGameApp* app, int levelNumber)
    : NDialog(app, "StatisticsMenu", nullptr), level(levelNumber) {
    LoadLayout();
    // Without a layout there is nothing to look up, so the tally is not started either.
    if (!GetXmlControl())
        return; // reported as fatal
    NPlayer::GetInstance()->PlaySound("SND_STATISTICS", false, 0);
    // The control list holds the field through its ControlPtr; this raw pointer is only for
    // calling Explode and is reset in OnDeactivate.
    field = new NStatisticsField(this, "idStatField");
    AddControl(ControlPtr(field), "idStatField");
    resourcesValue = FindRequiredControl<NText>("idResValue", "text");
    buildingsValue = FindRequiredControl<NText>("idBuildingsValue", "text");
    timeValue = FindRequiredControl<NText>("idTimeBonusValue", "text");
    levelScoreValue = FindRequiredControl<NText>("idLevelScoreValue", "text");
    totalValue = FindRequiredControl<NText>("idTotalValue", "text");

    tally.Init("final", 0, 0);
    for (const TallyStep& step : kTally)
        tally.AddSignal(step.signal, step.delayMs);
    // Set before Start, so the first signal, due after 1 ms, has a receiver.
    tally.listener = this;
    tally.Start();

    ProfileManager* profiles = application->GetProfileManager();
    // Without a profile manager the game counts as normal mode, so the help text stays.
    const bool normalMode = !profiles || profiles->IsNormalMode();
    if (!normalMode) {
        if (NText* help = FindRequiredControl<NText>("idHelpText", "text"))
            help->SetText(L"");
    }
    // The stamp is made only for an expert win in normal mode; elsewhere the code checks the
    // pointer before use.
    if (normalMode && WonAsExpert()) {
        stamp = std::make_unique<XmlEffect>();
        stamp->Load("stamp_effect");
        stamp->listener = this;
        stamp->Start();
    }
}

StatisticsDlg::~StatisticsDlg() = default;

bool StatisticsDlg::WonAsExpert() const {
    // The level recorded the state it was won in: before the evening is the expert state.
    ProfileManager* profiles = application->GetProfileManager();
    return profiles && profiles->GetLastResult().state == LevelProgress::kWonExpert;
}

void StatisticsDlg::Update() {
    NDialog::Update();
    // Stamp and tally both move on by 10 ms per update, so their pace follows the update rate and
    // not the clock.
    if (stamp)
        stamp->Update(kStatisticsStepMs);
    tally.Update(kStatisticsStepMs);
}

void StatisticsDlg::Draw(Graphics* g) {
    NDialog::Draw(g);
    // Drawn after the dialog, so the stamp lies over it.
    if (stamp)
        stamp->Draw(*g, 0.0f, 0.0f);
}

void StatisticsDlg::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    // No dragging here: the bursts go off at fixed screen points beside the values.
    Widget::MouseDown(mouseX, mouseY, button, clickCount);
    // The tally is stopped and its signals cleared before the values are written, so no late burst
    // or number follows. Bursts not yet set off are skipped.
    tally.Stop();
    tally.ClearSignals();
    ShowAllValues();
}

void StatisticsDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && (parameter == "escape" || parameter == "enter"))
        Continue();
}

void StatisticsDlg::ButtonDepress(ButtonWidget* button) {
    NDialog::ButtonDepress(button);
    if (button->name == "idContinueBtn")
        Continue();
}

void StatisticsDlg::OnDeactivate() {
    // A null field means the controls are already gone or were never made, so a repeated call does
    // nothing.
    if (!field)
        return;
    WidgetManager* widgets = application->GetWidgetManager();
    for (const ControlPtr& control : controls) {
        Widget* widget = NControl::AsWidget(control.get());
        // Widgets leave the manager while the list still holds them; clearing the list first could
        // destroy one that is still in the tree.
        if (widgets && widget && widget->parent)
            widgets->RemoveWidget(widget);
    }
    // These point at controls released just below. Set to null, they make later signals pass
    // without effect, since OnSignal and ShowValue check them.
    field = nullptr;
    resourcesValue = buildingsValue = timeValue = levelScoreValue = totalValue = nullptr;
    controlsById.clear();
    controls.clear();
}

void StatisticsDlg::OnSignal(std::string generatorName, std::string signalName) {
    (void)generatorName;
    // Burst names are tried first: "resources" bursts at (700, 228), while "resources_c" matches
    // none and goes on to ShowValue.
    for (const Burst& burst : kBursts) {
        if (signalName == burst.signal) {
            if (field)
                field->Explode(burst.x, burst.y);
            return;
        }
    }
    ShowValue(signalName);
}

void StatisticsDlg::ShowValue(const std::string& signalName) {
    ProfileManager* profiles = application->GetProfileManager();
    if (!profiles)
        return;
    const LevelProgress& result = profiles->GetLastResult();
    NText* text = nullptr;
    std::wstring value;
    if (signalName == "resources_c") {
        text = resourcesValue;
        value = FormatWideString(L"%d", result.resources);
    } else if (signalName == "buildings_c") {
        text = buildingsValue;
        value = FormatWideString(L"%d", result.builtSites);
    } else if (signalName == "time_c") {
        text = timeValue;
        // 125999 ms gives 2 minutes and 125 - 120 = 5 seconds, shown as 02:05. The rest of the
        // second is dropped, and an hour shows as 60:00.
        const int minutes = result.elapsedMs / 60000;
        value = FormatWideString(L"%02d:%02d", minutes, result.elapsedMs / 1000 - minutes * 60);
    } else if (signalName == "score_c") {
        text = levelScoreValue;
        value = FormatWideString(L"%d", result.score);
    } else if (signalName == "total_c") {
        text = totalValue;
        // The total comes from the profile as a whole, the other four values from the last result.
        value = FormatWideString(L"%d", profiles->GetTotalScore());
    } else {
        // An unknown signal changes no text.
        return;
    }
    if (text)
        text->SetText(value);
}

void StatisticsDlg::ShowAllValues() {
    for (const char* signal : {"resources_c", "buildings_c", "time_c", "score_c", "total_c"})
        ShowValue(signal);
}

void StatisticsDlg::OnCommandComplete(std::string effectName, std::string completion, std::string actionId) {
    (void)completion;
    (void)actionId;
    // The effect reports under the name it was loaded with; the sound belongs to the end of the
    // stamp, not its start.
    if (effectName == "stamp_effect")
        NPlayer::GetInstance()->PlaySound("SND_STAMP", false, 0);
}

void StatisticsDlg::Continue() {
    // Key and button can both arrive; only the first may choose a next screen.
    if (closed)
        return;
    CloseOnly();
    if (SoundManager* sounds = application->GetSoundManager())
        sounds->StopAllSamples();
    ProfileManager* profiles = application->GetProfileManager();
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    if (!profiles || !dialogs)
        return;

    LevelTable& table = profiles->GetLevelTable();
    const int won = profiles->CountWonLevels();
    // True when the count of won levels differs from the one kept in the table, so replaying a
    // level already counted opens neither a milestone nor a comic.
    const bool wonMore = won != table.wonLevelsCount;
    const bool expert = WonAsExpert();
    const bool milestone = wonMore && !profiles->GetAchievements(won).empty();
    // Tested before the comic: if level 10 also brings a milestone, the valleys open and the
    // episode's flag is not set here.
    if ((expert && profiles->HasNewBestResults()) || milestone) {
        dialogs->OpenValleys(1, expert);
        return;
    }
    // Every tenth level ends an episode: a new win on level 20 gives episode 2, sets flag 2 and
    // opens after_episode_comics_2.
    if (level != 0 && level % 10 == 0 && wonMore) {
        // The flag of the episode whose comic is shown, so the menu's start does not show it again.
        const int episode = level / 10;
        // Episodes index the flags from 1, so the range is checked before the write; the comic is
        // asked for either way.
        if (episode >= 1 && episode <= LevelTable::kEpisodes) {
            table.episodeComicsShown[episode] = 1;
            profiles->SaveProfile();
        }
        dialogs->OpenComics(FormatString("after_episode_comics_%d", episode));
        return;
    }
    dialogs->OpenMap(true);
}

} // namespace Pine
