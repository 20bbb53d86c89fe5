#pragma once

#include "engine/system/KObjectBase.h"

#include <cstdint>
#include <thread>

typedef void (*KSysThreadRoutine)(void* user, int32_t argument);

// Runs one routine on a new thread at once; destroying the object joins the thread.
class KSysThread : public KObjectBase {
public:
    KSysThread(KSysThreadRoutine routine, void* user, int32_t argument);
    ~KSysThread() override;
    KSysThread(const KSysThread&) = delete;
    KSysThread& operator=(const KSysThread&) = delete;

    // -1 lowest, 0 normal, 1 highest; other levels change nothing.
    void setPriority(int32_t level);
    void waitForCompletion();
    bool hasThread() const { return thread.joinable(); }
    // The level last applied by setPriority (0 until then).
    int32_t getPriority() const { return priority; }

private:
    std::thread thread;
    KSysThreadRoutine routine;
    void* user;
    int32_t argument;
    int32_t priority = 0;
};
