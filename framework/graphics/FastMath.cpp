/*
 * Approximates square root, arcsine, sine and cosine with a few multiplications. Angles are in
 * radians; sine and cosine first bring them into -pi to pi, the range in which the parabola holds.
 */
#include "framework/graphics/FastMath.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

float WrapToPi(float x) {
    // Far from zero a step of 2 pi is lost in rounding, so the loop alone would never end.
    if (std::fabs(x) > 64 * kPi)
        x = std::fmod(x, kTwoPi);
    while (x < -kPi)
        x += kTwoPi;
    while (x > kPi)
        x -= kTwoPi;
    return x;
}

// Meets the sine, up to rounding, at 0, pi/2 and pi: at pi/2 the terms are 2 and 1, giving 1.
float Parabola(float x) {
    return x >= 0 ? 1.2732395f * x - 0.40528473f * x * x : 1.2732395f * x + 0.40528473f * x * x;
}

} // namespace

float FastSqrt(float x) {
    int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    bits = 0x5F3759DF - (bits >> 1);
    float a;
    std::memcpy(&a, &bits, sizeof a);
    // One Newton step refines the guess of 1/sqrt(x), and the factor x turns it into the root; x
    // must not be negative.
    return x * a * (1.5f - 0.5f * x * a * a);
}

float FastAsin(float x) {
    bool negative = x < 0;
    float v = negative ? -x : x;
    float result;
    if (v >= 1)
        result = kHalfPi;
    else
        result =
            kHalfPi - FastSqrt(1 - v) * (1.5707288f + v * (-0.2121144f + v * (0.0742610f + v * -0.0187293f)));
    return negative ? -result : result;
}

float FastSin(float x) {
    // For infinity and NaN the difference is NaN.
    if (!std::isfinite(x))
        return x - x;
    return Parabola(WrapToPi(x));
}

float FastCos(float x) {
    if (!std::isfinite(x))
        return x - x;
    x = WrapToPi(x) + kHalfPi;
    // The sum is at most 3 pi / 2, so one turn back is enough.
    if (x > kPi)
        x -= kTwoPi;
    return Parabola(x);
}
