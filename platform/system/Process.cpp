/*
 * Answers questions about the running process and its system, and sets how its allocator and
 * hang-up signal behave, through Linux and glibc calls. Queries that fail give empty or default
 * results, while the allocator and signal settings hold for the whole process.
 */
#include "platform/system/Process.h"

#include <signal.h>

#include <limits.h>
#include <malloc.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

uint32_t currentProcessId() {
    return uint32_t(getpid());
}

std::string executablePath() {
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the length it returns.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    return std::string(buffer, size_t(length));
}

std::string currentFolder() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof(buffer)))
        return std::string();
    return buffer;
}

bool changeFolder(const std::string& path) {
    return chdir(path.c_str()) == 0;
}

OsInfo osInfo() {
    OsInfo info;
    utsname names{};
    if (uname(&names) != 0)
        return info;
    info.system = names.sysname;
    info.release = names.release;
    info.version = names.version;
    info.machine = names.machine;
    // Filled in order until the text stops fitting: "5.10-rc1" gives 5 and 10, then the '-' ends
    // the loop and build stays 0.
    int* numbers[] = {&info.major, &info.minor, &info.build};
    const char* cursor = names.release;
    for (int* number : numbers) {
        if (*cursor < '0' || *cursor > '9')
            break;
        char* end = nullptr;
        long value = strtol(cursor, &end, 10);
        *number = value > 0 && value < 1000000 ? int(value) : 0;
        cursor = end;
        if (*cursor != '.')
            break;
        ++cursor;
    }
    info.name = info.system + " " + info.machine;
    if (!info.version.empty())
        info.name += " " + info.version;
    return info;
}

std::string userName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size, and the fixed one serves then.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // pw_name points into buffer, so it must be copied into the returned string before buffer
    // goes.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    if (const char* name = getenv("USER"))
        return name;
    return std::string();
}

namespace {
void forwardHangUp(int) {
    kill(getpid(), SIGTERM); // async-signal-safe
}
} // namespace

void releaseFreedMemory() {
    malloc_trim(0);
}

void keepLargeBlocksApart() {
    // Setting the bound also stops the allocator from moving it.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
}

void quitOnHangUp() {
    struct sigaction action {};
    action.sa_handler = forwardHangUp;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts are resumed where possible instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &action, nullptr);
}

} // namespace platform
