/*
 * Provides the process-wide system services: log, clock, paths, message box and crash handling. A
 * global object runs initialize before the program entry and releases FreeType, the archives and
 * the log at exit. Log lines pass from logMessage through logText to writeLine, which keeps them
 * in memory until enableLog opens a file. A crash arrives through onPlatformCrash at crashFilter,
 * which describes it to the registered callback and ends the process. State that other static
 * initialisers may need sits in function-local statics, so it exists on first use.
 */
#include "engine/system/KMiscTools.h"

#include "engine/resource/KResource.h"
#include "engine/system/KInputPoll.h"
#include "engine/system/KSysLock.h"
#include "engine/window/KWindow.h"

#include "platform/system/Clock.h"
#include "platform/system/Crash.h"
#include "platform/system/Files.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Module.h"
#include "platform/system/Process.h"
#include "platform/system/Thread.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

namespace {

constexpr size_t kEarlyBufferSize = 8192;
constexpr size_t kMessageSize = 2048;
// Room for a full message: 2047 characters, the 10 of "hh:mm:ss: ", a newline and the terminator
// make 2059. Raise it together with kMessageSize.
constexpr size_t kLineSize = 2060;
constexpr size_t kPathSize = 260;

// Function-local so that logging works from any static initialiser, whatever the order.
struct LogState {
    // Recursive because enableLog calls logMessage while already holding it.
    std::recursive_mutex lock;
    FILE* file = nullptr;
    bool console = false;
    bool closeAtExit = false;
    // Lines logged while no file is open, not zero-terminated; earlyCount says how much is used.
    char early[kEarlyBufferSize];
    size_t earlyCount = 0;
};

LogState& logState() {
    static LogState* state = new LogState(); // outlives every static destructor that may log
    return *state;
}

// The first call fixes the zero point of getMilliseconds; later calls return the same value.
int64_t clockStart() {
    static const int64_t start = platform::monotonicNanoseconds();
    return start;
}

struct SystemState {
    char dataPath[kPathSize] = {0};
    char osDescription[256] = {0};
};

SystemState& systemState() {
    static SystemState state;
    return state;
}

void writeLine(LogState& log, const char* line, size_t length) {
    if (log.file) {
        fwrite(line, 1, length, log.file);
        // Flushed line by line, so that what was logged before a crash has left the process's
        // buffers.
        fflush(log.file);
    } else {
        // Once the buffer is full the rest is dropped: with 10 bytes of room a 30-byte line keeps
        // its first 10, and later lines keep nothing until enableLog empties the buffer.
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

// Callers hold the log lock.
void logText(const char* message) {
    LogState& log = logState();
    time_t now = time(nullptr);
    tm local = platform::localTime(now);
    char line[kLineSize];
    int length = snprintf(line, sizeof(line), "%02d:%02d:%02d: %s\n", local.tm_hour, local.tm_min,
                          local.tm_sec, message);
    if (length < 0)
        return;
    // snprintf returns the length it wanted, not what it wrote, so a cut line counts as
    // sizeof(line) - 1 characters. It then also lacks its newline.
    size_t size = size_t(length) < sizeof(line) ? size_t(length) : sizeof(line) - 1;
    writeLine(log, line, size);
}

// "log.txt" gives "log.old.txt": the name with ".old" before its extension.
std::string previousLogPath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name: "run.1/log" gives "run.1/log.old", not
    // a changed folder.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + ".old";
    return path.substr(0, dot) + ".old" + path.substr(dot);
}

// Copies what the open log file holds to the previous log's name, through a temporary file, so
// that the last run's log survives this one (after a crash it is all there is). An empty log
// leaves the previous one alone. Returns the reason when it could not.
const char* keepPreviousLog(FILE* file, const std::string& path) {
    // Moving to the end makes ftell give the file's size. The position is left changed, which is
    // why enableLog seeks back to 0 afterwards.
    if (fseek(file, 0, SEEK_END) != 0)
        return strerror(errno);
    long length = ftell(file);
    if (length < 0)
        return strerror(errno);
    if (length == 0)
        return nullptr;
    std::string contents(size_t(length), '\0');
    rewind(file);
    if (fread(contents.data(), 1, contents.size(), file) != contents.size())
        return ferror(file) ? strerror(errno) : "the log could not be read whole";
    const std::string target = previousLogPath(path);
    const std::string temporary = target + ".tmp";
    FILE* out = platform::openFile(temporary, "wb");
    if (!out)
        return strerror(errno);
    bool written = fwrite(contents.data(), 1, contents.size(), out) == contents.size();
    // The call stands before "&& written" so that it runs even after an earlier failure; in the
    // next line this is what closes the file in every case.
    written = fflush(out) == 0 && written;
    written = fclose(out) == 0 && written;
    // The rename comes only after a complete write, so a failed copy leaves the older log in
    // place.
    if (!written || !platform::renameFile(temporary, target)) {
        // Taken before removeFile, which may change errno.
        const char* reason = strerror(errno);
        platform::removeFile(temporary);
        return reason;
    }
    return nullptr;
}

// Atomic because pause and messageBox may read it on a thread other than the one that sets it.
std::atomic<KWindow*> g_currentWindow{nullptr};
std::atomic<bool> g_pointerHidden{false};
KMiscToolsWindowHooks g_windowHooks;

void pumpToolsWindow(KWindow* window) {
    if (g_windowHooks.processEvents)
        g_windowHooks.processEvents(window);
    else
        window->processEvents();
}

void suspendFullScreen(KWindow* window) {
    if (g_windowHooks.suspendFullScreen)
        g_windowHooks.suspendFullScreen(window);
    else
        window->suspendFullScreen();
}

void setToolsPointerVisible(bool visible) {
    if (g_windowHooks.setSystemPointerVisible)
        g_windowHooks.setSystemPointerVisible(visible);
    else if (visible)
        KInputPoll::showPointer();
    else
        KInputPoll::hidePointer();
}

// Crash state. The lock is made before any crash can happen and never destroyed, so that a
// thread crashing during exit still finds it.
std::atomic<KMiscToolsCrashCallback> g_crashCallback{nullptr};

KSysLock& crashLock() {
    static KSysLock* lock = new KSysLock();
    return *lock;
}

// Static storage, because the names alone take 40 x 260 = 10400 bytes, a lot to ask of a crashing
// thread's stack. Each used entry of modules points into moduleNames, the form the callback
// expects. Filled only while crashLock is held.
struct CrashFrames {
    uintptr_t addresses[KMiscTools::kMaxCrashFrames];
    char moduleNames[KMiscTools::kMaxCrashFrames][KMiscTools::kMaxModuleName];
    const char* modules[KMiscTools::kMaxCrashFrames];
    int32_t count = 0;
};
CrashFrames g_crashFrames;

struct ExceptionName {
    uint32_t code;
    const char* name;
};

constexpr ExceptionName kExceptionNames[] = {
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},
    {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},
    {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},
    {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},
    {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},
    {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},
    {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},
    {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW"},
    {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
    {0x80000004, "EXCEPTION_SINGLE_STEP"},
    {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
};

// Never returns null; a code outside the table gives "UNKNOWN".
const char* exceptionName(uint32_t code) {
    for (const ExceptionName& entry : kExceptionNames)
        if (entry.code == code)
            return entry.name;
    return "UNKNOWN";
}

// Names the module of every frame of the call chain.
void walkStack(const platform::CrashReport& report) {
    CrashFrames& frames = g_crashFrames;
    frames.count = 0;
    // Bounded by both the report and the arrays, so frames past the fortieth are left out. The
    // count rises only after a slot is filled.
    for (int i = 0; i < report.frameCount && i < KMiscTools::kMaxCrashFrames; ++i) {
        frames.addresses[i] = report.frames[i];
        platform::moduleFileName(report.frames[i], frames.moduleNames[i], KMiscTools::kMaxModuleName);
        frames.modules[i] = frames.moduleNames[i];
        frames.count = i + 1;
    }
}

void onPlatformCrash(const platform::CrashReport& report) {
    KMiscTools::crashFilter(report);
}

} // namespace

void KMiscTools::logMessage(const char* format, ...) {
    LogState& log = logState();
    std::lock_guard<std::recursive_mutex> guard(log.lock);
    char message[kMessageSize];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 2047 characters. A null format is not passed on.
    int length = format ? vsnprintf(message, sizeof(message), format, args) : 0;
    va_end(args);
    // After a null format, a formatting error or an empty text the buffer may hold nothing usable,
    // so it is made an empty string; a line with just the time is still logged.
    if (length <= 0)
        message[0] = 0;
    logText(message);
}

void KMiscTools::enableLog(const char* path, const char* title, const char* version, bool useConsole) {
    LogState& log = logState();
    std::lock_guard<std::recursive_mutex> guard(log.lock);
    // The current log is closed first, even when the new path is null or cannot be opened. Lines
    // then collect in the early buffer again.
    if (log.file) {
        logText("End log");
        fclose(log.file);
        log.file = nullptr;
    }
    log.console = useConsole;
    if (useConsole)
        setvbuf(stderr, nullptr, _IONBF, 0);
    if (!path)
        return;
    // Opened without truncation and emptied only once this process holds it, so a second
    // instance cannot wipe the first one's log.
    bool busy = false;
    std::string reason;
    const char* notKept = nullptr;
    FILE* file = platform::openExclusiveFile(path, busy, reason);
    if (file) {
        // Has to come before the truncation, which destroys the contents being copied. A failure
        // here does not stop the new log; it is only reported in it.
        notKept = keepPreviousLog(file, path);
        if (!platform::truncateFile(file) || fseek(file, 0, SEEK_SET) != 0) {
            reason = strerror(errno);
            fclose(file);
            file = nullptr;
        }
    } else if (busy) {
        reason = "another running instance writes it";
    }
    if (!file) {
        // Said on the error stream whether or not the log goes there, so it leaves a trace.
        char line[kMessageSize];
        snprintf(line, sizeof(line), "System: cannot write the log file '%s' (%s), WARNING", path,
                 reason.c_str());
        bool console = log.console;
        // Switched on for this one line and then restored. With no file open, the line also enters
        // the early buffer, so a later successful enableLog writes it to that file.
        log.console = true;
        logText(line);
        log.console = console;
        return;
    }
    // Set before logMessage, so that the start line goes to the file and not to the early buffer.
    log.file = file;
    logMessage("Start log: %s %s", title ? title : "", version ? version : "");
    if (notKept)
        logMessage("System: the previous log could not be kept as '%s' (%s), WARNING",
                   previousLogPath(path).c_str(), notKept);
    // The early lines follow the start line although their times are earlier. Resetting the count
    // keeps them from being written again by a later enableLog.
    if (log.earlyCount) {
        fwrite(log.early, 1, log.earlyCount, log.file);
        fflush(log.file);
        if (log.console) {
            fwrite(log.early, 1, log.earlyCount, stderr);
            fflush(stderr);
        }
        log.earlyCount = 0;
    }
    if (!log.closeAtExit) {
        // Once is enough: every later run would find the log closed.
        log.closeAtExit = true;
        atexit(closeLog);
    }
}

bool KMiscTools::isLogEnabled() {
    LogState& log = logState();
    std::lock_guard<std::recursive_mutex> guard(log.lock);
    return log.file != nullptr;
}

void KMiscTools::closeLog() {
    LogState& log = logState();
    std::lock_guard<std::recursive_mutex> guard(log.lock);
    // Makes repeated calls harmless: both the at-exit handler and the KMiscTools destructor end up
    // here.
    if (!log.file)
        return;
    logText("End log");
    fclose(log.file);
    log.file = nullptr;
}

int32_t KMiscTools::getMilliseconds() {
    // Whole milliseconds since clockStart. The value is cut to 32 bits and turns negative after
    // 2^31 ms, about 24.8 days, so compare times by their difference, as pause does.
    int64_t elapsed = (platform::monotonicNanoseconds() - clockStart()) / 1000000;
    return int32_t(uint32_t(uint64_t(elapsed)));
}

void KMiscTools::pause(int32_t ms, bool pumpEvents) {
    int32_t start = getMilliseconds();
    for (;;) {
        // Unsigned subtraction survives the wrap of the clock: from 2147483640 to -2147483640 it
        // gives 16.
        int32_t elapsed = int32_t(uint32_t(getMilliseconds()) - uint32_t(start));
        if (pumpEvents && elapsed >= 0) {
            // Read again on each turn, since handling events can change the current window. The
            // pump comes before the time check, so even a pause of 0 ms handles events once.
            if (KWindow* window = g_currentWindow.load())
                pumpToolsWindow(window);
        }
        // A negative difference means 2^31 ms or more have passed, so the wait is over as well.
        if (elapsed < 0 || elapsed >= ms)
            return;
        // Sleep rather than spin; while pumping, wake every millisecond to keep the window alive.
        platform::sleepMilliseconds(pumpEvents ? 1 : ms - elapsed);
    }
}

const char* KMiscTools::getDataPath() {
    return systemState().dataPath;
}

const char* KMiscTools::getOSVersionString() {
    return systemState().osDescription;
}

const char* KMiscTools::makeFilePath(const char* name) {
    thread_local char result[kPathSize];
    if (!name)
        name = "";
    // Drops one leading separator, so a name such as "/gfx/a.png" is still taken relative to the
    // data path, not to the root.
    if (*name == '/' || *name == ':' || *name == '\\')
        ++name;
    // A name with a drive, such as "C:\a.png", is used without the data path and becomes
    // "C:/a.png". With data path "/opt/game", "gfx\a.png" becomes "/opt/game/gfx/a.png".
    std::string path =
        name[0] && name[1] == ':' ? std::string(name) : std::string(systemState().dataPath) + "/" + name;
    // Longer paths are silently cut to 259 characters plus the terminator.
    size_t length = path.size() < kPathSize ? path.size() : kPathSize - 1;
    memcpy(result, path.data(), length);
    result[length] = 0;
    for (char* c = result; *c; ++c)
        if (*c == '\\')
            *c = '/';
    return result;
}

void KMiscTools::messageBox(const char* caption, const char* text) {
    // Reads and clears the flag in one step. The old value decides whether the pointer is hidden
    // again after the box.
    bool pointerWasHidden = g_pointerHidden.exchange(false);
    if (pointerWasHidden)
        setToolsPointerVisible(true);
    if (KWindow* window = g_currentWindow.load())
        suspendFullScreen(window);
    // If no box can be shown, its text goes to the log so that the message is not lost.
    if (!platform::showWarningBox(caption, text))
        logMessage("System: message box \"%s\": %s", caption ? caption : "", text ? text : "");
    if (pointerWasHidden) {
        // Set here as well because a window hook, unlike KInputPoll::hidePointer, need not record
        // it.
        g_pointerHidden = true;
        setToolsPointerVisible(false);
    }
}

std::string KMiscTools::toUtf8(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) {
        uint32_t c = uint32_t(*text);
        // Each wide character is taken as a whole code point, so surrogates are not joined: a pair
        // becomes two U+FFFD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three-byte form: U+20AC gives E2 from its top 4 bits, 82 from the middle 6 and AC
            // from the low 6.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool KMiscTools::createDirectory(const wchar_t* path) {
    return path && platform::makeFolder(toUtf8(path));
}

bool KMiscTools::fileExists(const char* path) {
    return path && platform::statPath(path);
}

void KMiscTools::enumerateFolder(const char* folder, KMiscToolsEnumerateCallback callback, void* user) {
    if (!folder || !callback)
        return;
    // The lambda carries the user pointer along and passes on the callback's result, so false
    // still ends the walk.
    platform::enumerateFolder(
        folder, [&](const char* name, bool isFolder) { return callback(name, isFolder, user); });
}

void KMiscTools::setCrashHandler(KMiscToolsCrashCallback callback) {
    crashLock(); // made now, not inside a crash
    // Stored before the platform handler is installed, so that a crash right after installation
    // finds the callback.
    g_crashCallback = callback;
    platform::setCrashCallback(callback ? onPlatformCrash : nullptr);
}

void KMiscTools::crashFilter(const platform::CrashReport& report) {
    const char* name = exceptionName(report.code);
    bool isAccessViolation = report.code == platform::crashcode::AccessViolation;
    // Only an access violation has a meaningful address; other crashes report 0.
    uintptr_t accessAddress = isAccessViolation ? report.faultAddress : 0;
    // Never released: a second crashing thread waits here until the first has ended the process.
    crashLock().acquire();
    // Follows the acquire because it fills the shared g_crashFrames, whose arrays are then handed
    // to the callback.
    walkStack(report);
    if (KMiscToolsCrashCallback callback = g_crashCallback.load())
        callback(false, report.code, name, isAccessViolation, accessAddress, nullptr, 0, g_crashFrames.count,
                 g_crashFrames.addresses, g_crashFrames.modules);
    // A normal exit, so that at-exit work (closing the log) still runs.
    exit(kCrashExitStatus);
}

// Replaces all hooks at once; a member left null brings back the normal call.
void KMiscTools::setWindowHooks(const KMiscToolsWindowHooks& hooks) {
    g_windowHooks = hooks;
}
void KMiscTools::setCurrentWindow(KWindow* window) {
    g_currentWindow = window;
}
KWindow* KMiscTools::getCurrentWindow() {
    return g_currentWindow;
}
bool KMiscTools::isPointerHidden() {
    return g_pointerHidden;
}
// Only records the wish; the system pointer itself is changed by KInputPoll or a hook.
void KMiscTools::setPointerHidden(bool hidden) {
    g_pointerHidden = hidden;
}

void KMiscTools::initialize() {
    static bool started = false;
    if (started)
        return;
    // Set before the work starts, so later calls return at once. The flag has no lock; the first
    // call comes from the global object's constructor.
    started = true;
    SystemState& state = systemState();

    platform::OsInfo os = platform::osInfo();
    snprintf(state.osDescription, sizeof(state.osDescription), "%s %d.%d build %d (%s)", os.system.c_str(),
             os.major, os.minor, os.build, os.name.c_str());
    logMessage("System: running on %s", state.osDescription);

    // The monotonic clock is this system's performance counter and reads the same on every
    // processor, so the main thread is not bound to one: here a binding would also bind every
    // thread started from it later (renderer, sound, loader), which it never should.
    clockStart();
    logMessage("System: using high-performance counter");
    logMessage("System: cpu mask is 0x%lX", platform::currentThreadAffinity());

    std::string exe = platform::executablePath();
    size_t slash = exe.rfind('/');
    // "/opt/game/run" gives "/opt/game"; a path without a slash gives ".", the working folder.
    std::string folder = slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
    snprintf(state.dataPath, kPathSize, "%s", folder.c_str());
    logMessage("System: data path is %s", state.dataPath);

    // Optional: when the module or the function is absent, the step is skipped. In the Win32 API
    // an argument of 0 means the calling thread.
    if (platform::Module* imm = platform::loadModule("imm32.dll")) {
        using DisableIme = int (*)(uint32_t);
        if (auto disable = reinterpret_cast<DisableIme>(platform::getModuleProc(imm, "ImmDisableIME")))
            disable(0);
        platform::freeModule(imm);
    }
}

namespace {
// Created elsewhere and handed over through setFreeTypeLibrary; from then on the KMiscTools
// destructor releases it, so the setter's caller must not.
FT_Library g_freeTypeLibrary = nullptr;
} // namespace

FT_LibraryRec_* KMiscTools::getFreeTypeLibrary() {
    return g_freeTypeLibrary;
}

void KMiscTools::setFreeTypeLibrary(FT_LibraryRec_* library) {
    g_freeTypeLibrary = library;
}

KMiscTools::KMiscTools() {
    initialize();
}

KMiscTools::~KMiscTools() {
    if (FT_Library library = getFreeTypeLibrary()) {
        FT_Done_FreeType(library);
        // Cleared so that getFreeTypeLibrary no longer returns the released library.
        setFreeTypeLibrary(nullptr);
    }
    KResource::removeAllArchives();
    // At-exit handlers and static destructors run in reverse order of registration. When enableLog
    // first ran after the global object was built, its handler has already closed the log and this
    // call finds nothing to do.
    closeLog();
}

namespace {
// The engine's system object: set up before the program entry, torn down at exit.
KMiscTools g_miscTools;
} // namespace
