#include "platform/system/Thread.h"

#include <sched.h>

namespace platform {

namespace {
// Linux threads of the normal scheduler all have priority 0; the "idle" and round-robin
// policies give the lowest and highest levels.
struct Policy {
    int policy;
    int priority;
};

Policy policyFor(int level) {
    if (level < 0)
        return {SCHED_IDLE, 0};
    if (level > 0)
        return {SCHED_RR, sched_get_priority_min(SCHED_RR)};
    return {SCHED_OTHER, 0};
}
} // namespace

bool setThreadPriority(pthread_t thread, int level) {
    Policy p = policyFor(level);
    sched_param param{};
    param.sched_priority = p.priority;
    return pthread_setschedparam(thread, p.policy, &param) == 0;
}

int getThreadPriority(pthread_t thread) {
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(thread, &policy, &param) != 0)
        return 0;
    if (policy == SCHED_IDLE)
        return -1;
    if (policy == SCHED_RR || policy == SCHED_FIFO)
        return 1;
    return 0;
}

unsigned long bindCurrentThread(unsigned long mask) {
    cpu_set_t previous;
    CPU_ZERO(&previous);
    if (sched_getaffinity(0, sizeof(previous), &previous) != 0)
        return 0;
    unsigned long previousMask = 0;
    for (unsigned i = 0; i < sizeof(unsigned long) * 8 && i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &previous))
            previousMask |= 1UL << i;
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    for (unsigned i = 0; i < sizeof(unsigned long) * 8; ++i)
        if (mask & (1UL << i))
            CPU_SET(i, &wanted);
    if (sched_setaffinity(0, sizeof(wanted), &wanted) != 0)
        return 0;
    return previousMask;
}

} // namespace platform
