#include "game/obstacles/Gate.h"

#include "framework/graphics/Graphics.h"
#include "framework/util/RandomGenerator.h"

#include <algorithm>

namespace Pine {

namespace {
constexpr int kOpaque = 255;
} // namespace

void Gate::Init(const TemplateMap& templateMap, const ptr::CountedPointer<ItemTemplate>& record) {
    Building::Init(templateMap, record);
    overlayAlpha = 0;
    timeSkew = 0;
    opened = false;
}

void Gate::Open() {
    opened = true;
    animationClock = RandomInt(0, 10000);
    timeSkew = RandomInt(-1, 1);
}

void Gate::Update(int elapsedMs) {
    if (opened) {
        if (overlayAlpha < kOpaque)
            overlayAlpha += elapsedMs / 4;
        else
            overlayAlpha = kOpaque;
    }
    // A frame of no time with a skew of -1 would run the clock backwards.
    Building::Update(std::max(0, elapsedMs + timeSkew));
}

void Gate::DrawOverlayImages(Graphics& g) {
    if (!opened || !unitAnimation)
        return;
    g.PushState();
    // The fade-in may overshoot by one frame's step.
    g.SetAlpha(std::min(overlayAlpha, kOpaque));
    g.SetColorizeImages(true);
    happyWorker = false;
    LevelItem::DrawOverlayImages(g);
    g.PopState();
}

} // namespace Pine
