#pragma once

#include <cstdint>

namespace platform {

// Monotonic clock in nanoseconds since an arbitrary start; never goes backwards.
int64_t monotonicNanoseconds();
void sleepMilliseconds(int milliseconds);

} // namespace platform
