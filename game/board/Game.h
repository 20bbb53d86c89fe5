#pragma once

#include "framework/widgets/Widget.h"

namespace Pine {

class GameApp;

// Stand-in for the in-level screen until the level board is built: it remembers the level.
class Game : public Widget {
  public:
    explicit Game(GameApp* application) : application(application) {}

    virtual void StartLevel(int levelNumber) { level = levelNumber; }
    virtual void ExitLevel(bool unloadResources) {
        (void)unloadResources;
        level = -1;
    }
    virtual void OnLostFocus() {}
    int GetLevel() const { return level; }
    GameApp* GetApplication() const { return application; }

  private:
    GameApp* application;
    int level = -1;
};

} // namespace Pine
