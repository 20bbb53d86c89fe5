/*
 * Carries out the portable window calls with Win32. A window is a WindowRecord, listed in
 * windowRegistry and handed out as its own handle, with a system window behind it unless it is
 * message-only. What the system sends comes back through systemProcedure, which finds the record
 * by its HWND and queues activation, closing and some system commands for the game instead of
 * acting on them. Sizes are given as client sizes, and frameFor turns them into outer ones. Going
 * full screen uses the client size requested last, so that size has to be set first. The pointer
 * and clipboard calls at the end work on state the whole desktop shares.
 */
#include "platform/window/Window.h"

#include "platform/system/win32/WideText.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/win32/Win32Window.h"

#include <algorithm>

namespace platform {

namespace {

// Kept in step with the system's own ShowCursor count: the pointer is visible at 0 and above,
// hidden below.
int g_pointerCount = 0;
// Set only by a clip that clipPointer made, so that releasePointerClip leaves alone a clip it
// knows nothing of.
bool g_pointerClipped = false;
std::wstring g_className = L"__dezud_default_wclass_";

// Messages of a window without a record, such as one destroyWindow has already unlisted, go
// straight to the default handling. Returning 0 from a case keeps that default from running as
// well.
LRESULT CALLBACK systemProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* window = findWindow(hwnd);
    if (window) {
        switch (message) {
        case WM_ACTIVATE:
            queueMessage(window, kWmActivate, wParam, lParam, GetMessageTime());
            return 0;
        // The default handling would destroy the system window at once and leave the record with a
        // dead HWND. Queued instead, the close is the game's to act on, and the window goes
        // through destroyWindow.
        case WM_CLOSE:
            queueMessage(window, kWmClose, 0, 0, GetMessageTime());
            return 0;
        // The system uses the low four bits of wParam for itself, so they are masked off before
        // comparing: 0xF063 still counts as SC_CLOSE, 0xF060.
        case WM_SYSCOMMAND:
            // The menu a lone Alt would open stops the game's loop while it is open.
            if ((wParam & 0xFFF0) == SC_KEYMENU)
                return 0;
            if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER ||
                (wParam & 0xFFF0) == SC_CLOSE) {
                queueMessage(window, kWmSysCommand, wParam, lParam, GetMessageTime());
                return 0;
            }
            break;
        case WM_SETCURSOR:
            // Only the client area gets the game's cursor; over the border and caption the default
            // handling picks the sizing arrows and the like. TRUE ends the search for a cursor.
            if (LOWORD(lParam) == HTCLIENT) {
                SetCursor(g_pointerCount >= 0 ? currentCursor() : nullptr);
                return TRUE;
            }
            break;
        case WM_ERASEBKGND:
            return 1; // the game paints every pixel itself
        default:
            break;
        }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// WS_VISIBLE is left out on purpose: createWindow makes the window hidden, and whoever rewrites
// the style of a living window has to add the flag back.
DWORD styleFor(bool popup) {
    return popup ? WS_POPUP : (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
}

// The outer rectangle for a client area placed at 0, 0, so left and top are zero or negative. With
// a border of 3 and a caption of 23, a 640x480 client gives -3, -26, 643, 483; a pop-up gives 0,
// 0, 640, 480.
RECT frameFor(int clientWidth, int clientHeight, bool popup) {
    RECT rect{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&rect, styleFor(popup), FALSE, 0);
    return rect;
}

// The primary screen less the taskbar. If the system does not answer, the whole screen set
// beforehand stands.
RECT workArea() {
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

} // namespace

// Message-only records hold a null HWND, hence the first test: without it a null handle, as thread
// messages carry, would match the first of them.
WindowRecord* findWindow(HWND hwnd) {
    for (WindowRecord* record : windowRegistry())
        if (record->hwnd && record->hwnd == hwnd)
            return record;
    return nullptr;
}

// Applies to windows created from now on, as a system window keeps the class it was made with.
// claimSingleInstance looks for the first instance's window by class, so it can only raise it if
// given this same name.
void setWindowClassName(const std::string& utf8Name) {
    if (!utf8Name.empty())
        g_className = widen(utf8Name);
}

// The name registered last is remembered, and a changed one is registered on the next call. On
// failure it stays as it was, so a later call tries again. The pointer answered is into the static
// string and holds until another name is registered.
const wchar_t* windowClassName() {
    static std::wstring registered;
    if (registered != g_className) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        // Double clicks come as their own messages; each window has its own device context,
        // which the OpenGL context keeps.
        windowClass.style = CS_DBLCLKS | CS_OWNDC;
        windowClass.lpfnWndProc = systemProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        // The program's own icon resource number 1, or the system's default icon where there is
        // none.
        windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        if (!windowClass.hIcon)
            windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        windowClass.hCursor = nullptr; // set for every move over the window (WM_SETCURSOR)
        windowClass.lpszClassName = g_className.c_str();
        if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return nullptr;
        registered = g_className;
    }
    return registered.c_str();
}

bool initVideo() {
    return windowClassName() != nullptr;
}

// The caller gets a raw pointer that stays valid until destroyWindow deletes it. A message-only
// window is just a listed record and needs no window class; for the others null is answered, with
// nothing left listed, if the class or the system window cannot be made.
WindowHandle createWindow(const WindowParams& params) {
    auto* record = new WindowRecord();
    record->procedure = params.procedure;
    record->messageOnly = params.messageOnly;
    record->popup = params.popup;
    record->requestedWidth = params.clientWidth;
    record->requestedHeight = params.clientHeight;
    if (!params.messageOnly) {
        const wchar_t* className = windowClassName();
        if (!className) {
            delete record;
            return nullptr;
        }
        RECT frame = frameFor(params.clientWidth, params.clientHeight, params.popup);
        int width = frame.right - frame.left, height = frame.bottom - frame.top;
        // The frame's left and top are negative, so params.x and params.y place the client area,
        // not the outer corner. With a 3-pixel border, x 100 puts the outer edge at 97 and the
        // client at 100.
        int x = params.x + frame.left, y = params.y + frame.top;
        if (params.centred) {
            // Centres the outer window on the primary screen: 806 wide on 1920 gives (1920 - 806)
            // / 2 = 557.
            x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
            y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
        }
        windowRegistry().push_back(record); // messages sent during creation find it
        record->hwnd = CreateWindowExW(0, className, widen(params.title).c_str(), styleFor(params.popup), x, y,
                                       width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!record->hwnd) {
            windowRegistry().pop_back();
            delete record;
            return nullptr;
        }
        // Shown only once the HWND is in the record, so that the activation this causes finds the
        // record and is queued.
        if (!params.hidden) {
            ShowWindow(record->hwnd, SW_SHOW);
            SetForegroundWindow(record->hwnd);
        }
        return record;
    }
    windowRegistry().push_back(record);
    return record;
}

// The order matters. The procedure hears kWmDestroy while the record and its system window are
// still whole, and the display mode is restored while there is a window to restore. The record is
// unlisted before DestroyWindow, so messages sent during it go to the default handling and none is
// queued for a record about to be deleted.
void destroyWindow(WindowHandle window) {
    if (!isWindow(window))
        return;
    sendMessage(window, kWmDestroy, 0, 0);
    if (window->fullScreen)
        setWindowFullScreen(window, false);
    auto& registry = windowRegistry();
    registry.erase(std::remove(registry.begin(), registry.end(), window), registry.end());
    dropMessages(window);
    if (window->hwnd)
        DestroyWindow(window->hwnd);
    delete window;
}

bool isMessageOnlyWindow(WindowHandle window) {
    return isWindow(window) && !window->hwnd;
}

void* getSystemWindow(WindowHandle window) {
    return isWindow(window) ? window->hwnd : nullptr;
}

void setWindowTitle(WindowHandle window, const std::string& utf8Title) {
    if (isWindow(window) && window->hwnd)
        SetWindowTextW(window->hwnd, widen(utf8Title).c_str());
}

// The client size is read before the style changes, because the new frame takes a different share
// of the same outer size. The window is then resized around that client: 640x480 stays 640x480
// with or without a border. The outer top left corner does not move.
void setWindowPopup(WindowHandle window, bool popup) {
    if (!isWindow(window))
        return;
    window->popup = popup;
    if (!window->hwnd)
        return;
    int width = 0, height = 0;
    getWindowClientSize(window, width, height);
    // Visibility is a style bit too, so it is carried over from the old style. The new frame only
    // takes effect with SWP_FRAMECHANGED below.
    SetWindowLongPtrW(window->hwnd, GWL_STYLE, LONG_PTR(styleFor(popup) | (GetWindowLongPtrW(window->hwnd, GWL_STYLE) & WS_VISIBLE)));
    RECT frame = frameFor(width, height, popup);
    SetWindowPos(window->hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
}

// Places the outer corner, frame included, unlike the position given to createWindow, which is
// that of the client area.
void setWindowPosition(WindowHandle window, int x, int y) {
    if (isWindow(window) && window->hwnd)
        SetWindowPos(window->hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void setWindowClientSize(WindowHandle window, int width, int height) {
    if (!isWindow(window) || !window->hwnd)
        return;
    // Remembered whatever size the system then grants, since setWindowFullScreen goes by this
    // request and not by the real client size.
    window->requestedWidth = width;
    window->requestedHeight = height;
    RECT frame = frameFor(width, height, window->popup);
    SetWindowPos(window->hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Answers 0 by 0 for an invalid handle, a message-only window or a failed query, so callers need
// no separate check.
void getWindowClientSize(WindowHandle window, int& width, int& height) {
    width = height = 0;
    RECT client{};
    if (isWindow(window) && window->hwnd && GetClientRect(window->hwnd, &client)) {
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
}

void centreWindow(WindowHandle window) {
    RECT place{};
    if (!isWindow(window) || !window->hwnd || !GetWindowRect(window->hwnd, &place))
        return;
    int width = place.right - place.left, height = place.bottom - place.top;
    SetWindowPos(window->hwnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void showWindow(WindowHandle window, ShowMode mode) {
    if (!isWindow(window) || !window->hwnd)
        return;
    switch (mode) {
    case ShowMode::Normal:
        // SW_SHOW leaves a minimized window minimized; only SW_RESTORE opens it again.
        ShowWindow(window->hwnd, IsIconic(window->hwnd) ? SW_RESTORE : SW_SHOW);
        break;
    case ShowMode::Minimized:
        ShowWindow(window->hwnd, SW_MINIMIZE);
        break;
    case ShowMode::Hidden:
        ShowWindow(window->hwnd, SW_HIDE);
        break;
    }
}

bool isMinimized(WindowHandle window) {
    return isWindow(window) && window->hwnd && IsIconic(window->hwnd);
}

void raiseWindow(WindowHandle window) {
    if (!isWindow(window) || !window->hwnd)
        return;
    ShowWindow(window->hwnd, IsIconic(window->hwnd) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(window->hwnd);
    // Focus is set by hand because systemProcedure answers WM_ACTIVATE itself, and so the default
    // handling that would set it does not run.
    SetFocus(window->hwnd);
}

bool isForegroundWindow(WindowHandle window) {
    if (!isWindow(window))
        return false;
    // A message-only window has nothing that could be behind another, so it counts as in front.
    if (!window->hwnd)
        return true;
    return GetForegroundWindow() == window->hwnd;
}

// Entering can fail, and does so before the window is touched: an unknown or refused display mode
// leaves it framed. Leaving succeeds at once if the window was not full screen.
bool setWindowFullScreen(WindowHandle window, bool fullScreen) {
    if (!isWindow(window) || !window->hwnd)
        return false;
    if (!fullScreen) {
        if (!window->fullScreen)
            return true;
        // A null mode returns the display to its stored settings. It is skipped when the window
        // went full screen at the desktop's size, as nothing was changed then.
        if (window->displayModeChanged)
            ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr);
        window->displayModeChanged = false;
        window->fullScreen = false;
        SetWindowLongPtrW(window->hwnd, GWL_STYLE, LONG_PTR(styleFor(window->popup) | WS_VISIBLE));
        const RECT& place = window->framedPlace;
        // HWND_NOTOPMOST undoes the HWND_TOPMOST of entering; otherwise the framed window would
        // stay above all ordinary ones.
        SetWindowPos(window->hwnd, HWND_NOTOPMOST, place.left, place.top, place.right - place.left,
                     place.bottom - place.top, SWP_FRAMECHANGED);
        return true;
    }
    int width = window->requestedWidth, height = window->requestedHeight;
    // On a 1920x1080 desktop a request for 1920x1080 needs no mode change and just covers the
    // screen, while 800x600 has to be found among the display's modes.
    bool desktopSize = width == desktopWidth() && height == desktopHeight();
    if (!desktopSize) {
        // The display's own list, not its closest match: a size it has no mode for is refused.
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        bool matched = false;
        // The test of matched comes first, so the loop stops before another call could overwrite
        // the mode that matched.
        for (DWORD i = 0; !matched && EnumDisplaySettingsW(nullptr, i, &mode); ++i)
            matched = int(mode.dmPelsWidth) == width && int(mode.dmPelsHeight) == height &&
                      int(mode.dmBitsPerPel) == desktopBitsPerPixel();
        if (!matched)
            return false;
        // Only size and depth are asked for; the refresh rate is left for the driver to choose.
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
        if (ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_FULLSCREEN, nullptr) != DISP_CHANGE_SUCCESSFUL)
            return false;
        window->displayModeChanged = true;
    }
    // Recorded only when coming from the framed state. A second call while full screen would store
    // the full-screen rectangle and lose the place to return to.
    if (!window->fullScreen)
        GetWindowRect(window->hwnd, &window->framedPlace);
    window->fullScreen = true;
    SetWindowLongPtrW(window->hwnd, GWL_STYLE, LONG_PTR(WS_POPUP | WS_VISIBLE));
    SetWindowPos(window->hwnd, HWND_TOPMOST, 0, 0, width, height, SWP_FRAMECHANGED);
    return true;
}

bool isWindowFullScreen(WindowHandle window) {
    return isWindow(window) && window->fullScreen;
}

// --- Desktop and display modes -------------------------------------------------------------

namespace {
bool currentMode(DEVMODEW& mode) {
    mode = DEVMODEW{};
    mode.dmSize = sizeof(mode);
    return EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode) != 0;
}
// A 24-bit depth is answered as 32 and others as they are, so desktopBitsPerPixel and displayModes
// name depths alike.
int bitsOf(DWORD bits) {
    return bits == 24 ? 32 : int(bits);
}
} // namespace

// The mode in force now, so while setWindowFullScreen has changed the display this is the changed
// width.
int desktopWidth() {
    DEVMODEW mode;
    return currentMode(mode) ? int(mode.dmPelsWidth) : GetSystemMetrics(SM_CXSCREEN);
}

int desktopHeight() {
    DEVMODEW mode;
    return currentMode(mode) ? int(mode.dmPelsHeight) : GetSystemMetrics(SM_CYSCREEN);
}

// Asks about a window with border and caption, whatever style is in use. A client as large as the
// work area does not fit, since the frame comes on top; an exact fit of the outer size does.
bool framedWindowFits(int clientWidth, int clientHeight) {
    RECT frame = frameFor(clientWidth, clientHeight, false);
    RECT area = workArea();
    return frame.right - frame.left <= area.right - area.left && frame.bottom - frame.top <= area.bottom - area.top;
}

int desktopBitsPerPixel() {
    DEVMODEW mode;
    return currentMode(mode) ? bitsOf(mode.dmBitsPerPel) : 0;
}

int desktopRefreshRate() {
    DEVMODEW mode;
    // 0 and 1 mean the hardware's default rate, which is unknown here.
    return currentMode(mode) && mode.dmDisplayFrequency > 1 ? int(mode.dmDisplayFrequency) : 0;
}

// In the system's order and unfiltered: one size comes back once for each depth and rate, and
// entries may be equal after bitsOf.
std::vector<DisplayMode> displayModes() {
    std::vector<DisplayMode> modes;
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    for (DWORD i = 0; EnumDisplaySettingsW(nullptr, i, &mode); ++i)
        modes.push_back({int(mode.dmPelsWidth), int(mode.dmPelsHeight), bitsOf(mode.dmBitsPerPel),
                         mode.dmDisplayFrequency > 1 ? int(mode.dmDisplayFrequency) : 0});
    return modes;
}

// --- Pointer -------------------------------------------------------------------------------

bool clientToScreen(WindowHandle window, int& x, int& y) {
    if (!isWindow(window))
        return false;
    // A message-only window has no place on the screen, so its coordinates pass through unchanged
    // and still count as converted.
    if (window->hwnd) {
        POINT point{x, y};
        ClientToScreen(window->hwnd, &point);
        x = point.x;
        y = point.y;
    }
    return true;
}

bool warpPointer(WindowHandle window, int x, int y) {
    if (!isWindow(window))
        return false;
    int screenX = x, screenY = y;
    if (window->hwnd && clientToScreen(window, screenX, screenY))
        SetCursorPos(screenX, screenY);
    // Both positions are set at once, so whoever reads them before the system's own move message
    // has been pumped already sees the new place.
    window->pointerX = window->latestPointerX = x;
    window->pointerY = window->latestPointerY = y;
    return true;
}

// Calls add up: two hides lead to -2, and the pointer is back only after two shows. WM_SETCURSOR
// reads the same count.
int showPointer(bool show) {
    g_pointerCount += show ? 1 : -1;
    ShowCursor(show ? TRUE : FALSE);
    return g_pointerCount;
}

int pointerDisplayCount() {
    return g_pointerCount;
}

bool clipPointer(WindowHandle window, int x1, int y1, int x2, int y2) {
    if (!isWindow(window))
        return false;
    if (!window->hwnd)
        return true;
    // The corner x2, y2 is still inside, while a RECT ends before its right and bottom: 0 to 639
    // needs a right of 640. ClipCursor takes screen coordinates and gets these as they are.
    RECT rect{x1, y1, x2 + 1, y2 + 1};
    if (!ClipCursor(&rect))
        return false;
    g_pointerClipped = true;
    return true;
}

void releasePointerClip() {
    if (!g_pointerClipped)
        return;
    ClipCursor(nullptr);
    g_pointerClipped = false;
}

// --- Clipboard -----------------------------------------------------------------------------

bool setClipboardText(const std::string& utf8) {
    std::wstring text = widen(utf8);
    // One more character for the terminating zero that CF_UNICODETEXT calls for: three characters
    // take 4 * 2 = 8 bytes. The clipboard accepts only movable memory.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return false;
    auto* target = static_cast<wchar_t*>(GlobalLock(memory));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, target);
    GlobalUnlock(memory);
    // Opened only once the text is ready, so other programs are kept from the clipboard as briefly
    // as possible.
    if (!OpenClipboard(nullptr)) {
        GlobalFree(memory);
        return false;
    }
    EmptyClipboard();
    bool done = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    if (!done)
        GlobalFree(memory); // the clipboard owns it only once taken
    return done;
}

std::string getClipboardText() {
    std::string result;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(nullptr))
        return result;
    // The handle remains the clipboard's: it is locked, its text converted into a string of our
    // own, and unlocked, but not freed.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            result = narrow(text);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return result;
}

bool hasClipboardText() {
    return IsClipboardFormatAvailable(CF_UNICODETEXT) != 0;
}

} // namespace platform
