#pragma once

#include "framework/util/Color.h"

#include <cstdint>

namespace Pine {

class Graphics;

// A sine-wave alpha for a second, white pass over a picture. Owners draw that pass between
// PreDraw and PostDraw while IsVisible.
class Blink {
  public:
    Blink() = default;
    virtual ~Blink() = default;

    void Update(int elapsedMs, bool blinking);
    void PreDraw(Graphics& g);
    void PostDraw(Graphics& g);
    bool IsVisible() const { return alpha > fadeStep; }
    void Reset();
    void SetRange(float minimum, float maximum);

    Color savedColor{0, 0, 0, 255};
    uint32_t savedDrawMode = 0;
    int periods = 0;
    float minAlpha = 0.0f;
    float maxAlpha = 160.0f;
    float amplitude = 80.0f;
    float centre = 80.0f;
    float speed = 4.712389f;
    float phase = 3.1415927f;
    int alpha = 0;
    int fadeStep = 1;
    bool additive = true;
};

} // namespace Pine
