#pragma once

#include "framework/app/PineAppBase.h"
#include "framework/util/CountedPointer.h"
#include "game/board/IBoardHost.h"
#include "game/profiles/IProfilePrompts.h"

class LevelData;

namespace Pine {

class DialogManager;
class Game;
class LoadingScreen;
class LogoDlg;

// The game's application as the screens see it: the application base with the screen flow's
// operations and the game's objects. The game's application object implements it; the screens
// reach it through this class, so they need nothing of the application's own file.
class IGameApp : public PineAppBase, public IBoardHost, public IProfilePrompts {
  public:
    // Called by the logo screen when its logos are done.
    virtual void StartLoadingScreen() = 0;
    // Called by the loading screen when it has faded out.
    virtual void FinishLoadingScreen() = 0;
    virtual void StartGame(int levelNumber) = 0;
    virtual void EndGame(bool unloadResources) = 0;
    virtual void PlayMusic(int streamId) = 0;

    virtual ptr::CountedPointer<LevelData> GetLevelData() const = 0;
    virtual ptr::CountedPointer<DialogManager> GetDialogManagerPointer() const = 0;
    virtual LoadingScreen* GetLoadingScreen() const = 0;
    virtual LogoDlg* GetLogoScreen() const = 0;
    virtual Game* GetGameScreen() const = 0;
    virtual bool IsInLevel() const = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsFirstStart() const = 0;
    virtual void SetCheatMode(bool on) = 0;
};

} // namespace Pine

// The dialog manager of the running game; null without one.
ptr::CountedPointer<Pine::DialogManager> GetDialogManager();
