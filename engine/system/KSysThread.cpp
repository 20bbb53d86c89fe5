#include "engine/system/KSysThread.h"

#include "platform/system/Thread.h"

KSysThread::KSysThread(KSysThreadRoutine routine, void* user, int32_t argument)
    : routine(routine), user(user), argument(argument) {
    try {
        thread = std::thread([this] { this->routine(this->user, this->argument); });
    } catch (const std::system_error&) {
        // No thread: the routine never runs, and waiting returns at once.
    }
}

KSysThread::~KSysThread() { waitForCompletion(); }

void KSysThread::setPriority(int32_t level) {
    if (!thread.joinable() || level < -1 || level > 1)
        return;
    platform::setThreadPriority(thread.native_handle(), level);
    priority = level;
}

void KSysThread::waitForCompletion() {
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}
