/*
 * Drives every change of screen and the stack of what is shown. A full-screen Open or StartLevel
 * records what comes next and starts the fade to black; when that tween ends, OnTweenFinished
 * closes the old screen, has SwitchToNextDialog install the new one and lets the fade back run.
 * Popups skip the fade: MayOpen, then ShowPopup, then ShowDialog, which pushes an entry that
 * BackToPrevDialog later pops. The flag fadingIn guards the pending fields, so a second request
 * cannot overwrite them before the first is carried out.
 */
#include "game/screens/DialogManager.h"

#include "engine/system/KMiscTools.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/FatalError.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"
#include "game/levelscreen/Game.h"
#include "game/board/NPlayer.h"
#include "game/profiles/ProfileManager.h"
#include "game/levelscreen/BlastBeforeDlg.h"
#include "game/menus/ChangeModeDlg.h"
#include "game/menus/ComicsDlg.h"
#include "game/players/EnterNameDlg.h"
#include "game/screens/ExitDlg.h"
#include "game/levelscreen/GameMenuDlg.h"
#include "game/players/HighscoresDlg.h"
#include "game/levelscreen/ItemInfoDlg.h"
#include "game/map/LoadLevelDlg.h"
#include "game/menus/MainMenuDlg.h"
#include "game/map/MapDlg.h"
#include "game/screens/MsgDlg.h"
#include "game/menus/OptionsDlg.h"
#include "game/players/ProfilesDlg.h"
#include "game/levelscreen/StatisticsDlg.h"
#include "game/levelscreen/TimeOutDlg.h"
#include "game/levelscreen/TutorialDlg.h"
#include "game/map/ValleyTutorialDlg.h"
#include "game/map/ValleysDlg.h"
#include "game/screens/YesNoDlg.h"

#include <memory>

namespace Pine {

namespace {

// Length of each half of a change: 250 ms to black and 250 ms back, about half a second in all.
constexpr float kFadeMs = 250.0f;

// Returns void, so an Open can log its refusal and leave in a single return statement.
void IgnoredOpen(const char* operation, const char* reason) {
    KMiscTools::logMessage("Pine::DialogManager::%s : WARNING : %s", operation, reason);
}

} // namespace

DialogManager::DialogManager(IGameApp* app)
    : application(app), fadeOutTween(kFadeMs, tween::LINEAR, tween::EASE_OUT, 0.0f),
      fadeInTween(kFadeMs, tween::LINEAR, tween::EASE_OUT, 0.0f) {
    fadeInTween.name = "fade_in";
    fadeOutTween.name = "fade_out";
    if (WidgetManager* widgets = application->GetWidgetManager()) {
        widgets->fadeLevel = 0.0f;
        widgets->tweener.addListener(this);
        // The level is the opacity of the black cover, so "fade_in" brings the blackness in
        // (towards 255) and "fade_out" takes it away (towards 0).
        fadeInTween.addProperty(&widgets->fadeLevel, 255.0f);
        fadeOutTween.addProperty(&widgets->fadeLevel, 0.0f);
    }
}

DialogManager::~DialogManager() {
    // The tweener belongs to the widget manager and may outlive this object, so it must not keep a
    // listener that is gone.
    if (WidgetManager* widgets = application->GetWidgetManager())
        widgets->tweener.removeListener(this);
    // A screen made by an Open but never installed belongs to nobody else.
    delete pendingDialog;
}

// --- full screens ------------------------------------------------------------------------------

void DialogManager::OpenMainMenu(bool showHighscores) {
    if (fadingIn)
        return IgnoredOpen("OpenMainMenu", "a screen change is under way");
    BeginTransition(DIALOG_MAIN_MENU, new MainMenuDlg(application, showHighscores), "Open MainMenu");
}

void DialogManager::OpenMap(bool fromGame) {
    if (fadingIn)
        return IgnoredOpen("OpenMap", "a screen change is under way");
    // The map case in OnTweenFinished leaves the music alone, so what played during the level is
    // stopped here, at the start of the fade.
    if (fromGame)
        NPlayer::GetInstance()->StopMusic();
    BeginTransition(DIALOG_MAP, new MapDlg(application), fromGame ? "Open Map(from_game)" : "Open Map");
}

void DialogManager::OpenValleys(int source, bool flag) {
    if (fadingIn)
        return IgnoredOpen("OpenValleys", "a screen change is under way");
    // Kept until the fade is over, when OnTweenFinished uses the source to decide whether the
    // music starts afresh.
    valleySource = source;
    valleyFlag = flag;
    BeginTransition(DIALOG_VALLEYS, new ValleysDlg(application, source, flag), "Open Valleys");
}

void DialogManager::OpenLoadLevel(int level) {
    if (fadingIn)
        return IgnoredOpen("OpenLoadLevel", "a screen change is under way");
    levelToStart = level;
    // No log line is passed, because the message below carries the level number.
    BeginTransition(DIALOG_LOAD_LEVEL, new LoadLevelDlg(application, level), nullptr);
    KMiscTools::logMessage("Open loading level dialog (level=%d)", level);
}

void DialogManager::OpenComics(const std::string& comicsName) {
    if (fadingIn)
        return IgnoredOpen("OpenComics", "a screen change is under way");
    BeginTransition(DIALOG_COMICS, new ComicsDlg(application, comicsName), "Open Comics dialog");
}

void DialogManager::BeginTransition(int type, NDialog* dialog, const char* logLine) {
    // Overwriting the pointer loses no screen: callers have checked fadingIn, and the end of the
    // previous fade has already handed its pending screen to SwitchToNextDialog.
    pendingDialog = dialog;
    pendingType = type;
    transitionKind = type;
    StartFade();
    if (logLine)
        KMiscTools::logMessage("%s", logLine);
}

void DialogManager::StartLevel(int level) {
    if (fadingIn)
        return IgnoredOpen("StartLevel", "a screen change is under way");
    levelToStart = level;
    pendingType = DIALOG_LEVEL;
    transitionKind = DIALOG_LEVEL;
    // A level has no dialog object; SwitchToNextDialog tests for DIALOG_LEVEL before it insists on
    // a pending dialog.
    pendingDialog = nullptr;
    StartFade();
}

void DialogManager::ReplayLevel() {
    if (fadingIn)
        return IgnoredOpen("ReplayLevel", "a screen change is under way");
    // Neither pendingType nor levelToStart is set here: both still hold what StartLevel stored,
    // and that is how SwitchToNextDialog knows to start the same level again.
    transitionKind = DIALOG_LEVEL;
    replayFlag = 2;
    // The menu that asked for the replay has resumed the level; it stays still behind the fade.
    PauseLevel(true);
    StartFade();
}

void DialogManager::StartFade() {
    fadingIn = true;
    WidgetManager* widgets = application->GetWidgetManager();
    if (!widgets)
        return;
    widgets->fadeLevel = 0.0f;
    // A fade back may still be running, since fadingIn covers only the way to black. Left in
    // place, it would pull fadeLevel towards 0 while the new tween pushes it towards 255.
    widgets->tweener.removeAllTweens();
    widgets->tweener.addTween(fadeInTween);
}

// Called for each tween that ends on the shared tweener, so the parameter is compared with both
// fades and other tweens are ignored. The end of the fade back only settles the level at 0; the
// end of the fade to black does the real exchange, while nothing can be seen.
void DialogManager::OnTweenFinished(const tween::TweenerParam& param) {
    WidgetManager* widgets = application->GetWidgetManager();
    if (!widgets)
        return;
    if (param == fadeOutTween) {
        widgets->fadeLevel = 0.0f;
        return;
    }
    if (param != fadeInTween)
        return;

    // Cleared first, so that Open calls made by the new screen or level during the steps below are
    // accepted.
    fadingIn = false;
    widgets->fadeLevel = 255.0f;
    if (currentScreen) {
        NDialog* screen = currentScreen;
        // Forgotten before the callbacks run, so GetCurrentScreen no longer returns a screen that
        // is being closed.
        currentScreen = nullptr;
        screen->SetVisible(false);
        screen->OnDeactivate();
        widgets->CloseDialog(screen);
    }
    if (replayFlag == 0 && transitionKind == DIALOG_MAP)
        lastShownDialog = nullptr;
    // A dialog closed meanwhile is already out of the tree (and soon deleted): leave it alone.
    if (lastShownDialog && lastShownType != DIALOG_POPUP && lastShownType != DIALOG_PROMPT &&
        IsOpen(lastShownDialog))
        lastShownDialog->SetVisible(false);
    // Added before the switch, so the picture clears again even when SwitchToNextDialog returns
    // early.
    widgets->tweener.addTween(fadeOutTween);
    if (replayFlag == 2) {
        // Only ReplayLevel sets the flag to 2, along with DIALOG_LEVEL as the kind, so the
        // argument is false here, whereas ShowDialog passes true when a level is left for a menu
        // or the map. The old game has to end before SwitchToNextDialog starts the next one.
        application->EndGame(transitionKind != DIALOG_LEVEL);
        NPlayer::GetInstance()->StopMusic();
        replayFlag = 0;
    }
    // The range covers the types 1 to 7, the full screens; popups (8) and prompts (9) never come
    // through a fade.
    if (pendingType >= DIALOG_MAIN_MENU && pendingType <= DIALOG_COMICS)
        SwitchToNextDialog();

    // Copied and cleared before the follow-up work, which needs the switch done: the main menu's
    // greeting is written into the currentScreen just installed.
    const int kind = transitionKind;
    transitionKind = 0;
    NPlayer* player = NPlayer::GetInstance();
    switch (kind) {
    case DIALOG_MAIN_MENU:
        if (!player->IsMusicPlaying())
            player->PlayMenuMusic();
        LoadProfile();
        UpdateGreeting(currentScreen);
        break;
    case DIALOG_LEVEL:
        lastShownDialog = nullptr;
        // These two are looked up by name because lastShownDialog no longer leads to them once
        // ShowDialog has set up the level.
        for (const char* screenName : {"MainMenu", "MapMenu"}) {
            if (Dialog* screen = widgets->GetNamedDialog(screenName))
                screen->SetVisible(false);
        }
        LoadProfile();
        break;
    case DIALOG_MAP:
        LoadProfile();
        break;
    case DIALOG_VALLEYS:
        // Source 1 stops the music, so the test below finds silence and starts the menu music
        // anew; with other sources, music already playing carries on.
        if (valleySource == 1)
            player->StopMusic();
        if (!player->IsMusicPlaying())
            player->PlayMenuMusic();
        break;
    default:
        break;
    }
}

void DialogManager::SwitchToNextDialog() {
    WidgetManager* widgets = application->GetWidgetManager();
    if (application->IsCustomCursorsEnabled())
        SetBusyCursor(false);
    if (pendingType == DIALOG_LEVEL) {
        NPlayer* player = NPlayer::GetInstance();
        // Everything audible is silenced before StartGame, so sounds that the new level starts are
        // not cut off.
        player->StopMusic();
        player->StopAmbient();
        if (SoundManager* sounds = application->GetSoundManager()) {
            sounds->ClearLoopingSamples();
            sounds->StopAllSamples();
        }
        // The stack is reduced to the level's own entry before the game starts, so a popup opened
        // from then on lies above it and can return to it.
        ShowDialog(DIALOG_LEVEL, nullptr);
        application->StartGame(levelToStart);
        return;
    }
    if (!pendingDialog) {
        ShowFatalErrorAndStop("Next dialog was not defined");
        return;
    }
    // Held here until the widget manager takes it, so a failure on the way leaks nothing.
    std::unique_ptr<NDialog> screen(pendingDialog);
    // From here the unique_ptr is the sole owner; a pointer left in the field would be deleted a
    // second time by the destructor.
    pendingDialog = nullptr;
    screen->OnActivate();
    if (!screen->GetXmlControl())
        return; // its description is missing, which has been reported as fatal
    // Runs before registration and focus, because for the main menu and the map it also ends a
    // running game.
    ShowDialog(pendingType, screen.get());
    screen->OnActivated();
    widgets->AddNamedDialog(screen.get());
    widgets->SetFocus(screen.get());
    currentScreen = screen.release();
}

// --- popups and prompts ------------------------------------------------------------------------

bool DialogManager::MayOpen(const char* descriptionName) const {
    if (fadingIn) {
        IgnoredOpen(descriptionName, "a screen change is under way");
        return false;
    }
    WidgetManager* widgets = application->GetWidgetManager();
    if (widgets && widgets->GetNamedDialog(descriptionName)) {
        IgnoredOpen(descriptionName, "the dialog is open already");
        return false;
    }
    // Without a widget manager nothing could hold the dialog, so the answer is no, without a log
    // line.
    return widgets != nullptr;
}

// Takes over the dialog: it is either deleted here or handed to the widget manager, so a caller
// must not touch it afterwards unless it knows that the layout was built.
void DialogManager::ShowPopup(int type, NDialog* dialog, const char* logLine) {
    if (!dialog->GetXmlControl()) {
        // Its description is missing; that has been reported as fatal.
        delete dialog;
        return;
    }
    WidgetManager* widgets = application->GetWidgetManager();
    ShowDialog(type, dialog);
    widgets->AddNamedDialog(dialog);
    widgets->SetFocus(dialog);
    KMiscTools::logMessage("%s", logLine);
}

void DialogManager::OpenGameMenu() {
    if (MayOpen("GameMenu"))
        ShowPopup(DIALOG_POPUP, new GameMenuDlg(application), "Open GameMenu");
}

void DialogManager::OpenOptions() {
    if (MayOpen("OptionsDlg"))
        ShowPopup(DIALOG_POPUP, new OptionsDlg(application), "Open Options");
}

void DialogManager::OpenExit() {
    if (MayOpen("ExitMenu"))
        ShowPopup(DIALOG_PROMPT, new ExitDlg(application), "Open Exit dialog");
}

void DialogManager::OpenValleyTutorial() {
    if (MayOpen("ValleyTutorialMenu"))
        ShowPopup(DIALOG_POPUP, new ValleyTutorialDlg(application), "Open Valley tutorial dialog");
}

void DialogManager::OpenBlastBefore() {
    if (MayOpen("BlastBeforeMenu"))
        ShowPopup(DIALOG_POPUP, new BlastBeforeDlg(application), "Open 'BlastBefore' dialog");
}

void DialogManager::OpenTutorial(const std::string& imageId, const std::string& textId) {
    if (MayOpen("TutorialMenu"))
        ShowPopup(DIALOG_POPUP, new TutorialDlg(application, nullptr, imageId, textId),
                  "Open Tutorial dialog");
}

void DialogManager::OpenYesNo(IDialogResult* listener, const std::string& tag, const std::string& textId) {
    if (MayOpen("YesNoMenu"))
        ShowPopup(DIALOG_PROMPT, new YesNoDlg(application, listener, tag, textId), "Open YesNo dialog");
}

void DialogManager::OpenChangeMode(IDialogResult* listener, const std::string& tag) {
    if (MayOpen("ChangeModeMenu"))
        ShowPopup(DIALOG_PROMPT, new ChangeModeDlg(application, listener, tag), "Open ChangeMode dialog");
}

void DialogManager::OpenTimeOut() {
    if (MayOpen("TimeOutMenu"))
        ShowPopup(DIALOG_PROMPT, new TimeOutDlg(application), "Open TimeOut dialog");
}

void DialogManager::OpenStatistics(int level) {
    if (!MayOpen("StatisticsMenu"))
        return;
    // Halts the level before the dialog is constructed; the pause in ShowDialog comes later and
    // depends on the level being on top of the stack.
    PauseLevel(true);
    ShowPopup(DIALOG_POPUP, new StatisticsDlg(application, level), "Open Statistics dialog");
}

void DialogManager::OpenHighscores() {
    if (MayOpen("HighscoresMenu"))
        ShowPopup(DIALOG_POPUP, new HighscoresDlg(application), "Open Highscores dialog");
}

void DialogManager::OpenProfiles() {
    if (MayOpen("ProfilesMenu"))
        ShowPopup(DIALOG_POPUP, new ProfilesDlg(application), "Open Profiles dialog");
}

void DialogManager::OpenItemInfo(const SharedItemRef<PineImage>& picture, const std::wstring& text) {
    if (MayOpen("ItemInfoMenu"))
        ShowPopup(DIALOG_POPUP, new ItemInfoDlg(application, picture, text), "Open ItemInfo dialog");
}

void DialogManager::OpenEnterName(IDialogResult* listener, const std::string& tag, const std::wstring& name) {
    if (!MayOpen("EnterNameMenu"))
        return;
    auto* dialog = new EnterNameDlg(application, listener, tag, name);
    // Read before ShowPopup, which deletes a dialog without a layout; asking afterwards would
    // touch freed memory.
    const bool built = static_cast<bool>(dialog->GetXmlControl());
    ShowPopup(DIALOG_PROMPT, dialog, "Open EnterName dialog");
    if (!built)
        return;
    // ShowPopup has focused the dialog itself; moving the focus to the edit field lets the player
    // type at once.
    if (Widget* edit = NControl::AsWidget(dialog->FindControl("idEdit").get()))
        application->GetWidgetManager()->SetFocus(edit);
}

void DialogManager::OpenMsg(const std::string& textId) {
    if (MayOpen("MessageMenu"))
        ShowPopup(DIALOG_PROMPT, new MsgDlg(application, textId), "Open Msg dialog");
}

// --- the stack ---------------------------------------------------------------------------------

void DialogManager::ResetStacks() {
    // Only pointers are dropped; the dialogs themselves belong to the widget manager.
    dialogStack.clear();
    typeStack.clear();
}

// Both vectors grow and shrink together, since BackToPrevDialog reads them with one index. A level
// is stored as a null dialog with its type.
void DialogManager::Push(NDialog* dialog, int type) {
    dialogStack.push_back(dialog);
    typeStack.push_back(type);
}

void DialogManager::PauseLevel(bool paused) {
    if (Game* game = application->GetGameScreen())
        game->SetPaused(paused);
}

void DialogManager::ShowDialog(int type, NDialog* dialog) {
    lastShownDialog = dialog;
    lastShownType = type;
    if (dialog)
        dialog->SetVisible(true);
    // Read before the stack changes, as it decides both whether a level gets paused and whether a
    // popup below is hidden.
    const int top = typeStack.empty() ? DIALOG_NONE : typeStack.back();
    // Leaves before the pause below, which is for things laid over a level and not for the level
    // itself.
    if (type == DIALOG_LEVEL) {
        ResetStacks();
        Push(nullptr, DIALOG_LEVEL);
        lastShownDialog = nullptr;
        currentScreen = nullptr;
        pendingDialog = nullptr;
        return;
    }
    if (top == DIALOG_LEVEL || top == DIALOG_LEVEL_LIKE)
        PauseLevel(true);
    switch (type) {
    case DIALOG_MAIN_MENU:
        if (application->GetGameScreen())
            application->EndGame(true);
        ResetStacks();
        Push(dialog, type);
        break;
    case DIALOG_POPUP:
    case DIALOG_PROMPT:
        // Only an entry of the same type is hidden. With level and popup on the stack (2, 8), a
        // second popup hides the first, while a prompt (9) leaves it visible behind itself.
        if (top == type && !dialogStack.empty() && dialogStack.back())
            dialogStack.back()->SetVisible(false);
        NPlayer::GetInstance()->PlaySound("SND_MENU_SCROLL", false, 0);
        if (dialog)
            dialog->SetVisible(true);
        Push(dialog, type);
        break;
    case DIALOG_MAP:
        lastShownDialog = nullptr;
        application->EndGame(true);
        ResetStacks();
        Push(dialog, type);
        break;
    case DIALOG_LEVEL_LIKE:
    case DIALOG_VALLEYS:
    case DIALOG_LOAD_LEVEL:
    case DIALOG_COMICS:
        // The valleys too: what lay below them (a closed statistics popup, the map) is gone.
        ResetStacks();
        Push(dialog, type);
        break;
    default:
        if (dialog)
            dialog->SetVisible(true);
        Push(dialog, type);
        break;
    }
}

// Uncovers the entry below the top one. It changes only the stack, visibility, pause and focus;
// closing the popped dialog is left to others.
void DialogManager::BackToPrevDialog() {
    KMiscTools::logMessage("::BackToPrevDialog()");
    if (typeStack.size() < 2) {
        ShowFatalErrorAndStop("There is NO previous dialog (2)");
        return;
    }
    // With a popup over a level the types are 2, 8: the size is 2, index 0 is the level, and the
    // popup's entry is popped.
    const size_t previousIndex = typeStack.size() - 2;
    const int previousType = typeStack[previousIndex];
    NDialog* previous = dialogStack[previousIndex];
    const int poppedType = typeStack.back();
    typeStack.pop_back();
    dialogStack.pop_back();
    if (previous && previousType != DIALOG_LEVEL)
        previous->SetVisible(true);
    switch (previousType) {
    case DIALOG_NONE:
        ShowFatalErrorAndStop("There is NO previous dialog");
        return;
    case DIALOG_LEVEL:
    case DIALOG_LEVEL_LIKE:
        if (Game* game = application->GetGameScreen()) {
            // The level resumes only when it is directly below what closed. With 2, 8, 9, closing
            // the prompt uncovers the popup and the level stays paused.
            game->SetPaused(false);
            if (WidgetManager* widgets = application->GetWidgetManager())
                widgets->SetFocus(game);
        }
        break;
    case DIALOG_POPUP:
    case DIALOG_PROMPT:
        if (poppedType == previousType && dialogStack.back())
            dialogStack.back()->SetVisible(true);
        break;
    default:
        break;
    }
    // Coming back to the main menu from a popup refreshes the greeting, just as arriving by a fade
    // does.
    if (previous && previous->name == "MainMenu")
        UpdateGreeting(previous);
}

// --- helpers -----------------------------------------------------------------------------------

bool DialogManager::IsOpen(Dialog* dialog) const {
    WidgetManager* widgets = application->GetWidgetManager();
    if (!widgets)
        return false;
    // Compares addresses without looking into the dialog, so it can be asked about one that may
    // already have been deleted.
    for (const auto& [dialogName, registered] : widgets->namedDialogs) {
        if (registered == dialog)
            return true;
    }
    return false;
}

void DialogManager::UpdateGreeting(NDialog* mainMenu) {
    // The cast gives null for a null pointer or another kind of screen, so callers may pass
    // currentScreen even when no screen was installed.
    if (auto* menu = dynamic_cast<MainMenuDlg*>(mainMenu))
        menu->UpdateGreeting();
}

void DialogManager::LoadProfile() {
    if (ProfileManager* profiles = application->GetProfileManager())
        profiles->LoadProfile();
}

Widget* DialogManager::GetMainMenu() const {
    WidgetManager* widgets = application->GetWidgetManager();
    return widgets ? widgets->GetNamedDialog("MainMenu") : nullptr;
}

} // namespace Pine
