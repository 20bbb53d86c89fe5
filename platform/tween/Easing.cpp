/*
 * Turns a time fraction into an eased one. ease pins both ends, then builds the equation from the
 * single ease-in curve that easeIn gives for the transition: ease-out is that curve turned half
 * round, and ease-in-out joins a half-size copy of each.
 */
#include "platform/tween/Easing.h"

#include <cmath>
#include <numbers>

namespace tween {

namespace {

constexpr float pi = std::numbers::pi_v<float>;
constexpr float backOvershoot = 1.70158f;

// Each curve is written as its ease-in form; out and in-out are derived from it.
float easeIn(short transition, float t) {
    switch (transition) {
    case SINE:
        return 1.0f - std::cos(t * pi / 2.0f);
    case QUINT:
        return t * t * t * t * t;
    case QUART:
        return t * t * t * t;
    case QUAD:
        return t * t;
    case EXPO:
        // The power alone gives about 0.001 at 0, so the start is pinned.
        return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
    case ELASTIC: {
        if (t <= 0.0f || t >= 1.0f)
            return t <= 0.0f ? 0.0f : 1.0f;
        const float period = 0.3f;
        const float shift = period / 4.0f;
        const float s = t - 1.0f;
        return -(std::pow(2.0f, 10.0f * s) * std::sin((s - shift) * (2.0f * pi) / period));
    }
    case CUBIC:
        return t * t * t;
    case CIRC:
        // fmax keeps a slightly negative rounding result away from sqrt, which would return NaN.
        return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - t * t));
    case BOUNCE: {
        // Ease-in bounce is the mirrored ease-out bounce.
        float u = 1.0f - t;
        float out;
        if (u < 1.0f / 2.75f) {
            out = 7.5625f * u * u;
        } else if (u < 2.0f / 2.75f) {
            u -= 1.5f / 2.75f;
            out = 7.5625f * u * u + 0.75f;
        } else if (u < 2.5f / 2.75f) {
            u -= 2.25f / 2.75f;
            out = 7.5625f * u * u + 0.9375f;
        } else {
            u -= 2.625f / 2.75f;
            out = 7.5625f * u * u + 0.984375f;
        }
        return 1.0f - out;
    }
    case BACK:
        // Dips below 0 before rising: 0.5 gives about -0.088.
        return t * t * ((backOvershoot + 1.0f) * t - backOvershoot);
    default:
        return t;
    }
}

} // namespace

float ease(short transition, short equation, float fraction) {
    // Written as a negation so that NaN gives 0 too.
    if (!(fraction > 0.0f))
        return 0.0f;
    if (fraction >= 1.0f)
        return 1.0f;
    switch (equation) {
    case EASE_IN:
        return easeIn(transition, fraction);
    case EASE_IN_OUT:
        // With QUAD, 0.25 gives 0.5 squared, halved: 0.125. Its mirror 0.75 gives 1 - 0.125 =
        // 0.875, and both halves meet at 0.5.
        if (fraction < 0.5f)
            return easeIn(transition, fraction * 2.0f) / 2.0f;
        return 1.0f - easeIn(transition, (1.0f - fraction) * 2.0f) / 2.0f;
    default:
        // With QUAD, 0.25 gives 1 - 0.75 squared = 0.4375.
        return 1.0f - easeIn(transition, 1.0f - fraction);
    }
}

} // namespace tween
