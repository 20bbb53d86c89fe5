#pragma once

#include <pthread.h>

namespace platform {

// Scheduling priority of a thread: -1 lowest, 0 normal, 1 highest. Raising a thread needs the
// right to do so (and so may leaving the lowest level); without it the thread stays where it is
// and false is returned.
bool setThreadPriority(pthread_t thread, int level);
int getThreadPriority(pthread_t thread);

// Processors the calling thread may run on, as a bit mask of the first 64 (0 when unreadable).
unsigned long currentThreadAffinity();
// Binds the calling thread to the processors of mask; returns the previous mask (0 on failure).
// Threads started afterwards by this thread inherit the binding.
unsigned long bindCurrentThread(unsigned long mask);

} // namespace platform
