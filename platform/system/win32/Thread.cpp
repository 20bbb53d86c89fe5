#include "platform/system/Thread.h"

#include <windows.h>

namespace platform {

namespace {
// A handle to another thread of the process with the rights priorities need.
HANDLE openThread(pid_t thread, DWORD access) {
    if (DWORD(thread) == GetCurrentThreadId())
        return GetCurrentThread(); // a pseudo handle: nothing to close
    return OpenThread(access, FALSE, DWORD(thread));
}

void closeThread(HANDLE handle) {
    if (handle && handle != GetCurrentThread())
        CloseHandle(handle);
}
} // namespace

pid_t currentThreadId() {
    return pid_t(GetCurrentThreadId());
}

bool setThreadPriority(pid_t thread, int level) {
    if (level < -1 || level > 1 || thread <= 0)
        return false;
    HANDLE handle = openThread(thread, THREAD_SET_INFORMATION | THREAD_QUERY_INFORMATION);
    if (!handle)
        return false;
    int priority = level < 0 ? THREAD_PRIORITY_LOWEST : level > 0 ? THREAD_PRIORITY_HIGHEST : THREAD_PRIORITY_NORMAL;
    bool done = SetThreadPriority(handle, priority) != 0;
    closeThread(handle);
    return done;
}

int getThreadPriority(pid_t thread) {
    HANDLE handle = openThread(thread, THREAD_QUERY_INFORMATION);
    if (!handle)
        return 0;
    int priority = GetThreadPriority(handle);
    closeThread(handle);
    if (priority == THREAD_PRIORITY_ERROR_RETURN)
        return 0;
    return priority < THREAD_PRIORITY_NORMAL ? -1 : priority > THREAD_PRIORITY_NORMAL ? 1 : 0;
}

unsigned long currentThreadAffinity() {
    // No call reads a thread's mask: setting one answers the old, so it is set to the process's
    // own and put back.
    DWORD_PTR processMask = 0, systemMask = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) || processMask == 0)
        return 0;
    DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), processMask);
    if (previous == 0)
        return 0;
    SetThreadAffinityMask(GetCurrentThread(), previous);
    return (unsigned long)previous;
}

unsigned long bindCurrentThread(unsigned long mask) {
    DWORD_PTR previous = SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR(mask));
    return (unsigned long)previous;
}

} // namespace platform
