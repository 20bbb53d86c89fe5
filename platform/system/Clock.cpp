/*
 * Reads the clock and sleeps through POSIX calls; one process-wide atomic pointer can put another
 * function in place of the monotonic clock, while sleeping and calendar time ignore it.
 */
#include "platform/system/Clock.h"

#include <atomic>
#include <cerrno>
#include <time.h>

namespace platform {

namespace {
std::atomic<ClockSource> g_clockSource{nullptr};
}

int64_t monotonicNanoseconds() {
    if (ClockSource source = g_clockSource.load(std::memory_order_acquire))
        return source();
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void sleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0)
        return;
    timespec wait{milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep leaves the unslept rest in wait, so the loop resumes with that.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

void setClockSource(ClockSource source) {
    g_clockSource.store(source, std::memory_order_release);
}

std::tm localTime(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

} // namespace platform
