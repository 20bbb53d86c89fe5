#pragma once

#include "engine/system/KObjectBase.h"

#include <atomic>
#include <cstdint>
#include <sys/types.h>
#include <thread>

typedef void (*KSysThreadRoutine)(void* user, int32_t argument);

// Runs one routine on a new thread at once; destroying the object joins the thread.
class KSysThread : public KObjectBase {
  public:
    KSysThread(KSysThreadRoutine routine, void* user, int32_t argument);
    ~KSysThread() override;
    KSysThread(const KSysThread&) = delete;
    KSysThread& operator=(const KSysThread&) = delete;

    // -1 lowest, 0 normal, 1 highest; other levels change nothing, and so does a level the
    // system refuses (raising a thread needs the right to).
    void setPriority(int32_t level);
    void waitForCompletion();
    // False when the thread could not be created, and once it has been waited for.
    bool hasThread() const { return thread.joinable(); }
    // The thread's scheduling level as the system reports it (0 without a thread).
    int32_t getPriority();

  private:
    // The kernel's id of the thread, published by the thread itself as it starts.
    pid_t threadId();

    std::thread thread;
    std::atomic<pid_t> kernelId{0};
    KSysThreadRoutine routine;
    void* user;
    int32_t argument;
};
