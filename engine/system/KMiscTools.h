#pragma once

#include "engine/system/KObjectBase.h"

#include <cstdint>
#include <string>

class KWindow;
struct FT_LibraryRec_;

namespace platform {
struct CrashReport;
}

// Called for every entry of a folder; return false to stop the walk.
typedef bool (*KMiscToolsEnumerateCallback)(const char* name, bool isFolder, void* user);

// Receives the description of a crash: isAssertion, exception code, exception name,
// isAccessViolation, access address, source file, source line, frame count, frame addresses
// and frame module names (both arrays hold kMaxCrashFrames slots).
typedef void (*KMiscToolsCrashCallback)(bool isAssertion, uint32_t code, const char* name,
                                        bool isAccessViolation, uintptr_t accessAddress,
                                        const char* sourceFile, int32_t sourceLine, int32_t frameCount,
                                        const uintptr_t* frames, const char* const* modules);

// Replacements for the calls the system layer makes into the window layer: pumping the current
// window's messages while pause() waits, making a full-screen window give way to a message box,
// and showing or hiding the system pointer around it. A hook left none keeps the normal call
// (KWindow::processEvents, KWindow::suspendFullScreen, KInputPoll::showPointer / hidePointer);
// tests use them to watch those calls.
struct KMiscToolsWindowHooks {
    void (*processEvents)(KWindow* window) = nullptr;
    void (*suspendFullScreen)(KWindow* window) = nullptr;
    void (*setSystemPointerVisible)(bool visible) = nullptr;
};

// The engine's system layer: clock, data path, log, folders, message box, single-instance
// check and crash handler. All state is process-wide; every operation is static.
class KMiscTools : public KObjectBase {
  public:
    static constexpr int kMaxCrashFrames = 40;
    static constexpr int kMaxModuleName = 260;

    KMiscTools();
    ~KMiscTools() override;

    static void initialize();
    static int32_t getMilliseconds();
    static void pause(int32_t ms, bool pumpEvents);
    // Full path of a data file under the executable's folder. The result lives in a per-thread
    // buffer that stays valid until the calling thread's next call.
    static const char* makeFilePath(const char* name);
    static const char* getOSVersionString();
    static const char* getDataPath();
    static void messageBox(const char* caption, const char* text);
    static bool createDirectory(const wchar_t* path);
    static bool fileExists(const char* path);
    static void enumerateFolder(const char* folder, KMiscToolsEnumerateCallback callback, void* user);

    static void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // A log that another running process writes is left alone (it is never truncated): the lines
    // then go to the standard error stream, as they do when the file cannot be made.
    static void enableLog(const char* path, const char* title, const char* version, bool useConsole);
    static void closeLog();
    static bool isLogEnabled();

    static bool checkSingleInstance(const char* gameName);
    // Where the lock and socket go when there is no runtime folder ($XDG_RUNTIME_DIR): the game's
    // own per-user folder.
    static void setSingleInstanceFolder(const char* folder);
    static const wchar_t* getWindowClassName();
    static bool isWindowClassNameSet();

    // With a callback, every crash on any thread is described to it and then ends the process
    // with kCrashExitStatus; with none, crashes are left to the system again.
    static void setCrashHandler(KMiscToolsCrashCallback callback);
    static void crashFilter(const platform::CrashReport& report);
    static constexpr int kCrashExitStatus = 3;

    static void setWindowHooks(const KMiscToolsWindowHooks& hooks);

    static void setCurrentWindow(KWindow* window);
    static KWindow* getCurrentWindow();
    static bool isPointerHidden();
    // The FreeType library the first TrueType font creates; released at exit.
    static FT_LibraryRec_* getFreeTypeLibrary();
    static void setFreeTypeLibrary(FT_LibraryRec_* library);
    static void setPointerHidden(bool hidden);

  private:
    // UTF-8 of a wide text; a value that is no character becomes U+FFFD.
    static std::string toUtf8(const wchar_t* text);
};
