#pragma once

#include "framework/effects/BaseEffect.h"

namespace Pine {

// The cross that pops up where the player clicked something that cannot be done: after a
// 100 ms pause it fades out in 800 ms while it shrinks to nothing in 1000 ms.
class CrossEffect : public BaseEffect {
  public:
    CrossEffect();
    ~CrossEffect() override;

    void onComplete(tween::TweenerParam& param) override;
    // Drawn at the cross point, whatever point the owner passes.
    void Draw(Graphics& g, float drawX, float drawY) override;
    void Show() override;

    // Board pixels.
    int crossX = 0;
    int crossY = 0;

  private:
    tween::TweenerParam pause;
    tween::TweenerParam fade;
    tween::TweenerParam shrink;
};

} // namespace Pine
