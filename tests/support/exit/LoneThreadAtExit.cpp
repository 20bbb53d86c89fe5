// Linked into every test program of the AddressSanitizer build.
//
// LeakSanitizer's check at exit stops every thread of the process to read its stack and
// registers. A thread joined a moment earlier (the driver's, the sound stream's, the audio
// device's, all ended in the test's tear-down) can still be leaving the kernel then, and
// stopping such a thread has crashed the check itself ("Tracer caught signal 11") on some
// machines, failing a test that passed. Exit handlers run in the reverse order of their
// registration and the sanitizer registers its check before any static constructor runs, so the
// handler below runs before the check: it waits, for a bounded time, until this thread is the
// process's only one.

#if defined(__SANITIZE_ADDRESS__)
#define KELVARA_LEAK_CHECK_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVARA_LEAK_CHECK_AT_EXIT 1
#endif
#endif

#ifdef KELVARA_LEAK_CHECK_AT_EXIT

#include <dirent.h>
#include <time.h>

#include <cstdlib>

namespace {

int threadCount() {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 1;
    int count = 0;
    while (const dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

void waitUntilAlone() {
    // Two seconds covers a loaded machine; a thread that never ends (none of ours) only costs
    // the wait, and the check then runs as it would have.
    const timespec pause{0, 1000000};
    for (int waited = 0; waited < 2000 && threadCount() > 1; ++waited)
        nanosleep(&pause, nullptr);
}

[[maybe_unused]] const int registered = std::atexit(waitUntilAlone);

}  // namespace

#endif
