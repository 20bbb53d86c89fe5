/*
 * Reads monotonic time from the performance counter, or from the coarser tick count when that is
 * unusable, and offers sleeping and local calendar time. A source given to setClockSource replaces
 * the monotonic reading alone, until null is stored.
 */
#include "platform/system/Clock.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {
std::atomic<ClockSource> g_clockSource{nullptr};

int64_t counterFrequency() {
    static const int64_t frequency = [] {
        LARGE_INTEGER value{};
        // Zero marks the counter as unusable and keeps it from being a divisor.
        return QueryPerformanceFrequency(&value) && value.QuadPart > 0 ? int64_t(value.QuadPart) : int64_t(0);
    }();
    return frequency;
}
} // namespace

int64_t monotonicNanoseconds() {
    if (ClockSource source = g_clockSource.load(std::memory_order_acquire))
        return source();
    int64_t frequency = counterFrequency();
    LARGE_INTEGER now{};
    if (frequency == 0 || !QueryPerformanceCounter(&now))
        return int64_t(GetTickCount64()) * 1000000LL;
    // Whole seconds and the rest apart, so that the product cannot overflow.
    int64_t counts = int64_t(now.QuadPart);
    // At 10,000,000 counts a second, 25,000,003 counts give 2 s plus 500,000,300 ns.
    return counts / frequency * 1000000000LL + counts % frequency * 1000000000LL / frequency;
}

void sleepMilliseconds(int milliseconds) {
    if (milliseconds > 0)
        Sleep(DWORD(milliseconds));
}

void setClockSource(ClockSource source) {
    g_clockSource.store(source, std::memory_order_release);
}

std::tm localTime(std::time_t seconds) {
    std::tm local{};
    localtime_s(&local, &seconds);
    return local;
}

} // namespace platform
