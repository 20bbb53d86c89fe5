#pragma once

#include "framework/widgets/Widget.h"

namespace Pine {

class LevelBoard;

// Stand-in for the in-level panel until it is built: a widget over the top of the level screen
// that knows the board.
class MainWidget : public Widget {
  public:
    MainWidget() = default;

    virtual void SetBoard(LevelBoard* levelBoard) { board = levelBoard; }

    LevelBoard* board = nullptr;
};

} // namespace Pine
