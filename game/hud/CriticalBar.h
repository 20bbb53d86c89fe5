#pragma once

#include "framework/widgets/Widget.h"

namespace Pine {

class PineImage;

// The panel's time bar: the normal picture while more than the evening's share of the day is
// shown, the critical one from there down, cut to the shown part of its width. It fills at once
// and runs down 0.02 a draw. It takes no mouse input.
class CriticalBar : public Widget {
  public:
    // The shown value at or below which the critical picture is drawn.
    static constexpr float kCriticalValue = 0.246f;

    // Takes the normal picture's cel size at (0, 0).
    CriticalBar(PineImage* normalImage, PineImage* criticalImage);

    void Update() override;
    void Draw(Graphics* g) override;
    // Target and shown value 0.
    virtual void Reset();

    // Clamped to 0..1; SetValue jumps there.
    void SetTarget(float value);
    void SetValue(float value);
    // The picture the next draw uses for the shown value.
    PineImage* CurrentImage() const { return shown > kCriticalValue ? normal : critical; }

    PineImage* normal = nullptr;
    PineImage* critical = nullptr;
    float target = 0.0f;
    float shown = 0.0f;
    float stepUp = 1.0f;
    float stepDown = 0.02f;
    bool repaintOnUpdate = true;
};

} // namespace Pine
