#pragma once

#include "framework/graphics/SharedItem.h"
#include "game/board/IBoardDialogs.h"
#include "platform/tween/TweenerListener.h"
#include "platform/tween/TweenerParam.h"

#include <string>
#include <vector>

namespace Pine {

class Dialog;
class IGameApp;
class IDialogResult;
class NDialog;
class PineImage;
class Widget;

// What a dialog stack entry is; passed to ShowDialog.
enum enDialogType {
    DIALOG_NONE = 0,
    DIALOG_MAIN_MENU = 1,
    DIALOG_LEVEL = 2,
    DIALOG_LEVEL_LIKE = 3,
    DIALOG_MAP = 4,
    DIALOG_VALLEYS = 5,
    DIALOG_LOAD_LEVEL = 6,
    DIALOG_COMICS = 7,
    DIALOG_POPUP = 8,
    DIALOG_PROMPT = 9,
};

// Runs the screen flow: full screens are exchanged behind a fade to black and back, popups and
// prompts are shown at once over what is there, and a stack of what is shown lets a closing popup
// hand control back to what lies below it. Levels are started, restarted and ended through the
// application.
class DialogManager : public tween::TweenerListener, public IBoardDialogs {
  public:
    explicit DialogManager(IGameApp* application);
    ~DialogManager() override;
    DialogManager(const DialogManager&) = delete;
    DialogManager& operator=(const DialogManager&) = delete;

    // Full screens, behind a fade. Ignored while another fade to black is under way.
    virtual void OpenMainMenu(bool showHighscores = false);
    virtual void OpenMap(bool fromGame);
    virtual void OpenValleys(int source, bool flag);
    virtual void OpenLoadLevel(int level);
    virtual void OpenComics(const std::string& comicsName);

    // Popups and prompts, at once. A dialog that is already open, or a fade to black under way,
    // keeps them from opening again.
    void OpenGameMenu() override;
    virtual void OpenOptions();
    virtual void OpenExit();
    virtual void OpenValleyTutorial();
    virtual void OpenBlastBefore();
    void OpenTutorial(const std::string& imageId, const std::string& textId) override;
    virtual void OpenYesNo(IDialogResult* listener, const std::string& tag, const std::string& textId);
    virtual void OpenChangeMode(IDialogResult* listener, const std::string& tag);
    void OpenTimeOut() override;
    void OpenStatistics(int level) override;
    virtual void OpenHighscores();
    virtual void OpenProfiles();
    void OpenItemInfo(const SharedItemRef<PineImage>& picture, const std::wstring& text) override;
    virtual void OpenEnterName(IDialogResult* listener, const std::string& tag, const std::wstring& name);
    virtual void OpenMsg(const std::string& textId);

    virtual void ShowDialog(int type, NDialog* dialog);
    virtual void BackToPrevDialog();
    virtual void StartLevel(int level);
    virtual void ReplayLevel();
    virtual void OnTweenFinished(const tween::TweenerParam& param);

    void onComplete(tween::TweenerParam& param) override { OnTweenFinished(param); }

    // The main menu while it is the screen shown.
    Widget* GetMainMenu() const;

    const std::vector<NDialog*>& GetDialogStack() const { return dialogStack; }
    const std::vector<int>& GetTypeStack() const { return typeStack; }
    NDialog* GetCurrentScreen() const { return currentScreen; }
    NDialog* GetPendingDialog() const { return pendingDialog; }
    int GetTransitionKind() const { return transitionKind; }
    int GetLevelToStart() const { return levelToStart; }
    bool IsFading() const { return fadingIn; }

    bool valleyTutorialFlag = false;
    bool blockingPopupFlag = false;
    std::wstring renameSource;

  protected:
    void StartFade();
    // Installs the screen made by the last Open, at the end of the fade to black.
    void SwitchToNextDialog();
    // Full-screen change: keeps the new screen until the fade to black is over.
    void BeginTransition(int type, NDialog* dialog, const char* logLine);
    // Shows a popup or prompt made by an Open operation.
    void ShowPopup(int type, NDialog* dialog, const char* logLine);
    // Whether an Open of that dialog may go ahead now.
    bool MayOpen(const char* descriptionName) const;
    bool IsOpen(Dialog* dialog) const;
    void ResetStacks();
    void Push(NDialog* dialog, int type);
    void PauseLevel(bool paused);
    void UpdateGreeting(NDialog* mainMenu);
    void LoadProfile();

    IGameApp* application;
    std::vector<NDialog*> dialogStack;
    std::vector<int> typeStack;
    tween::TweenerParam fadeOutTween;
    tween::TweenerParam fadeInTween;
    int transitionKind = 0;
    int replayFlag = 0;
    NDialog* lastShownDialog = nullptr;
    int lastShownType = 0;
    int levelToStart = 0;
    int valleySource = 0;
    bool valleyFlag = false;
    int pendingType = 0;
    NDialog* pendingDialog = nullptr;
    NDialog* currentScreen = nullptr;
    // From the start of a fade to black until it has finished.
    bool fadingIn = false;
};

} // namespace Pine
