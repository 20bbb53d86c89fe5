#pragma once

#include "framework/effects/BaseEffect.h"
#include "framework/effects/Blink.h"

#include <memory>

namespace Pine {

// A sign that bobs up and down by its amplitude and, when its owner enables it, blinks.
class SignEffect : public BaseEffect {
  public:
    explicit SignEffect(float amplitude);

    void onComplete(tween::TweenerParam& param) override;
    void Draw(Graphics& g, float drawX, float drawY) override;
    void Update(int elapsedMs) override;
    void SetImage(PineImage* newImage) override;
    void Show() override;
    void Hide() override;

    std::unique_ptr<tween::TweenerParam> downTween;
    std::unique_ptr<tween::TweenerParam> upTween;
    float amplitude;
    float tweenTime = 700.0f;
    bool blinkEnabled = false;
    Blink blink;
};

} // namespace Pine
