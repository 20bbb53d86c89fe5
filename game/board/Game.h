#pragma once

#include "framework/widgets/Widget.h"

namespace Pine {

class GameApp;

// Stand-in for the in-level screen until the level board is built: it remembers the level.
class Game : public Widget {
  public:
    explicit Game(GameApp* application) : application(application) {}

    virtual void StartLevel(int levelNumber) {
        level = levelNumber;
        paused = false;
    }
    virtual void ExitLevel(bool unloadResources) {
        (void)unloadResources;
        level = -1;
    }
    virtual void OnLostFocus() {}
    virtual void SetPaused(bool pause) { paused = pause; }
    bool IsPaused() const { return paused; }
    // Escape asks for the game menu, as the level board does.
    void KeyDown(int key) override;
    int GetLevel() const { return level; }
    GameApp* GetApplication() const { return application; }

  private:
    GameApp* application;
    int level = -1;
    bool paused = false;
};

} // namespace Pine
