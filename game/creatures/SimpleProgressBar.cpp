/*
 * Draws a bar centred on a point in two layers: the whole background cel, then as much of the fill
 * cel as the value uncovers.
 */
#include "game/creatures/SimpleProgressBar.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

#include <algorithm>

namespace Pine {

void SimpleProgressBar::Draw(Graphics* g, int centerX, int centerY) {
    if (value <= 0.0f)
        return;
    if (background)
        g->DrawImageCelColRow(background, centerX - background->GetCelWidth() / 2,
                              centerY - background->GetCelHeight() / 2, 0, backgroundRow);
    if (!fill)
        return;
    const int width = fill->GetCelWidth(), height = fill->GetCelHeight();
    const float part = std::min(value, 1.0f);
    const int left = centerX - width / 2, top = centerY - height / 2;
    if (vertical) {
        // With a cel 40 pixels high and a value of 0.25, shown is 10: the cel's lowest 10 rows
        // land 30 pixels below top, which keeps the bar's bottom edge in place.
        const int shown = int(part * height);
        g->DrawImageSrc(fill, left, top + height - shown,
                        Rect(0, fillRow * height + height - shown, width, shown));
    } else {
        g->DrawImageSrc(fill, left, top, Rect(0, fillRow * height, int(part * width), height));
    }
}

} // namespace Pine
