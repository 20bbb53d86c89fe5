#pragma once

#include "game/board/BaseManager.h"

#include "framework/util/CountedPointer.h"

class LevelData;

namespace Pine {

// Stand-in for the tutorials manager until it is built: it keeps the board it is set up with and the level's
// record.
class TutorialsManager : public BaseManager {
  public:
    // Set up by the level record instead of Init.
    virtual void LoadLevel(LevelBoard* levelBoard, const ptr::CountedPointer<LevelData>& record) {
        board = levelBoard;
        levelData = record;
    }

    ptr::CountedPointer<LevelData> levelData;
};

} // namespace Pine
