/*
 * Draws a button or a bar that fills from the left around one point, as mode selects. The button's
 * pulse is a ring of tweens on scale: shrink, grow, pause, then shrink again, each started by
 * onComplete when the one before ends. The owner calls StartPulse to set the ring going and Update
 * to advance it; Draw only reads the result.
 */
#include "game/items/ProgressButtonBar.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

#include <algorithm>

namespace Pine {

ProgressButtonBar::ProgressButtonBar()
    : shrink(500, tween::SINE, tween::EASE_IN_OUT), grow(500, tween::SINE, tween::EASE_IN_OUT),
      pause(40, tween::LINEAR, tween::EASE_OUT) {
    // The tweens write through the address of scale, so this object must not move while they run.
    // The pause has no property and merely holds full size: a cycle takes 500 + 500 + 40 = 1040
    // ms.
    shrink.addProperty(&scale, kShrunk);
    grow.addProperty(&scale, kGrown);
    tweener.addListener(this);
}

ProgressButtonBar::~ProgressButtonBar() {
    tweener.removeListener(this);
}

void ProgressButtonBar::StartPulse() {
    // Without this, a second call would leave two rings running, both writing scale.
    tweener.removeAllTweens();
    scale = kGrown;
    tweener.addTween(shrink);
}

void ProgressButtonBar::onComplete(tween::TweenerParam& param) {
    if (param == grow)
        tweener.addTween(pause);
    else if (param == pause)
        tweener.addTween(shrink);
    else if (param == shrink)
        tweener.addTween(grow);
}

void ProgressButtonBar::Update(int elapsedMs) {
    tweener.step(elapsedMs);
}

void ProgressButtonBar::Draw(Graphics* g, int centerX, int centerY) {
    if (mode == MODE_BUTTON) {
        if (!buttonImage)
            return;
        // At least 1, since both counts are divisors below.
        const int columns = std::max(buttonImage->GetNumCols(), 1),
                  rows = std::max(buttonImage->GetNumRows(), 1);
        const int celWidth = buttonImage->GetWidth() / columns, celHeight = buttonImage->GetHeight() / rows;
        const float drawn = buttonState == 0 ? scale : kGrown;
        transform.Reset();
        transform.Scale(drawn, drawn);
        g->DrawImageTransformSrc(buttonImage, transform,
                                 Rect(buttonState * celWidth, buttonRow * celHeight, celWidth, celHeight),
                                 float(centerX), float(centerY));
    } else if (mode == MODE_PROGRESS) {
        if (barBackground)
            g->DrawImageCel(barBackground, centerX - barBackground->GetCelWidth() / 2,
                            centerY - barBackground->GetCelHeight() / 2, barBackgroundCel);
        if (!barFill)
            return;
        const int width = barFill->GetCelWidth(), height = barFill->GetCelHeight();
        // Clamped so the source rectangle stays inside the cel: with a cel 120 wide, 0.25 shows
        // the left 30 pixels and 1.5 shows 120.
        const float part = std::clamp(fillValue, 0.0f, 1.0f);
        g->DrawImageSrc(barFill, centerX - width / 2, centerY - height / 2,
                        Rect(0, barFillRow * height, int(part * width), height));
    }
}

} // namespace Pine
