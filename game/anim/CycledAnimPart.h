#pragma once

#include "game/anim/AnimOncePart.h"

namespace Pine {

// A pass that repeats until its owner moves on.
class CycledAnimPart : public AnimOncePart {
  public:
    using AnimOncePart::AnimOncePart;

    bool IsFinished() override;
};

} // namespace Pine
