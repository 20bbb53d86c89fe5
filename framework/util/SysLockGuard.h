#pragma once

#include "engine/system/KSysLock.h"

// Holds an engine lock for the life of a scope, also when the scope is left by an exception.
class SysLockGuard {
  public:
    explicit SysLockGuard(KSysLock* lock) : lock(lock) {
        if (lock)
            lock->acquire();
    }
    ~SysLockGuard() {
        if (lock)
            lock->release();
    }
    SysLockGuard(const SysLockGuard&) = delete;
    SysLockGuard& operator=(const SysLockGuard&) = delete;

  private:
    KSysLock* lock;
};
