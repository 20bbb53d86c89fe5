#pragma once

#include "game/board/BaseManager.h"

namespace Pine {

// Stand-in for the breakdowns manager until it is built: it keeps the board it is set up with and the level
// number.
class BrokeManager : public BaseManager {
  public:
    // Set up by the level's number instead of Init.
    virtual void LoadLevel(LevelBoard* levelBoard, int level) {
        board = levelBoard;
        levelNumber = level;
    }

    int levelNumber = 0;
};

} // namespace Pine
