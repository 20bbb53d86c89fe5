/*
 * Holds the list of live windows and answers from it whether a handle is valid, along with the
 * queries that need only records or the mode list.
 */
#include "platform/window/Window.h"

#ifdef _WIN32
#include "platform/window/win32/Win32Window.h"
#else
#include "platform/window/WindowRecord.h"
#endif

#include <algorithm>

// What the window layer keeps of its windows and answers from its own records, on every system.

namespace platform {

// Built on first use, so it doesn't depend on static initialisation order. Callers get the list
// itself and can change it.
std::vector<WindowRecord*>& windowRegistry() {
    static std::vector<WindowRecord*> registry;
    return registry;
}

// Compares pointers without reading through them, so a handle to a deleted record can be tested.
bool isWindow(WindowHandle window) {
    if (!window)
        return false;
    const auto& registry = windowRegistry();
    return std::find(registry.begin(), registry.end(), window) != registry.end();
}

void setWindowUserData(WindowHandle window, void* data) {
    if (isWindow(window))
        window->userData = data;
}

void* getWindowUserData(WindowHandle window) {
    return isWindow(window) ? window->userData : nullptr;
}

// Returns a copy, so windows may be created or destroyed while the caller loops over it.
std::vector<WindowHandle> allWindows() {
    return windowRegistry();
}

bool hasDisplayMode(int width, int height, int bitsPerPixel) {
    for (const DisplayMode& mode : displayModes())
        if (mode.width == width && mode.height == height && mode.bitsPerPixel == bitsPerPixel)
            return true;
    return false;
}

bool getPointerPosition(WindowHandle window, int& x, int& y) {
    if (!isWindow(window))
        return false;
    x = window->pointerX;
    y = window->pointerY;
    return true;
}

} // namespace platform
