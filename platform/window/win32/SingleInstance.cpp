#include "platform/window/SingleInstance.h"

#include "platform/system/win32/WideText.h"
#include "platform/window/win32/Win32Window.h"

namespace platform {

namespace {
HANDLE g_mutex = nullptr;
} // namespace

// The folder serves the lock file on Linux; a named mutex needs none.
void setSingleInstanceFolder(const std::string&) {}

// One running instance per name: a named mutex of the session, which the system drops with the
// process that made it, however it ends. A later instance raises the first one's window itself
// (the window of that class, or the pop-up it shows).
InstanceClaim claimSingleInstance(const std::string& name) {
    if (g_mutex)
        return InstanceClaim::First;
    std::wstring className = widen(name);
    std::wstring safeName = className;
    for (wchar_t& c : safeName)
        if (c == L'\\')
            c = L'_'; // the one character a mutex name may not hold
    std::wstring mutexName = L"Local\\" + safeName;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (!mutex)
        return InstanceClaim::Failed;
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
        g_mutex = mutex;
        return InstanceClaim::First;
    }
    CloseHandle(mutex);
    if (HWND first = FindWindowW(className.c_str(), nullptr)) {
        HWND shown = GetLastActivePopup(first);
        if (!shown)
            shown = first;
        if (IsIconic(shown))
            ShowWindow(shown, SW_RESTORE);
        SetForegroundWindow(shown);
    }
    return InstanceClaim::Running;
}

// Later instances raise the window themselves: no request reaches this one.
int singleInstanceRaiseCount() {
    return 0;
}

} // namespace platform
