/*
 * Checks from a second thread that a lock taken twice by its owner stays held until the second
 * release, by storing the outcome of a tryAcquire in an atomic.
 */
#include "engine/system/KSysLock.h"
#include "engine/system/KSysThread.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

void tryFromOtherThread(void* user, int32_t) {
    auto* args = static_cast<std::pair<KSysLock*, std::atomic<int>*>*>(user);
    if (args->first->tryAcquire()) {
        args->second->store(1);
        args->first->release();
    } else {
        args->second->store(0);
    }
}

int lockStateSeenByOtherThread(KSysLock& lock) {
    std::atomic<int> seen{-1};
    std::pair<KSysLock*, std::atomic<int>*> args{&lock, &seen};
    KSysThread thread(tryFromOtherThread, &args, 0);
    // The routine uses args and seen on this stack frame, so it must finish before they are read
    // or go away.
    thread.waitForCompletion();
    return seen.load();
}

} // namespace

TEST(KSysLock, IsReentrantAndFreeAfterEveryRelease) {
    KSysLock lock;
    lock.acquire();
    lock.acquire(); // same thread: must not block
    lock.release();
    EXPECT_EQ(lockStateSeenByOtherThread(lock), 0) << "still held after one of two releases";
    lock.release();
    EXPECT_EQ(lockStateSeenByOtherThread(lock), 1) << "free after the second release";
}
