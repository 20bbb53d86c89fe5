#include "engine/system/KMiscTools.h"

#include "platform/system/Clock.h"
#include "platform/system/Process.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace {

constexpr size_t kEarlyBufferSize = 8192;
constexpr size_t kMessageSize = 2048;
constexpr size_t kLineSize = 2060;
constexpr size_t kPathSize = 260;

// Function-local so that logging works from any static initialiser, whatever the order.
struct LogState {
    std::recursive_mutex lock;
    FILE* file = nullptr;
    bool console = false;
    char early[kEarlyBufferSize];
    size_t earlyCount = 0;
};

LogState& logState() {
    static LogState* state = new LogState(); // outlives every static destructor that may log
    return *state;
}

struct ClockState {
    bool started = false;
    int64_t start = 0;
};

ClockState& clockState() {
    static ClockState state;
    return state;
}

void startClock() {
    ClockState& clock = clockState();
    if (clock.started)
        return;
    clock.start = platform::monotonicNanoseconds();
    clock.started = true;
}

struct PathState {
    char dataPath[kPathSize] = {0};
};

PathState& pathState() {
    static PathState state;
    return state;
}

void writeLine(LogState& log, const char* line, size_t length) {
    if (log.file) {
        fwrite(line, 1, length, log.file);
        fflush(log.file);
    } else {
        size_t room = kEarlyBufferSize - log.earlyCount;
        size_t stored = length < room ? length : room;
        memcpy(log.early + log.earlyCount, line, stored);
        log.earlyCount += stored;
    }
    if (log.console) {
        fwrite(line, 1, length, stderr);
        fflush(stderr);
    }
}

void logText(const char* message) {
    LogState& log = logState();
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char line[kLineSize];
    int length = snprintf(line, sizeof(line), "%02d:%02d:%02d: %s\n", local.tm_hour, local.tm_min,
                          local.tm_sec, message);
    if (length < 0)
        return;
    size_t size = size_t(length) < sizeof(line) ? size_t(length) : sizeof(line) - 1;
    writeLine(log, line, size);
}

KWindow* g_currentWindow = nullptr;
bool g_pointerHidden = false;

} // namespace

void KMiscTools::logMessage(const char* format, ...) {
    LogState& log = logState();
    std::lock_guard<std::recursive_mutex> guard(log.lock);
    char message[kMessageSize];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    if (length < 0)
        message[0] = 0;
    logText(message);
}

void KMiscTools::enableLog(const char* path, const char* title, const char* version, bool useConsole) {
    LogState& log = logState();
    std::lock_guard<std::recursive_mutex> guard(log.lock);
    if (log.file) {
        logText("End log");
        fclose(log.file);
        log.file = nullptr;
    }
    log.console = useConsole;
    if (useConsole)
        setvbuf(stderr, nullptr, _IONBF, 0);
    FILE* file = path ? fopen(path, "w") : nullptr;
    if (!file)
        return;
    log.file = file;
    logMessage("Start log: %s %s", title ? title : "", version ? version : "");
    if (log.earlyCount) {
        fwrite(log.early, 1, log.earlyCount, log.file);
        fflush(log.file);
        if (log.console) {
            fwrite(log.early, 1, log.earlyCount, stderr);
            fflush(stderr);
        }
        log.earlyCount = 0;
    }
}

void KMiscTools::closeLog() {
    LogState& log = logState();
    std::lock_guard<std::recursive_mutex> guard(log.lock);
    if (!log.file)
        return;
    logText("End log");
    fclose(log.file);
    log.file = nullptr;
}

int32_t KMiscTools::getMilliseconds() {
    startClock();
    int64_t elapsed = (platform::monotonicNanoseconds() - clockState().start) / 1000000;
    return int32_t(uint32_t(uint64_t(elapsed)));
}

const char* KMiscTools::getDataPath() { return pathState().dataPath; }

const char* KMiscTools::makeFilePath(const char* name) {
    thread_local char result[kPathSize];
    if (!name)
        name = "";
    if (*name == '/' || *name == ':' || *name == '\\')
        ++name;
    if (name[0] && name[1] == ':')
        snprintf(result, sizeof(result), "%s", name);
    else
        snprintf(result, sizeof(result), "%s/%s", pathState().dataPath, name);
    for (char* c = result; *c; ++c)
        if (*c == '\\')
            *c = '/';
    return result;
}

void KMiscTools::setCurrentWindow(KWindow* window) { g_currentWindow = window; }
KWindow* KMiscTools::getCurrentWindow() { return g_currentWindow; }
bool KMiscTools::isPointerHidden() { return g_pointerHidden; }
void KMiscTools::setPointerHidden(bool hidden) { g_pointerHidden = hidden; }

void KMiscTools::initialize() {
    static bool started = false;
    if (started)
        return;
    started = true;
    startClock();
    std::string exe = platform::executablePath();
    size_t slash = exe.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
    snprintf(pathState().dataPath, kPathSize, "%s", folder.c_str());
    logMessage("System: data path is %s", pathState().dataPath);
}

KMiscTools::KMiscTools() { initialize(); }

KMiscTools::~KMiscTools() { closeLog(); }

namespace {
// The engine's system object: set up before the program entry, torn down at exit.
KMiscTools g_miscTools;
} // namespace
