#pragma once

#include "framework/app/PineAppBase.h"
#include "framework/util/CountedPointer.h"
#include "game/board/GameLookups.h"
#include "game/screens/IGameApp.h"

#include <atomic>
#include <string>

class LevelData;

namespace Pine {

class DialogManager;
class Game;
class LoadingScreen;
class LogoDlg;
class ProfileManager;
class XmlDialogManager;

// The game's application object: 1024 x 768 x 32, the logo and loading screens at start, the
// loading thread started by the loading screen, and the level screen.
class GameApp : public IGameApp {
  public:
    GameApp();
    ~GameApp() override;

    void InitHook() override;
    void ShutdownHook() override;
    void LoadingThreadCompleted() override;
    void LoadingThreadProc() override;
    void LostFocus() override;
    void UpdateTick() override;

    void StartLoadingScreen() override;
    void FinishLoadingScreen() override;
    void StartGame(int levelNumber) override;
    void EndGame(bool unloadResources) override;
    void PlayMusic(int streamId) override;

    PyroParticles::IPyroParticleLibrary* GetParticleLibrary() override { return particleLibrary; }
    PyroParticles::CGraphics_Pine* GetParticleDevice() override { return particleDevice; }

    ptr::CountedPointer<LevelData> GetLevelData() const override { return levelData; }
    ptr::CountedPointer<DialogManager> GetDialogManagerPointer() const override { return dialogManager; }
    ProfileManager* GetProfileManager() const override { return profileManager; }
    LoadingScreen* GetLoadingScreen() const override { return loadingScreen; }
    LogoDlg* GetLogoScreen() const override { return logoScreen; }
    Game* GetGameScreen() const override { return gameScreen; }
    bool IsInLevel() const override { return inLevel; }
    bool IsLoaded() const override { return loaded; }
    bool IsFirstStart() const override { return firstStart; }
    // Switched on by the hidden key sequence; nothing switches it off.
    bool IsCheatMode() const override { return cheatMode; }
    void SetCheatMode(bool on) override { cheatMode = on; }
    // The level's dialogs and the name prompt, answered by the dialog manager.
    IBoardDialogs* GetBoardDialogs() const override;
    void OpenEnterName(IDialogResult* listener, const std::string& tag, const std::wstring& name) override;
    bool GetEnteredName(NDialog* sender, std::wstring& name) const override;

  protected:
    void ReleaseParticles();

    LoadingScreen* loadingScreen = nullptr;
    LogoDlg* logoScreen = nullptr;
    ProfileManager* profileManager = nullptr;
    Game* gameScreen = nullptr;
    bool inLevel = false;
    ptr::CountedPointer<XmlDialogManager> xmlDialogManager;
    ptr::CountedPointer<DialogManager> dialogManager;
    ptr::CountedPointer<LevelData> levelData;
    bool loaded = false;
    bool cheatMode = false;
    bool firstStart = true;
    // A group failure found by the loader, shown on the main thread once loading has ended.
    std::atomic<bool> resourceErrorPending{false};
    PyroParticles::IPyroParticleLibrary* particleLibrary = nullptr;
    PyroParticles::CGraphics_Pine* particleDevice = nullptr;
    bool shutdownHookRan = false;
};

} // namespace Pine
