#include "platform/system/Thread.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// How far below the process the lowest level runs: one nice step is enough to yield to the main
// thread on a shared processor; more (five steps are a third of the weight) stretches the loader's
// work several times over on a busy machine, and the player waits for the menu.
constexpr int kLowestNiceStep = 1;

unsigned long maskOf(const cpu_set_t& set) {
    unsigned long mask = 0;
    for (unsigned i = 0; i < sizeof(unsigned long) * 8 && i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &set))
            mask |= 1UL << i;
    return mask;
}

// The nice value of the process, which threads start from (its first thread's).
int processNice() {
    errno = 0;
    int value = getpriority(PRIO_PROCESS, id_t(getpid()));
    return errno == 0 ? value : 0;
}

bool setNice(pid_t thread, int value) {
    return setpriority(PRIO_PROCESS, id_t(thread), value > 19 ? 19 : value) == 0;
}
} // namespace

pid_t currentThreadId() {
    return pid_t(syscall(SYS_gettid));
}

bool setThreadPriority(pid_t thread, int level) {
    if (level < -1 || level > 1 || thread <= 0)
        return false;
    sched_param param{};
    if (level > 0) {
        param.sched_priority = sched_get_priority_min(SCHED_RR);
        return sched_setscheduler(thread, SCHED_RR, &param) == 0;
    }
    if (sched_setscheduler(thread, SCHED_OTHER, &param) != 0)
        return false;
    return setNice(thread, processNice() + (level < 0 ? kLowestNiceStep : 0));
}

int getThreadPriority(pid_t thread) {
    int policy = sched_getscheduler(thread);
    if (policy < 0)
        return 0;
    if (policy == SCHED_IDLE)
        return -1;
    if (policy == SCHED_RR || policy == SCHED_FIFO)
        return 1;
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, id_t(thread));
    if (errno != 0)
        return 0;
    return nice > processNice() ? -1 : 0;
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
