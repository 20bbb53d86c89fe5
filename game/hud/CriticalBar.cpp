/*
 * Moves the shown value towards the target once per draw, so the bar's speed follows the number of
 * draws and not the time passed. Update asks for those draws unless repaintOnUpdate is off, when
 * the owner has to repaint the bar.
 */
#include "game/hud/CriticalBar.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "game/hud/ProgressBar.h"

#include <algorithm>
#include <cmath>

namespace Pine {

CriticalBar::CriticalBar(PineImage* normalImage, PineImage* criticalImage)
    : normal(normalImage), critical(criticalImage) {
    mouseVisible = false;
    hasTransparencies = true;
    if (normal)
        Resize(0, 0, normal->GetCelWidth(), normal->GetCelHeight());
}

void CriticalBar::Update() {
    Widget::Update();
    if (repaintOnUpdate)
        MarkDirty();
}

void CriticalBar::Draw(Graphics* g) {
    shown = StepBarValue(shown, target, stepUp, stepDown);
    PineImage* image = CurrentImage();
    if (!image)
        return;
    // Adding 0.5 before the floor rounds to the nearest pixel: a 200 wide cel at 0.246 gives 49.2,
    // so 49.
    const int fill = int(std::floor(float(image->GetCelWidth()) * shown + 0.5f));
    if (fill > 0)
        g->DrawImageSrc(image, 0, 0, Rect(0, 0, fill, image->GetCelHeight()));
}

void CriticalBar::Reset() {
    target = 0.0f;
    shown = 0.0f;
}

void CriticalBar::SetTarget(float value) {
    target = std::clamp(value, 0.0f, 1.0f);
}

void CriticalBar::SetValue(float value) {
    target = shown = std::clamp(value, 0.0f, 1.0f);
}

} // namespace Pine
