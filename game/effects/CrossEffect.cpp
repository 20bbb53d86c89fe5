/*
 * Plays a cross in two stages: Show restores full size and opacity and starts the pause, and the
 * end of the pause starts the fade and the shrink together.
 */
#include "game/effects/CrossEffect.h"

#include "framework/app/PineAppBase.h"

namespace Pine {

CrossEffect::CrossEffect()
    : pause(100, tween::LINEAR, tween::EASE_OUT), fade(800, tween::SINE, tween::EASE_OUT),
      shrink(1000, tween::SINE, tween::EASE_OUT) {
    fade.addProperty(&alpha, 0.0f);
    shrink.addProperty(&scaleX, 0.0f);
    shrink.addProperty(&scaleY, 0.0f);
    image = GetImageByName("IMG_II_CROSS", true);
}

CrossEffect::~CrossEffect() = default;

void CrossEffect::onComplete(tween::TweenerParam& param) {
    if (param == pause) {
        tweener.addTween(fade);
        tweener.addTween(shrink);
    } else if (param == shrink) {
        // The shrink outlasts the fade by 200 ms, so hiding here cuts neither short; the cross is
        // gone 1100 ms after Show.
        Hide();
    }
}

void CrossEffect::Draw(Graphics& g, float, float) {
    BaseEffect::Draw(g, float(crossX), float(crossY));
}

void CrossEffect::Show() {
    BaseEffect::Show();
    alpha = 255.0f;
    scaleX = 1.0f;
    scaleY = 1.0f;
    tweener.removeAllTweens();
    tweener.addTween(pause);
}

} // namespace Pine
