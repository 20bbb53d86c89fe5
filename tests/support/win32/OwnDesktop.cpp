// Linked into every test program of the Windows build.
//
// Under Wine all the tests' windows share one display, and the foreground window is the whole
// desktop's: a test that opens its window while another test's game window is between its
// creation and its first frames takes the foreground from it, and that window's next frame then
// waits for the foreground, as a game sent to the background does, with nobody to click it back
// to the front: the test hung until its timeout. Each test program's main thread moves, before
// any window exists, onto a desktop of its own, whose foreground no other test can take.
//
// Only under Wine: on Windows a desktop other than the input desktop shows nothing and never has
// the foreground. Programs a test starts (the game itself, whose input the tests type on the
// shared display) keep the session's default desktop, which a new process inherits from its
// parent's start-up desktop rather than from the thread that starts it.

#ifdef _WIN32

#include <windows.h>

#include <cstdio>

namespace {

bool underWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct OwnDesktop {
    OwnDesktop() {
        if (!underWine())
            return;
        wchar_t name[64];
        swprintf(name, 64, L"kelvara-test-%lu", static_cast<unsigned long>(GetCurrentProcessId()));
        desktop = CreateDesktopW(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
        // Without it the test still runs, as before, on the shared desktop; say why it may hang.
        if (!desktop || !SetThreadDesktop(desktop))
            fprintf(stderr, "no desktop of the test's own (error %lu): it shares the foreground\n",
                    static_cast<unsigned long>(GetLastError()));
    }
    // Kept open for the whole run: the desktop lives as long as a handle to it.
    HDESK desktop = nullptr;
};

OwnDesktop ownDesktop;

} // namespace

#endif
