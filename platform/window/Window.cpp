/*
 * Implements the window layer on top of SDL. A handle is a pointer to a heap record kept in
 * windowRegistry(), and calls that take one look it up there before reading it, so a stale or null
 * handle gives a harmless default result. Message-only windows have a record without an SDL
 * window, which the calls here test for separately. The video subsystem starts lazily through
 * initVideo(), so the desktop and clipboard queries work before a window exists. The pointer's
 * display count and clip flag are shared by all windows.
 */
#include "platform/window/Window.h"

#include "platform/window/MessageQueue.h"
#include "platform/window/Messages.h"
#include "platform/window/WindowRecord.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Starts at 0, which means visible. It is counted even before video is up, and initVideo() applies
// it then.
int g_pointerCount = 0;
// Set by a successful clipPointer(), so that releasePointerClip() can return at once when there is
// nothing to undo.
bool g_pointerClipped = false;

// Drivers with no window manager: focus never comes, so visible windows count as in front.
bool hasWindowManager() {
    // SDL returns null while no video driver is running, which counts as having no window manager.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

} // namespace

// The sdl test leaves out message-only records, whose sdlId stays 0. Null means that the id
// belongs to no registered window.
WindowRecord* findSdlWindow(uint32_t sdlId) {
    for (WindowRecord* record : windowRegistry())
        if (record->sdl && record->sdlId == sdlId)
            return record;
    return nullptr;
}

bool videoReady() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// Can be called repeatedly: once video is up it returns before any of the one-time setup below.
bool initVideo() {
    if (videoReady())
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    SDL_DisableScreenSaver();
    // Events nobody here reads would pile up in SDL's queue until input gets dropped: keep them
    // out. Touch screens still arrive as the mouse events SDL makes of them.
    for (uint32_t type : {uint32_t(SDL_CLIPBOARDUPDATE), uint32_t(SDL_DROPFILE), uint32_t(SDL_DROPTEXT),
                          uint32_t(SDL_DROPBEGIN), uint32_t(SDL_DROPCOMPLETE), uint32_t(SDL_FINGERDOWN),
                          uint32_t(SDL_FINGERUP), uint32_t(SDL_FINGERMOTION), uint32_t(SDL_DOLLARGESTURE),
                          uint32_t(SDL_DOLLARRECORD), uint32_t(SDL_MULTIGESTURE)})
        SDL_EventState(type, SDL_IGNORE);
    // Catches up with showPointer() calls made before video was up: one early hide leaves the
    // count at -1, so the pointer starts hidden.
    SDL_ShowCursor(g_pointerCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

// Returns null with nothing registered when video or the SDL window can't be had. Otherwise the
// record lives until destroyWindow() deletes it.
WindowHandle createWindow(const WindowParams& params) {
    auto* record = new WindowRecord();
    record->procedure = params.procedure;
    record->messageOnly = params.messageOnly;
    record->popup = params.popup;
    if (!params.messageOnly) {
        if (!initVideo()) {
            delete record;
            return nullptr;
        }
        // Hidden at first, so that the window appears only after its record is registered, and not
        // at all when params.hidden is set.
        uint32_t flags = SDL_WINDOW_HIDDEN;
        if (params.openGL)
            flags |= SDL_WINDOW_OPENGL;
        if (params.popup)
            flags |= SDL_WINDOW_BORDERLESS;
        int x = params.centred ? int(SDL_WINDOWPOS_CENTERED) : params.x;
        int y = params.centred ? int(SDL_WINDOWPOS_CENTERED) : params.y;
        record->sdl =
            SDL_CreateWindow(params.title.c_str(), x, y, params.clientWidth, params.clientHeight, flags);
        if (!record->sdl) {
            delete record;
            return nullptr;
        }
        // The id is what findSdlWindow() uses to get from SDL back to this record.
        record->sdlId = SDL_GetWindowID(record->sdl);
    }
    windowRegistry().push_back(record);
    if (record->sdl && !params.hidden)
        SDL_ShowWindow(record->sdl);
    return record;
}

// The order matters: the procedure gets kWmDestroy while the handle is still valid and its SDL
// window exists. Then the record leaves the registry, so isWindow() turns false, and the memory
// goes last because the steps before it still use the pointer.
void destroyWindow(WindowHandle window) {
    if (!isWindow(window))
        return;
    sendMessage(window, kWmDestroy, 0, 0);
    auto& registry = windowRegistry();
    registry.erase(std::remove(registry.begin(), registry.end(), window), registry.end());
    dropMessages(window);
    if (window->sdl)
        SDL_DestroyWindow(window->sdl);
    delete window;
}

// Tests for the missing SDL window, not the messageOnly flag. The two agree because createWindow()
// fails when an ordinary window gets no SDL window. A stale handle gives false.
bool isMessageOnlyWindow(WindowHandle window) {
    return isWindow(window) && !window->sdl;
}

// SDL's windows have no class a later instance could look for (the lock file serves instead).
void setWindowClassName(const std::string&) {}

void* getSystemWindow(WindowHandle window) {
    return isWindow(window) ? window->sdl : nullptr;
}

SDL_Window* getSdlWindow(WindowHandle window) {
    return isWindow(window) ? window->sdl : nullptr;
}

void setWindowTitle(WindowHandle window, const std::string& utf8Title) {
    if (isWindow(window) && window->sdl)
        SDL_SetWindowTitle(window->sdl, utf8Title.c_str());
}

void setWindowPopup(WindowHandle window, bool popup) {
    if (!isWindow(window))
        return;
    // Kept for framedWindowFits(), which skips popup windows when it looks for a frame to measure.
    window->popup = popup;
    if (window->sdl)
        SDL_SetWindowBordered(window->sdl, popup ? SDL_FALSE : SDL_TRUE);
}

void setWindowPosition(WindowHandle window, int x, int y) {
    if (isWindow(window) && window->sdl)
        SDL_SetWindowPosition(window->sdl, x, y);
}

void setWindowClientSize(WindowHandle window, int width, int height) {
    if (isWindow(window) && window->sdl)
        SDL_SetWindowSize(window->sdl, width, height);
}

void getWindowClientSize(WindowHandle window, int& width, int& height) {
    // Cleared first, so an invalid or message-only window reports 0 by 0 instead of leaving the
    // caller's values.
    width = height = 0;
    if (isWindow(window) && window->sdl)
        SDL_GetWindowSize(window->sdl, &width, &height);
}

void centreWindow(WindowHandle window) {
    if (isWindow(window) && window->sdl)
        SDL_SetWindowPosition(window->sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void showWindow(WindowHandle window, ShowMode mode) {
    if (!isWindow(window) || !window->sdl)
        return;
    switch (mode) {
    case ShowMode::Normal:
        SDL_ShowWindow(window->sdl);
        // Showing alone doesn't bring back a minimised window, so that state is undone separately.
        if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED)
            SDL_RestoreWindow(window->sdl);
        break;
    case ShowMode::Minimized:
        SDL_MinimizeWindow(window->sdl);
        break;
    case ShowMode::Hidden:
        SDL_HideWindow(window->sdl);
        break;
    }
}

bool isMinimized(WindowHandle window) {
    return isWindow(window) && window->sdl && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED);
}

// Showing and restoring come before raising, since a hidden or minimised window can't usefully
// take the front. pollSingleInstance() calls this for every registered window, so message-only
// ones must pass through without effect.
void raiseWindow(WindowHandle window) {
    if (!isWindow(window) || !window->sdl)
        return;
    SDL_ShowWindow(window->sdl);
    if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(window->sdl);
    SDL_RaiseWindow(window->sdl);
}

bool isForegroundWindow(WindowHandle window) {
    if (!isWindow(window))
        return false;
    // A message-only window has no focus to lose, so it counts as in front.
    if (!window->sdl)
        return true;
    uint32_t flags = SDL_GetWindowFlags(window->sdl);
    if (!hasWindowManager())
        return !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
    return (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// The current client size picks the kind of full screen. On a 1920x1080 desktop, a 1920x1080
// window takes the desktop kind with no mode change, while a 1280x720 one needs a display mode of
// exactly that size.
bool setWindowFullScreen(WindowHandle window, bool fullScreen) {
    if (!isWindow(window) || !window->sdl)
        return false;
    if (!fullScreen)
        return SDL_SetWindowFullscreen(window->sdl, 0) == 0;
    // Without a window manager nobody moves a window that goes full screen: it would keep its
    // windowed place, off the screen's corner, while SDL counts it at the corner (and pointer
    // positions with it). Put there first; a window manager places it again anyway.
    SDL_Rect bounds{};
    // SDL reports a negative index on failure; max() turns that into the first display.
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window->sdl)), &bounds) == 0)
        SDL_SetWindowPosition(window->sdl, bounds.x, bounds.y);
    int width = 0, height = 0;
    SDL_GetWindowSize(window->sdl, &width, &height);
    if (width == desktopWidth() && height == desktopHeight())
        return SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    // The display's own list, not its closest match: a size it has no mode for is refused.
    int display = std::max(0, SDL_GetWindowDisplayIndex(window->sdl));
    SDL_DisplayMode found{};
    bool matched = false;
    int count = SDL_GetNumDisplayModes(display);
    // Stops at the first mode of the right size, so found still holds that mode after the loop.
    for (int i = 0; i < count && !matched; ++i)
        matched = SDL_GetDisplayMode(display, i, &found) == 0 && found.w == width && found.h == height;
    if (!matched)
        return false;
    // Must come before the switch below, because SDL_WINDOW_FULLSCREEN uses the mode stored for
    // the window.
    if (SDL_SetWindowDisplayMode(window->sdl, &found) != 0)
        return false;
    return SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) == 0;
}

bool isWindowFullScreen(WindowHandle window) {
    return isWindow(window) && window->sdl &&
           (SDL_GetWindowFlags(window->sdl) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

// --- Desktop and display modes -------------------------------------------------------------

namespace {

// Reads the first display, starting video if needed. The desktop getters turn a failure into 0.
bool desktopMode(SDL_DisplayMode& mode) {
    return initVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0;
}

// SDL counts only the colour bits, so 8-8-8 with a padding byte gives 24 and is reported as 32; a
// 5-6-5 format stays 16.
int bitsOf(uint32_t format) {
    int bits = int(SDL_BITSPERPIXEL(format));
    return bits == 24 ? 32 : bits;
}

} // namespace

int desktopWidth() {
    SDL_DisplayMode mode{};
    return desktopMode(mode) ? mode.w : 0;
}

bool framedWindowFits(int clientWidth, int clientHeight) {
    if (!initVideo())
        return false;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return false;
    // The frame is the window manager's: take it from a window of ours when there is one.
    int top = 0, left = 0, bottom = 0, right = 0;
    // Popups have no frame to measure. When no window yields one, the borders count as 0 and only
    // the client size is tested. With a usable height of 1040, a top border of 28 and a bottom one
    // of 1, a client height of 1011 just fits.
    for (WindowRecord* record : windowRegistry()) {
        if (record->sdl && !record->popup &&
            SDL_GetWindowBordersSize(record->sdl, &top, &left, &bottom, &right) == 0)
            break;
    }
    return clientWidth + left + right <= usable.w && clientHeight + top + bottom <= usable.h;
}

int desktopHeight() {
    SDL_DisplayMode mode{};
    return desktopMode(mode) ? mode.h : 0;
}

int desktopBitsPerPixel() {
    SDL_DisplayMode mode{};
    return desktopMode(mode) ? bitsOf(mode.format) : 0;
}

int desktopRefreshRate() {
    SDL_DisplayMode mode{};
    return desktopMode(mode) ? mode.refresh_rate : 0;
}

// Empty without video; a mode that can't be read ends the list, keeping those before it.
std::vector<DisplayMode> displayModes() {
    std::vector<DisplayMode> modes;
    if (!initVideo())
        return modes;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0)
            break;
        modes.push_back({mode.w, mode.h, bitsOf(mode.format), mode.refresh_rate});
    }
    return modes;
}

// --- Pointer -------------------------------------------------------------------------------

bool clientToScreen(WindowHandle window, int& x, int& y) {
    if (!isWindow(window))
        return false;
    // A message-only window has no place on the screen, so its coordinates pass through unchanged
    // and still count as success.
    if (window->sdl) {
        int left = 0, top = 0;
        SDL_GetWindowPosition(window->sdl, &left, &top);
        x += left;
        y += top;
    }
    return true;
}

bool warpPointer(WindowHandle window, int x, int y) {
    if (!isWindow(window))
        return false;
    if (window->sdl)
        SDL_WarpMouseInWindow(window->sdl, x, y);
    // Both positions are set at once, so getPointerPosition() gives the new place without waiting
    // for a motion event to pass through the queue.
    window->pointerX = window->latestPointerX = x;
    window->pointerY = window->latestPointerY = y;
    return true;
}

// Calls nest: two hides take the count from 0 to -2, and only the second show after them makes the
// pointer visible again.
int showPointer(bool show) {
    g_pointerCount += show ? 1 : -1;
    if (videoReady())
        SDL_ShowCursor(g_pointerCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_pointerCount;
}

int pointerDisplayCount() {
    return g_pointerCount;
}

bool clipPointer(WindowHandle window, int x1, int y1, int x2, int y2) {
    if (!isWindow(window))
        return false;
    if (!window->sdl)
        return true;
    int left = 0, top = 0;
    SDL_GetWindowPosition(window->sdl, &left, &top);
    // Turns screen pixels into window coordinates; the +1 is for the inclusive corners. With the
    // window at (100, 50), corners (100, 50) and (739, 529) give a 640x480 rectangle at (0, 0).
    SDL_Rect rect{x1 - left, y1 - top, x2 - x1 + 1, y2 - y1 + 1};
    if (SDL_SetWindowMouseRect(window->sdl, &rect) != 0)
        return false;
    g_pointerClipped = true;
    return true;
}

void releasePointerClip() {
    if (!g_pointerClipped)
        return;
    // The flag doesn't say which window was clipped, so the rectangle is removed from each one.
    for (WindowRecord* record : windowRegistry())
        if (record->sdl)
            SDL_SetWindowMouseRect(record->sdl, nullptr);
    g_pointerClipped = false;
}

// --- Clipboard -----------------------------------------------------------------------------

bool setClipboardText(const std::string& utf8) {
    return initVideo() && SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::string getClipboardText() {
    if (!initVideo())
        return std::string();
    // SDL hands over an allocated string, so it is copied before being freed with SDL's own
    // function.
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

bool hasClipboardText() {
    return initVideo() && SDL_HasClipboardText() == SDL_TRUE;
}

} // namespace platform
