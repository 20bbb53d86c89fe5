#include "engine/system/KSysThread.h"

#include "platform/system/Crash.h"
#include "platform/system/Thread.h"

#include <system_error>

KSysThread::KSysThread(KSysThreadRoutine routine, void* user, int32_t argument)
    : routine(routine), user(user), argument(argument) {
    if (!routine)
        return;
    try {
        thread = std::thread([this] {
            kernelId = platform::currentThreadId();
            platform::prepareThreadForCrashes();
            this->routine(this->user, this->argument);
        });
    } catch (const std::system_error&) {
        // No thread: the routine never runs, and waiting returns at once.
    }
}

KSysThread::~KSysThread() {
    if (thread.joinable() && thread.get_id() == std::this_thread::get_id())
        thread.detach(); // deleted by its own routine: it cannot wait for itself
    waitForCompletion();
}

pid_t KSysThread::threadId() {
    // A started thread publishes its id before anything else, so the wait is short.
    pid_t id;
    while ((id = kernelId.load()) == 0)
        std::this_thread::yield();
    return id;
}

void KSysThread::setPriority(int32_t level) {
    if (!thread.joinable() || level < -1 || level > 1)
        return;
    platform::setThreadPriority(threadId(), level);
}

int32_t KSysThread::getPriority() {
    return thread.joinable() ? platform::getThreadPriority(threadId()) : 0;
}

void KSysThread::waitForCompletion() {
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}
