/*
 * Answers questions about the running process, its user and the system, and turns the loss of the
 * console into a close request for the game's windows. Paths are handed out as UTF-8 with '/'
 * separators, and an empty string means the system gave no answer. quitOnHangUp has to run on the
 * thread that owns the windows, because the console handler only looks for windows of the thread
 * recorded there.
 */
#include "platform/system/Process.h"

#include "platform/system/WindowsVersion.h"
#include "platform/system/win32/WideText.h"

#include <windows.h>

#include <malloc.h>

#include <vector>

namespace platform {

uint32_t currentProcessId() {
    return uint32_t(GetCurrentProcessId());
}

std::string executablePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return std::string();
        // A path that does not fit is cut and the length returned equals the buffer size, so only
        // a smaller length proves it is whole. The buffer then doubles, from 260 to 520 and on.
        if (length < buffer.size())
            break;
        buffer.resize(buffer.size() * 2);
    }
    // The rest of the layer takes '/' as the separator.
    std::string path = narrow(buffer.data());
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

std::string currentFolder() {
    // Without a buffer the call returns the size needed, including the terminating null.
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0)
        return std::string();
    std::wstring buffer(length, L'\0');
    if (GetCurrentDirectoryW(length, buffer.data()) == 0)
        return std::string();
    // The buffer still ends in that null, and going through c_str() stops the text there.
    std::string path = narrow(buffer.c_str());
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool changeFolder(const std::string& path) {
    return !path.empty() && SetCurrentDirectoryW(widen(path).c_str()) != 0;
}

OsInfo osInfo() {
    OsInfo info;
    info.system = "Windows";
    OSVERSIONINFOEXW version{};
    // The call reads this size to learn that it was given the extended structure, which carries
    // wProductType.
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The report names the version a program is told, which is what the version table is for.
    BOOL known = GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version));
#pragma GCC diagnostic pop
    if (known) {
        info.major = int(version.dwMajorVersion);
        info.minor = int(version.dwMinorVersion);
        info.build = int(version.dwBuildNumber & 0xFFFF);
        info.version = narrow(version.szCSDVersion);
    }
    // Major 6, minor 1 and build 7601 read "6.1.7601".
    info.release = std::to_string(info.major) + "." + std::to_string(info.minor) + "." + std::to_string(info.build);
    SYSTEM_INFO system{};
    // The native call is used because GetSystemInfo tells a 32-bit program on 64-bit Windows that
    // the processor is x86.
    GetNativeSystemInfo(&system);
    switch (system.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
        info.machine = "x86_64";
        break;
    case PROCESSOR_ARCHITECTURE_INTEL:
        info.machine = "x86";
        break;
    case PROCESSOR_ARCHITECTURE_ARM64:
        info.machine = "aarch64";
        break;
    default:
        info.machine = "unknown";
        break;
    }
    info.name = windowsVersionName(info.major, info.minor, version.wProductType == VER_NT_WORKSTATION, info.version);
    return info;
}

// Asks the system first and falls back to the USERNAME variable, which anyone starting the process
// can set.
std::string userName() {
    wchar_t buffer[257] = {};
    DWORD length = DWORD(sizeof(buffer) / sizeof(buffer[0]));
    if (GetUserNameW(buffer, &length))
        return narrow(buffer);
    if (const wchar_t* name = _wgetenv(L"USERNAME"))
        return narrow(name);
    return std::string();
}

namespace {
// Written by quitOnHangUp before the handler is registered, then read on the separate thread
// Windows runs console handlers on.
DWORD g_mainThread = 0;

BOOL CALLBACK closeWindow(HWND window, LPARAM) {
    // Posting returns at once, so the handler's thread does not wait for the window; returning
    // TRUE carries on to the next one.
    PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// The console going away (closed, log-off, shut-down) ends the game as closing its window does.
BOOL WINAPI onConsoleEvent(DWORD event) {
    // FALSE passes events such as Ctrl+C on to the next handler, by default the one that ends the
    // process.
    if (event != CTRL_CLOSE_EVENT && event != CTRL_LOGOFF_EVENT && event != CTRL_SHUTDOWN_EVENT)
        return FALSE;
    EnumThreadWindows(g_mainThread, closeWindow, 0);
    return TRUE;
}
} // namespace

void releaseFreedMemory() {
    _heapmin();
}

void keepLargeBlocksApart() {
    // The system's heap already gives a block this large pages of its own.
}

void quitOnHangUp() {
    g_mainThread = GetCurrentThreadId();
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

} // namespace platform
