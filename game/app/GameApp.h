#pragma once

#include "framework/app/PineAppBase.h"
#include "framework/util/CountedPointer.h"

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
class GameApp : public PineAppBase {
  public:
    GameApp();
    ~GameApp() override;

    void InitHook() override;
    void ShutdownHook() override;
    void LoadingThreadCompleted() override;
    void LoadingThreadProc() override;
    void LostFocus() override;
    void UpdateTick() override;

    // Called by the logo screen when its logos are done.
    virtual void StartLoadingScreen();
    // Called by the loading screen when it has faded out.
    virtual void FinishLoadingScreen();
    virtual void StartGame(int levelNumber);
    virtual void EndGame(bool unloadResources);
    virtual void PlayMusic(int streamId);

    PyroParticles::IPyroParticleLibrary* GetParticleLibrary() override { return particleLibrary; }
    PyroParticles::CGraphics_Pine* GetParticleDevice() override { return particleDevice; }

    ptr::CountedPointer<LevelData> GetLevelData() const { return levelData; }
    ptr::CountedPointer<DialogManager> GetDialogManagerPointer() const { return dialogManager; }
    ProfileManager* GetProfileManager() const { return profileManager; }
    LoadingScreen* GetLoadingScreen() const { return loadingScreen; }
    LogoDlg* GetLogoScreen() const { return logoScreen; }
    Game* GetGameScreen() const { return gameScreen; }
    bool IsInLevel() const { return inLevel; }
    bool IsLoaded() const { return loaded; }
    bool IsFirstStart() const { return firstStart; }
    // Switched on by the hidden key sequence; nothing switches it off.
    bool IsCheatMode() const { return cheatMode; }
    void SetCheatMode(bool on) { cheatMode = on; }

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

// The game's lookups through the application.
Pine::PineImage* GetResImage(const std::string& id);
Pine::PineFont* GetResFont(const std::string& id);
std::wstring GetResString(const std::string& id);
ptr::CountedPointer<Pine::DialogManager> GetDialogManager();
void PlaySoundByName(const std::string& soundId);
void SetCustomCursor(bool enable);
void SetBusyCursor(bool busy);
