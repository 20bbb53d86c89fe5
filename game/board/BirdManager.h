#pragma once

#include "game/board/BaseManager.h"

namespace Pine {

// Stand-in for the bird manager until it is built: it keeps the board it is set up with.
class BirdManager : public BaseManager {
  public:
};

} // namespace Pine
