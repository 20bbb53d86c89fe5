/*
 * Draws a picture from fields that tweens or owners change between frames. Update steps the
 * tweener and the animation clock, and Draw then uses the values as they stand. Two flags work
 * separately: shown gates drawing and active gates the tweens, while Show and Hide set both.
 */
#include "framework/effects/BaseEffect.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/util/Color.h"

namespace Pine {

BaseEffect::BaseEffect() {
    // The effect listens to its own tweener for its whole life; subclasses override the empty
    // callbacks below to react.
    tweener.addListener(this);
}

BaseEffect::~BaseEffect() {
    tweener.removeListener(this);
}

void BaseEffect::onStart(tween::TweenerParam&) {}

void BaseEffect::onStep(tween::TweenerParam&) {}

void BaseEffect::onComplete(tween::TweenerParam&) {}

void BaseEffect::DrawImage(Graphics& g, float drawX, float drawY) {
    // The transform is a member reused by each draw, so without the reset the scale would build up
    // from frame to frame.
    transform.Reset();
    transform.Scale(scaleX, scaleY);
    float destX = offsetX + x + drawX;
    float destY = offsetY + y + drawY;
    if (animated)
        g.DrawImageCelTransform(image, transform, destX, destY, clock);
    else
        g.DrawImageCelTransformRowCol(image, transform, cel, 0, destX, destY);
}

void BaseEffect::Draw(Graphics& g, float drawX, float drawY) {
    if (!shown || !image)
        return;
    int savedAlpha = g.GetAlpha();
    Color savedColor = g.GetColor();
    // White leaves the picture's own colours unchanged, so alpha alone affects the result.
    g.SetColor(Color(255, 255, 255, 255));
    g.SetColorizeImages(true);
    g.SetAlpha(int(alpha));
    DrawImage(g, drawX, drawY);
    g.SetColor(savedColor);
    g.SetAlpha(savedAlpha);
    g.SetColorizeImages(false);
}

void BaseEffect::Update(int elapsedMs) {
    if (active)
        tweener.step(elapsedMs);
    // The clock does not depend on active, so a hidden animated effect keeps advancing.
    if (animated)
        clock += elapsedMs;
}

void BaseEffect::SetImage(PineImage* newImage) {
    image = newImage;
}

void BaseEffect::Show() {
    shown = true;
    active = true;
}

void BaseEffect::ShowIfInactive() {
    // An effect that is active but not shown stays hidden.
    if (!active)
        Show();
}

void BaseEffect::Hide() {
    shown = false;
    active = false;
}

void BaseEffect::SetLastCel() {
    // Cels count from 0: 3 rows by 4 columns give 11. No image or no cels gives -1, which becomes
    // 0.
    int last = image ? image->GetNumRows() * image->GetNumCols() - 1 : -1;
    cel = last < 0 ? 0 : last;
}

} // namespace Pine
