#pragma once

#include <pthread.h>

namespace platform {

// Scheduling priority of a thread: -1 lowest, 0 normal, 1 highest. Raising above normal needs
// the right to do so; without it the thread stays where it is and false is returned.
bool setThreadPriority(pthread_t thread, int level);
int getThreadPriority(pthread_t thread);

// Binds the calling thread to the processors of mask; returns the previous mask (0 on failure).
unsigned long bindCurrentThread(unsigned long mask);

} // namespace platform
