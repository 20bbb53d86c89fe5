#pragma once

#include "game/board/BaseManager.h"

namespace Pine {
class LevelItem;

// Stand-in for the interaction manager until it is built: it keeps the board it is set up with and refuses
// every order.
class InteractionManager : public BaseManager {
  public:
    // Clicks and moves on the board, in board pixels; nothing happens yet.
    virtual void OnClick(int x, int y) {
        (void)x;
        (void)y;
    }
    virtual void OnMouseMove(int x, int y) {
        (void)x;
        (void)y;
    }
    // No order is taken yet.
    virtual bool IsItemClickable(LevelItem* item) {
        (void)item;
        return false;
    }
};

} // namespace Pine
