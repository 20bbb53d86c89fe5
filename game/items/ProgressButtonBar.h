#pragma once

#include "framework/graphics/Transform.h"
#include "platform/tween/Tweener.h"

namespace Pine {

class Graphics;
class PineImage;

// The order button that buildings and teleports draw over themselves; while they are worked
// on it turns into a progress bar. The normal button pulses between full and 80 % size.
class ProgressButtonBar : public tween::TweenerListener {
  public:
    enum Mode { MODE_HIDDEN = 0, MODE_BUTTON = 1, MODE_PROGRESS = 2 };
    static constexpr float kShrunk = 0.8f;
    static constexpr float kGrown = 1.0f;

    ProgressButtonBar();
    ~ProgressButtonBar() override;
    ProgressButtonBar(const ProgressButtonBar&) = delete;
    ProgressButtonBar& operator=(const ProgressButtonBar&) = delete;

    void onComplete(tween::TweenerParam& param) override;

    // Starts the pulse from full size.
    void StartPulse();
    // Advanced by the owner.
    void Update(int elapsedMs);
    // Centred on the point.
    void Draw(Graphics* g, int centerX, int centerY);

    PineImage* buttonImage = nullptr;
    int buttonRow = 0;
    // The button's column: 0 normal (the only state that pulses), others as the art has them.
    int buttonState = 0;
    int mode = MODE_HIDDEN;
    PineImage* barBackground = nullptr;
    int barBackgroundCel = 0;
    PineImage* barFill = nullptr;
    int barFillRow = 0;
    // 0 to 1.
    float fillValue = 0.0f;
    float scale = kGrown;

  private:
    Transform transform;
    tween::Tweener tweener;
    tween::TweenerParam shrink;
    tween::TweenerParam grow;
    tween::TweenerParam pause;
};

} // namespace Pine
