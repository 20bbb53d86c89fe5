#pragma once

#include "platform/tween/Easing.h"

#include <string>
#include <vector>

namespace tween {

// One float driven by a tween: where it lives, the value it had when the tween was added, the value
// it ends on.
struct TweenerProperty {
    float* target = nullptr;
    float startValue = 0.0f;
    float finalValue = 0.0f;
};

// Description of one tween: duration and delay in milliseconds, transition, equation, a label and the
// floats it moves. A parameter without properties is a plain timer.
class TweenerParam {
  public:
    TweenerParam() = default;
    TweenerParam(float time, short transition, short equation, float delay = 0.0f);

    void addProperty(float* target, float finalValue);

    // Owners identify a finished tween by comparing it with records they built themselves, which
    // never saw a start value; so start values (and the delay) take no part.
    bool operator==(const TweenerParam& other) const;
    bool operator!=(const TweenerParam& other) const { return !(*this == other); }

    float time = 0.0f;
    short transition = LINEAR;
    short equation = EASE_OUT;
    float delay = 0.0f;
    std::string name;
    std::vector<TweenerProperty> properties;
};

} // namespace tween
