#pragma once

#include "framework/widgets/Widget.h"

namespace Pine {

class PineImage;

// The shown value one draw further toward the target: up by stepUp, down by stepDown, never
// past the target.
float StepBarValue(float shown, float target, float stepUp, float stepDown);

// The panel's bonus bar: its picture cut to the shown part of its width. The shown value
// follows the target slowly (0.01 up, 0.02 down a draw). It takes no mouse input.
class ProgressBar : public Widget {
  public:
    // Takes the picture's cel size at (0, 0); a missing picture gives an empty bar.
    explicit ProgressBar(PineImage* barImage);

    void Update() override;
    void Draw(Graphics* g) override;
    virtual void DrawCircular(Graphics* g);
    virtual void DrawVertical(Graphics* g);
    // Target and shown value 0.
    virtual void Reset();

    // Clamped to 0..1; SetValue jumps there.
    void SetTarget(float value);
    void SetValue(float value);

    PineImage* image = nullptr;
    float target = 0.0f;
    float shown = 0.0f;
    float stepUp = 0.01f;
    float stepDown = 0.02f;
    bool repaintOnUpdate = true;
};

} // namespace Pine
