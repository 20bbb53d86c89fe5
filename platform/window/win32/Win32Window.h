#pragma once

// The Win32 window layer's own bookkeeping, shared by its source files only.

#include "platform/window/Messages.h"
#include "platform/window/Window.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct WindowRecord {
    HWND hwnd = nullptr; // none for a message-only record
    WindowProcedure procedure = nullptr;
    void* userData = nullptr;
    bool messageOnly = false;
    bool popup = false;
    bool fullScreen = false;
    bool displayModeChanged = false;
    RECT framedPlace{}; // where the framed window stood before it went full screen
    // The client size asked for last: the system keeps a framed window within the screen, so a
    // client as large as the desktop is asked for (to go full screen at the desktop's size) but
    // not had.
    int requestedWidth = 0;
    int requestedHeight = 0;
    // The pointer as the messages taken from the queue last put it.
    int pointerX = 0;
    int pointerY = 0;
    // The pointer as the newest system message put it (for messages made after it).
    int latestPointerX = 0;
    int latestPointerY = 0;
};

std::vector<WindowRecord*>& windowRegistry();
WindowRecord* findWindow(HWND hwnd);
// Registers the window class (once) and answers its name.
const wchar_t* windowClassName();
// The cursor shown while the pointer is over a window of ours.
HCURSOR currentCursor();

} // namespace platform
