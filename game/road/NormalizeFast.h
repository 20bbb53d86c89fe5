#pragma once

namespace Pine {

// Scales (x, y) to unit length through the fast inverse square root (one Newton step, so within
// about 0.2 %). A zero vector stays as it is.
void NormalizeFast(float& x, float& y);

} // namespace Pine
