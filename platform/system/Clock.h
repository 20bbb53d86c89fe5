#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// Monotonic clock in nanoseconds since an arbitrary start; never goes backwards (unless a test
// clock is installed).
int64_t monotonicNanoseconds();
void sleepMilliseconds(int milliseconds);

// Replaces the monotonic clock, so that timing code can be driven step by step; none restores
// the system clock.
using ClockSource = int64_t (*)();
void setClockSource(ClockSource source);

// The local calendar time of a time in seconds since 1970, safe on any thread.
std::tm localTime(std::time_t seconds);

} // namespace platform
