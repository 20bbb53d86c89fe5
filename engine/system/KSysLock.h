#pragma once

#include "engine/system/KObjectBase.h"

#include <mutex>

// Re-entrant lock: the owning thread may acquire it again; it is free once every acquire has
// been released.
class KSysLock : public KObjectBase {
  public:
    KSysLock() = default;
    ~KSysLock() override = default;
    KSysLock(const KSysLock&) = delete;
    KSysLock& operator=(const KSysLock&) = delete;

    void acquire() { mutex.lock(); }
    void release() { mutex.unlock(); }
    bool tryAcquire() { return mutex.try_lock(); }

  private:
    std::recursive_mutex mutex;
};
