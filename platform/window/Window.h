#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

// A system window of ours; messages for it are handed to its window procedure.
struct WindowRecord;
using WindowHandle = WindowRecord*;

using WindowProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                     intptr_t lParam);

struct WindowParams {
    std::string title; // UTF-8
    int clientWidth = 0;
    int clientHeight = 0;
    bool popup = false;  // no frame: the full-screen style
    bool centred = true; // centred on the primary screen, else at (x, y)
    int x = 0;
    int y = 0;
    bool openGL = false; // the window will carry an OpenGL context
    bool hidden = false; // created without being shown
    // A window with no display behind it: it has a message queue and a procedure, nothing else.
    bool messageOnly = false;
    WindowProcedure procedure = nullptr;
};

// Brings up the video subsystem on first use; false when no display can be had.
bool initVideo();

WindowHandle createWindow(const WindowParams& params);
void destroyWindow(WindowHandle window);
bool isWindow(WindowHandle window);
// A window made with messageOnly: nothing to draw on.
bool isMessageOnlyWindow(WindowHandle window);
// The system's own window behind ours (an SDL window on Linux, the window handle on Windows).
void* getSystemWindow(WindowHandle window);
// The name the system's window class of the game's windows has from now on (UTF-8); a later
// instance finds the running one's window by it.
void setWindowClassName(const std::string& utf8Name);
void setWindowUserData(WindowHandle window, void* data);
void* getWindowUserData(WindowHandle window);
SDL_Window* getSdlWindow(WindowHandle window);

void setWindowTitle(WindowHandle window, const std::string& utf8Title);
void setWindowPopup(WindowHandle window, bool popup);
void setWindowPosition(WindowHandle window, int x, int y);
void setWindowClientSize(WindowHandle window, int width, int height);
void getWindowClientSize(WindowHandle window, int& width, int& height);
void centreWindow(WindowHandle window);

enum class ShowMode { Normal, Minimized, Hidden };
void showWindow(WindowHandle window, ShowMode mode);
bool isMinimized(WindowHandle window);
// Restores a minimised window and brings it to the front with the input focus.
void raiseWindow(WindowHandle window);
// Without a window manager (off-screen and dummy drivers) every visible window counts as the
// foreground one, so nothing waits for a focus that never comes.
bool isForegroundWindow(WindowHandle window);

// Full screen at the client size: the desktop's own mode when the size is the desktop's, else a
// display-mode change; false when the mode is refused (the window stays as it was).
bool setWindowFullScreen(WindowHandle window, bool fullScreen);
bool isWindowFullScreen(WindowHandle window);

// Every window of ours, oldest first.
std::vector<WindowHandle> allWindows();

// --- Desktop and display modes -------------------------------------------------------------

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int refreshRate = 0;
};

int desktopWidth();
// A captioned window of that client size fits on the primary screen's usable area.
bool framedWindowFits(int clientWidth, int clientHeight);
int desktopHeight();
int desktopBitsPerPixel(); // 32 for 8-8-8 formats
int desktopRefreshRate();  // 0 when unknown
// The modes of the first display in the display's own order.
std::vector<DisplayMode> displayModes();
bool hasDisplayMode(int width, int height, int bitsPerPixel);

// --- Pointer -------------------------------------------------------------------------------

// The pointer in the window's client coordinates: where the last mouse message that was taken
// from the queue for this window put it, or where it was warped.
bool getPointerPosition(WindowHandle window, int& x, int& y);
bool clientToScreen(WindowHandle window, int& x, int& y);
bool warpPointer(WindowHandle window, int x, int y);
// The pointer's display count: up for show, down for hide; visible while it is 0 or more.
int showPointer(bool show);
int pointerDisplayCount();
// Confines the pointer to a rectangle of screen pixels (inclusive corners) inside the window.
bool clipPointer(WindowHandle window, int x1, int y1, int x2, int y2);
void releasePointerClip();

// --- Keyboard ------------------------------------------------------------------------------

// The key with this virtual-key code is held now. Shift, control and menu mean either side.
bool isVirtualKeyDown(uint32_t virtualKey);

// --- Clipboard -----------------------------------------------------------------------------

bool setClipboardText(const std::string& utf8);
std::string getClipboardText();
bool hasClipboardText();

} // namespace platform
