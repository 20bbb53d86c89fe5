/*
 * Moves a sign up and down by letting two tweens start each other, and adds a colourised pass
 * while it blinks. Show starts the cycle, onComplete keeps it going and Hide breaks it.
 */
#include "framework/effects/SignEffect.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

namespace Pine {

SignEffect::SignEffect(float amplitude) : amplitude(amplitude) {
    offsetY = 0.0f;
    downTween = std::make_unique<tween::TweenerParam>(tweenTime, tween::SINE, tween::EASE_IN_OUT, 0.0f);
    downTween->addProperty(&y, -amplitude);
    upTween = std::make_unique<tween::TweenerParam>(tweenTime, tween::SINE, tween::EASE_IN_OUT, 0.0f);
    upTween->addProperty(&y, amplitude);
}

void SignEffect::SetImage(PineImage* newImage) {
    image = newImage;
    // Half the cel height, negated: a height of 41 gives 20, so offsetY is -20. A null image keeps
    // the old offset.
    if (image)
        offsetY = float(-(image->GetCelHeight() >> 1));
}

void SignEffect::Show() {
    BaseEffect::Show();
    // A second Show would otherwise leave two tweens fighting over y, and Hide removes one.
    tweener.removeTween(*downTween);
    tweener.removeTween(*upTween);
    x = 0.0f;
    // Starts at the value upTween returns to: with amplitude 5, y runs from 5 to -5 and back.
    y = amplitude;
    tweener.addTween(*downTween);
}

void SignEffect::onComplete(tween::TweenerParam& param) {
    if (param == *downTween)
        tweener.addTween(*upTween);
    else if (param == *upTween)
        tweener.addTween(*downTween);
}

void SignEffect::Hide() {
    BaseEffect::Hide();
    // Either tween may be the running one, so both are removed.
    tweener.removeTween(*downTween);
    tweener.removeTween(*upTween);
}

void SignEffect::Update(int elapsedMs) {
    BaseEffect::Update(elapsedMs);
    blink.Update(elapsedMs, blinkEnabled);
}

void SignEffect::Draw(Graphics& g, float drawX, float drawY) {
    BaseEffect::Draw(g, drawX, drawY);
    if (shown && image && blinkEnabled && blink.IsVisible()) {
        blink.PreDraw(g);
        g.SetColorizeImages(true);
        DrawImage(g, drawX, drawY);
        // Turned off again so that later images on this context are not colourised.
        g.SetColorizeImages(false);
        blink.PostDraw(g);
    }
}

} // namespace Pine
