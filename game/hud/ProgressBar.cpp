/*
 * Draws a picture cut to a fraction of its width, with that fraction trailing a target. SetTarget
 * moves only the target; the shown value catches up by one step in each Draw, so Update marks the
 * widget dirty to keep draws coming.
 */
#include "game/hud/ProgressBar.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

#include <algorithm>
#include <cmath>

namespace Pine {

float StepBarValue(float shown, float target, float stepUp, float stepDown) {
    if (shown < target)
        return std::min(shown + stepUp, target);
    if (shown > target)
        return std::max(shown - stepDown, target);
    return shown;
}

ProgressBar::ProgressBar(PineImage* barImage) : image(barImage) {
    mouseVisible = false;
    hasTransparencies = true;
    if (image)
        Resize(0, 0, image->GetCelWidth(), image->GetCelHeight());
}

void ProgressBar::Update() {
    Widget::Update();
    if (repaintOnUpdate)
        MarkDirty();
}

void ProgressBar::Draw(Graphics* g) {
    shown = StepBarValue(shown, target, stepUp, stepDown);
    if (!image)
        return;
    // Rounded to the nearest pixel: a 200-pixel cel at 0.333 gives 66.6 + 0.5, so 67 columns.
    // Below half a pixel nothing is drawn.
    const int fill = int(std::floor(float(image->GetCelWidth()) * shown + 0.5f));
    if (fill > 0)
        g->DrawImageSrc(image, 0, 0, Rect(0, 0, fill, image->GetCelHeight()));
}

// Only the plain bar is drawn in the game; the other looks draw it the same way.
void ProgressBar::DrawCircular(Graphics* g) {
    Draw(g);
}

void ProgressBar::DrawVertical(Graphics* g) {
    Draw(g);
}

void ProgressBar::Reset() {
    target = 0.0f;
    shown = 0.0f;
}

void ProgressBar::SetTarget(float value) {
    target = std::clamp(value, 0.0f, 1.0f);
}

void ProgressBar::SetValue(float value) {
    target = shown = std::clamp(value, 0.0f, 1.0f);
}

} // namespace Pine
