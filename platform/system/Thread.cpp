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

unsigned long maskOf(const cpu_set_t& set) {
    unsigned long mask = 0;
    for (unsigned i = 0; i < sizeof(unsigned long) * 8 && i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set))
            mask |= 1UL << i;
    return mask;
}
} // namespace

bool setThreadPriority(pthread_t thread, int level) {
    if (level < -1 || level > 1)
        return false;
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

unsigned long currentThreadAffinity() {
    cpu_set_t current;
    CPU_ZERO(&current);
    if (sched_getaffinity(0, sizeof(current), &current) != 0)
        return 0;
    return maskOf(current);
}

unsigned long bindCurrentThread(unsigned long mask) {
    unsigned long previousMask = currentThreadAffinity();
    if (previousMask == 0)
        return 0;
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
