#pragma once

#include <sys/types.h>

namespace platform {

// The kernel's id of the calling thread, by which its scheduling is set.
pid_t currentThreadId();

// Scheduling priority of a thread: -1 lowest, 0 normal, 1 highest. The lowest level stays in the
// normal scheduling class with a higher nice value than the process, so the thread still runs
// on a busy machine. Raising a thread needs the right to do so (and so may leaving the lowest
// level); without it the thread stays where it is and false is returned.
bool setThreadPriority(pid_t thread, int level);
int getThreadPriority(pid_t thread);

// Processors the calling thread may run on, as a bit mask of the first 64 (0 when unreadable).
unsigned long currentThreadAffinity();
// Binds the calling thread to the processors of mask; returns the previous mask (0 on failure).
// On Linux threads started afterwards by this thread inherit the binding; on Windows they run
// where the process may.
unsigned long bindCurrentThread(unsigned long mask);

} // namespace platform
