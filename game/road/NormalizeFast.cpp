/*
 * Scales a vector in place by an estimate of 1 / sqrt(length squared), without a square root or a
 * division.
 */
#include "game/road/NormalizeFast.h"

#include <bit>
#include <cstdint>

namespace Pine {

void NormalizeFast(float& x, float& y) {
    const float lengthSquared = x * x + y * y;
    if (lengthSquared == 0.0f)
        return;
    const float half = lengthSquared * 0.5f;
    // Shifting halves the exponent and subtracting negates it: a first guess for the Newton step.
    float inverse = std::bit_cast<float>(0x5F3759DFu - (std::bit_cast<uint32_t>(lengthSquared) >> 1));
    inverse *= 1.5f - half * inverse * inverse;
    x *= inverse;
    y *= inverse;
}

} // namespace Pine
