/*
 * Loads a level in one go when the screen is activated, then holds the player until a timer has
 * run out. Update feeds the timer in fixed steps and moves the bar; when the wait is over the
 * timer calls OnGenerate, which sets ready. Mouse presses and the two accepted keys all end in
 * StartWhenReady, which hands the level to the dialog manager. The destructor gives back only the
 * screen's own resource group, not the groups loaded for the level.
 */
#include "game/map/LoadLevelDlg.h"

#include "engine/system/KMiscTools.h"
#include "framework/controls/NProgressBar.h"
#include "framework/controls/NText.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/level/LevelData.h"
#include "game/profiles/ProfileManager.h"
#include "game/screens/DialogManager.h"

namespace Pine {

namespace {

constexpr int kLoadLevelStepMs = 10;
constexpr int kBonusLevel = 41;
constexpr const wchar_t* kScreenGroup = L"LEVEL_LOAD_MENU";

// A group the level cannot do without: a failure ends the program with the manager's message, as
// at start-up.
void LoadRequiredGroup(ResourceManager* resources, const std::wstring& group) {
    if (resources && !resources->LoadGroup(group))
        resources->ShowResourceError(true);
}

} // namespace

LoadLevelDlg::LoadLevelDlg(IGameApp* app, int levelNumber)
    : NDialog(app, "LoadLevelMenu", nullptr), level(levelNumber) {
    mouseVisible = true;
    // The timer starts here but advances only by the steps Update gives it, so the time spent
    // loading does not shorten the wait: 3500 ms at 10 ms a step takes 350 steps.
    waitTimer.Init(0, 0, kWaitMs, kWaitMs);
    waitTimer.listener = this;
    waitTimer.Start();
}

LoadLevelDlg::~LoadLevelDlg() {
    // The flag keeps a screen that was never activated from unloading a group it did not ask for.
    if (groupLoaded) {
        if (ResourceManager* resources = application->GetResourceManager())
            resources->UnloadGroup(kScreenGroup);
    }
}

void LoadLevelDlg::OnActivate() {
    ResourceManager* resources = application->GetResourceManager();
    LoadRequiredGroup(resources, kScreenGroup);
    groupLoaded = resources != nullptr;
    LoadLayout();
    if (!GetXmlControl())
        return; // reported as fatal
    mouseVisible = true;
    if (ProfileManager* profiles = application->GetProfileManager())
        profiles->LoadProfile();
    levelText = FindRequiredControl<NText>("idLevel", "text");
    pretextText = FindRequiredControl<NText>("idPretext", "text");
    tasksText = FindRequiredControl<NText>("idTasks", "text");
    progressBar = FindRequiredControl<NProgressBar>("idProgressBar", "progress bar");

    // A level file that fails has been reported by the level record itself.
    ptr::CountedPointer<LevelData> levelData = application->GetLevelData();
    // The number is padded to two digits, so level 7 is loaded as "07". This has to come before
    // the section names, the settings and the tasks text are read from levelData.
    levelData->LoadLevel(level, FormatString("%02d", level));
    KMiscTools::logMessage("Loading level resources");
    LoadRequiredGroup(resources, WidenString(levelData->GetResSection()));
    LoadRequiredGroup(resources, WidenString(levelData->GetEpisodeSection()));
    KMiscTools::logMessage("Loading complete");

    if (levelText) {
        // Taking 1 off first keeps the tenth level in its own episode: level 20 gives episode 2,
        // level 10, where 20 / 10 + 1 would give episode 3.
        if (level == kBonusLevel)
            levelText->SetText(GetResString("LOADING_LEVEL_NUMBER_BONUS"));
        else
            levelText->SetText(FormatTableText(GetResString("LOADING_LEVEL_NUMBER"),
                                               {(level - 1) / 10 + 1, (level - 1) % 10 + 1}));
    }
    // The setting holds the id of a text, not the text itself. If it is absent or empty, the
    // control is left as it is.
    ptr::CountedPointer<XmlAttribute> pretext = levelData->GetSetting("pretext");
    if (pretextText && pretext && !pretext->AsString().empty())
        pretextText->SetText(GetResString(pretext->AsString()));
    if (tasksText)
        tasksText->SetText(levelData->GetTasksText());
}

void LoadLevelDlg::Update() {
    if (!visible)
        return;
    NDialog::Update();
    // Checked after the base update, so a popup opened during that update already stops the timer
    // in the same step.
    ptr::CountedPointer<DialogManager> dialogs = application->GetDialogManagerPointer();
    // The popup of the "minigame" signal holds the bar where it is.
    if (!visible || (dialogs && dialogs->blockingPopupFlag))
        return;
    waitTimer.Update(kLoadLevelStepMs);
    // Both values are converted before dividing, since whole numbers would give 0 until the end;
    // 1750 of 3500 gives 0.5.
    if (waitTimer.IsRunning() && progressBar)
        progressBar->SetProgress(float(waitTimer.GetElapsed()) / float(waitTimer.GetPeriod()));
}

void LoadLevelDlg::OnGenerate() {
    ready = true;
    if (progressBar)
        progressBar->GetLabel()->SetText(GetResString("CLICK_TO_CONTINUE_2"));
}

void LoadLevelDlg::StartWhenReady() {
    // Input before the wait is over is dropped, not remembered. The started flag keeps a second
    // click or key from starting the level again.
    if (!ready || started)
        return;
    started = true;
    application->GetDialogManagerPointer()->StartLevel(level);
}

void LoadLevelDlg::MouseDown(int mouseX, int mouseY, int button, int clickCount) {
    Widget::MouseDown(mouseX, mouseY, button, clickCount);
    StartWhenReady();
}

void LoadLevelDlg::OnCommand(NControl*, const std::string& command, const std::string& parameter) {
    if (command == "keycode" && (parameter == "escape" || parameter == "enter"))
        StartWhenReady();
}

void LoadLevelDlg::OnSignal(std::string generatorName, std::string signalName) {
    (void)generatorName;
    if (signalName != "minigame")
        return;
    ProfileManager* profiles = application->GetProfileManager();
    if (profiles) {
        // The mark is set and saved before the popup opens, so it is kept even if the game is
        // closed while the popup is showing.
        profiles->GetLevelTable().episodeComicsShown[0] = 1;
        profiles->SaveProfile();
    }
    application->GetDialogManagerPointer()->OpenBlastBefore();
}

} // namespace Pine
