#pragma once

#include <cstdint>

namespace platform {

// Monotonic clock in nanoseconds since an arbitrary start; never goes backwards (unless a test
// clock is installed).
int64_t monotonicNanoseconds();
void sleepMilliseconds(int milliseconds);

// Replaces the monotonic clock, so that timing code can be driven step by step; none restores
// the system clock.
using ClockSource = int64_t (*)();
void setClockSource(ClockSource source);

} // namespace platform
