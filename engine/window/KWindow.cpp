/*
 * Owns the link between a system window and the engine: it opens and closes the window, pumps its
 * messages, turns them into event records for the callback, and paces the frames. Messages find
 * their object through the window's user data, so an object receives them only between attaching
 * and closing. A frame ends by waiting for the foreground and then for the frame period, and both
 * use the same frame-time history. The full-screen code computes a letterbox, stores it in the
 * object, and later derives the pointer's clip area and coordinate mapping from it.
 */
#include "engine/window/KWindow.h"

#include "engine/system/KInputPoll.h"
#include "engine/system/KMiscTools.h"
#include "engine/window/KTouchEmulation.h"
#include "platform/system/Clock.h"
#include "platform/window/Keys.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The pointer's display count is driven to its threshold, not counted.
void showSystemPointer() {
    while (platform::showPointer(true) < 0) {
    }
}

void hideSystemPointer() {
    // Stops at the first negative result, just as showSystemPointer stops at the first result of 0
    // or more, so repeated calls in either direction do not have to be balanced.
    while (platform::showPointer(false) >= 0) {
    }
}

std::string narrowTitle(const char16_t* title) {
    // Titles are ASCII in practice; other units are written as UTF-8.
    std::string out;
    for (; *title; ++title) {
        char32_t c = *title;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // Units from 0x80 to 0x7FF take two bytes: 0xE9 becomes 0xC3 0xA9. Larger ones take
            // the three-byte form below.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void pumpWindow(KWindow* window) {
    window->processEvents();
}

void suspendWindow(KWindow* window) {
    window->suspendFullScreen();
}

void setSystemPointerVisible(bool visible) {
    if (visible)
        showSystemPointer();
    else
        hideSystemPointer();
}

} // namespace

KWindow::KWindow() {
    // The system layer pumps the current window while it pauses and makes it give way to a
    // message box; it learns how once a window exists.
    static const bool hooksInstalled = [] {
        KMiscToolsWindowHooks hooks;
        hooks.processEvents = &pumpWindow;
        hooks.suspendFullScreen = &suspendWindow;
        hooks.setSystemPointerVisible = &setSystemPointerVisible;
        KMiscTools::setWindowHooks(hooks);
        return true;
    }();
    (void)hooksInstalled;
    // The message loops pass this table to the system, so it is filled before any window can be
    // opened.
    accelerators = gameAccelerators();
}

KWindow::~KWindow() {
    // Another object may have attached itself to the same system window since. The user data is
    // cleared only while it still points here, so that the other object keeps its messages.
    if (window && platform::getWindowUserData(window) == this)
        platform::setWindowUserData(window, nullptr);
    // Nothing may keep reaching a window that is gone.
    if (KMiscTools::getCurrentWindow() == this) {
        KInputPoll::releaseWindow();
        KMiscTools::setCurrentWindow(nullptr);
    }
}

void KWindow::setAspectCorrection(bool enable) {
    aspectCorrection = enable;
}

void KWindow::setMinimumRequirements(int32_t textureSize, uint32_t videoMemoryBytes, uint32_t flags) {
    minTextureSize = textureSize;
    minVideoMemory = videoMemoryBytes;
    renderTargetFlags = flags;
}

int32_t KWindow::getDesktopWidth() {
    return platform::desktopWidth();
}
int32_t KWindow::getDesktopHeight() {
    return platform::desktopHeight();
}

int32_t KWindow::getRefreshRate() {
    // In a window the desktop sets the rate, and the stored one counts only in full screen.
    return fullScreen ? refreshRate : platform::desktopRefreshRate();
}

bool KWindow::fitsOnDesktop(int32_t clientWidth, int32_t clientHeight) {
    return platform::framedWindowFits(clientWidth, clientHeight);
}

void KWindow::setTitle(const char* text) {
    if (!window)
        return;
    size_t i = 0;
    // A null text gives an empty title, and a long one is cut after 255 characters, which leaves
    // the last of 256 units for the terminator. The cast through uint8_t keeps bytes from 0x80 up
    // below 0x100, where a signed char would widen to 0xFF80 and above.
    for (; text && i < 255 && text[i]; ++i)
        title[i] = char16_t(uint8_t(text[i]));
    title[i] = 0;
    platform::setWindowTitle(window, narrowTitle(title));
}

void KWindow::setBrightness(float level) {
    brightness = level;
}
bool KWindow::isQuit() {
    return quit;
}
void KWindow::setQuit(bool value) {
    quit = value;
}

void KWindow::requestQuit() {
    quit = true;
    if (postQuitOnClose)
        platform::postQuitMessage(0);
}

bool KWindow::hasFocus() {
    return window && platform::isForegroundWindow(window);
}
platform::WindowHandle KWindow::getWindowHandle() {
    return window;
}
bool KWindow::isWidescreen() {
    return widescreen;
}

void KWindow::minimize() {
    if (window)
        platform::showWindow(window, platform::ShowMode::Minimized);
}

void KWindow::restore() {
    if (window)
        platform::showWindow(window, platform::ShowMode::Normal);
}

int32_t KWindow::getWindowWidth() {
    return width;
}
int32_t KWindow::getWindowHeight() {
    return height;
}
int32_t KWindow::getActualWindowWidth() {
    return actualWidth;
}
int32_t KWindow::getActualWindowHeight() {
    return actualHeight;
}

void KWindow::setMaxFrameRate(int32_t fps) {
    maxFrameRate = fps;
}

void KWindow::resetFrameTime() {
    // With -1 the next paceFrame neither waits nor measures, because there is no earlier frame to
    // count from. The count of 0 makes getFrameTime answer with a 60 Hz frame until then.
    lastFrameTime = -1;
    averageFrameTime = 0.0;
    frameTimeCount = 0;
    for (double& entry : frameTimes)
        entry = 0.0;
}

double KWindow::getFrameTime() {
    if (frameTimeCount == 0)
        return 1000.0 / 60.0;
    return averageFrameTime;
}

void KWindow::resetWorldView() {
    setWorldView(0, 0, 0, 1.0f, false);
}

void KWindow::processEvents() {
    platform::Message message;
    // The window is checked again before every message, because dispatching the last one may have
    // closed or destroyed it.
    while (window && platform::isWindow(window) && platform::peekMessage(message, window, true)) {
        if (platform::translateAccelerator(window, accelerators, message))
            continue;
        platform::translateMessage(message);
        platform::dispatchMessage(message);
    }
}

void KWindow::setWin32Callback(KWin32Callback callback) {
    win32Callback = callback;
}
void KWindow::setCallback(KEventCallback callback) {
    eventCallback = callback;
}
void KWindow::setSoftwareCursor(bool enable) {
    softwareCursor = enable;
}
bool KWindow::isCursorInWindow() {
    return hasFocus() && !pointerOverFrame;
}

void KWindow::enumerateDisplayModes(KDisplayModeCallback callback) {
    if (!callback)
        return;
    for (const platform::DisplayMode& mode : platform::displayModes()) {
        // Drops palette modes such as 8 bits, while 15, 16 and 32 bits pass. The callback ends the
        // listing by returning false.
        if (mode.bitsPerPixel <= 14)
            continue;
        KDisplayMode record;
        record.width = mode.width;
        record.height = mode.height;
        record.bitsPerPixel = mode.bitsPerPixel;
        record.refreshRate = mode.refreshRate;
        if (!callback(&record))
            return;
    }
}

bool KWindow::isTouchEmulated() {
    return touchEmulation;
}

void KWindow::setTouchEmulation(bool enable) {
    touchEmulation = enable;
    // The input poll keeps its own setting, which has to change together with this one.
    KInputPoll::setTouchEmulation(enable);
}

void KWindow::suspendFullScreen() {
    // A window that is not in full screen returns here, so that restoreFullScreen is set only when
    // there was a full-screen mode to leave.
    if (!fullScreen)
        return;
    toggleFullScreen(false);
    restoreFullScreen = true;
}

float KWindow::getScaleFactor() {
    return 1.0f;
}

intptr_t KWindow::windowProc(platform::WindowHandle handle, uint32_t message, uintptr_t wParam,
                             intptr_t lParam) {
    // There is no object yet for messages sent during creation, and none after closeSystemWindow
    // has detached it. Those messages get the system's default handling.
    KWindow* self = static_cast<KWindow*>(platform::getWindowUserData(handle));
    if (!self)
        return platform::defaultWindowProcedure(handle, message, wParam, lParam);

    // A false from the system callback only drops the engine event. The second switch, with
    // quitting and the pointer over the frame, still runs.
    bool makeEvent = !self->win32Callback || self->win32Callback(handle, message, wParam, lParam);
    if (makeEvent) {
        KEvent event;
        event.keyCode = KInputPoll::kKeyNone;
        switch (message) {
        case platform::kWmActivate:
            // The low word holds the activation state; the high word tells whether the window is
            // minimized and must not take part in the comparison.
            if ((wParam & 0xFFFF) == platform::kWaInactive) {
                event.type = K_EVENT_DEACTIVATE;
                // A pointer still confined to the game's area could not be used in other programs.
                // In windowed mode it is also made visible again, and the next foreground wait is
                // skipped once, so the game gets one more frame before it pauses.
                platform::releasePointerClip();
                if (!self->fullScreen) {
                    if (KMiscTools::isPointerHidden())
                        showSystemPointer();
                    self->skipForegroundWait = true;
                }
            } else {
                event.type = K_EVENT_ACTIVATE;
                if (self->fullScreen) {
                    platform::showWindow(handle, platform::ShowMode::Normal);
                } else if (KMiscTools::isPointerHidden()) {
                    hideSystemPointer();
                }
            }
            break;
        case platform::kWmContextMenu:
            event.type = K_EVENT_CONTEXTMENU;
            break;
        case platform::kWmKeyDown:
            event.type = K_EVENT_KEYDOWN;
            event.virtualKey = uint32_t(wParam);
            event.keyCode = KInputPoll::getKeyCode(uint32_t(wParam));
            // A key press carries the scan code, bits 16 to 23 of lParam, while a release carries
            // the low byte of the virtual key. For the A key on a US keyboard that is 0x1E on the
            // way down and 0x41 on the way up, so the two bytes cannot be matched with each other.
            event.keyByte = uint8_t((uintptr_t(lParam) >> 16) & 0xFF);
            break;
        case platform::kWmKeyUp:
            event.type = K_EVENT_KEYUP;
            event.keyCode = KInputPoll::getKeyCode(uint32_t(wParam));
            event.virtualKey = uint32_t(wParam);
            event.keyByte = uint8_t(wParam & 0xFF);
            break;
        case platform::kWmChar:
            // One character message can make two events. The letter A, 65, is sent first as a
            // narrow K_EVENT_CHAR, whose result is ignored, and then as K_EVENT_CHARACTER; the
            // euro sign, 0x20AC, makes only the second. The narrow copy leaves before the pointer
            // position and message fields are filled in.
            if (wParam < 256 && self->eventCallback) {
                KEvent narrow = event;
                narrow.type = K_EVENT_CHAR;
                narrow.keyByte = uint8_t(wParam);
                self->eventCallback(&narrow);
            }
            event.type = K_EVENT_CHARACTER;
            event.character = uint32_t(wParam);
            break;
        case platform::kWmMouseMove:
            event.type = K_EVENT_MOUSEMOVE;
            break;
        case platform::kWmLButtonDown:
        case platform::kWmRButtonDown:
        case platform::kWmMButtonDown:
            event.type = K_EVENT_MOUSEDOWN;
            event.button = message == platform::kWmLButtonDown   ? 1
                           : message == platform::kWmRButtonDown ? 2
                                                                 : 3;
            break;
        case platform::kWmLButtonUp:
        case platform::kWmRButtonUp:
        case platform::kWmMButtonUp:
            event.type = K_EVENT_MOUSEUP;
            event.button = message == platform::kWmLButtonUp ? 1 : message == platform::kWmRButtonUp ? 2 : 3;
            break;
        case platform::kWmLButtonDblClk:
        case platform::kWmRButtonDblClk:
        case platform::kWmMButtonDblClk:
            event.type = K_EVENT_DBLCLICK;
            event.button = message == platform::kWmLButtonDblClk   ? 1
                           : message == platform::kWmRButtonDblClk ? 2
                                                                   : 3;
            break;
        case platform::kWmMouseWheel:
            event.type = K_EVENT_WHEEL;
            event.wheelDelta = int16_t(platform::highWordSigned(intptr_t(wParam)));
            // Stored for polling as well, so the wheel can be read even when no event callback is
            // set.
            KInputPoll::setWheelDelta(event.wheelDelta);
            break;
        default:
            break;
        }

        // Every record carries the pointer position, key events included. It comes from the input
        // poll and not from lParam, which for many messages holds something else.
        event.mouseX = int16_t(KInputPoll::getCursorX());
        event.mouseY = int16_t(KInputPoll::getCursorY());
        event.message = message;
        event.lParam = int32_t(lParam);

        // The callback may replace itself through setCallback while it runs. The local copy keeps
        // all records of one message with the same receiver.
        KEventCallback callback = self->eventCallback;
        if (callback) {
            bool touch = self->touchEmulation;
            if (touch) {
                // May send records of its own first, and may turn this one into a touch or into
                // K_EVENT_NONE, which is not delivered. The polled touch state is updated before
                // the callback runs, so the callback already sees it.
                KTouchEmulation::translate(&event, callback);
                if (event.type == K_EVENT_TOUCH) {
                    KInputPoll::setTouchPosition(event.touchX, event.touchY);
                    if (event.touchPhase == 0)
                        KInputPoll::setTouchDown(true);
                    else if (event.touchPhase == 2)
                        KInputPoll::setTouchDown(false);
                }
            } else if (event.type == K_EVENT_DBLCLICK) {
                // The system sends the double click in place of the second press. The added press
                // gives the callback as many presses as releases.
                KEvent press = event;
                press.type = K_EVENT_MOUSEDOWN;
                callback(&press);
            }
            if (event.type != K_EVENT_NONE) {
                // A refusal skips the follow-up records as well as the system handling below.
                // Close and destroy messages make no event record, so they cannot be refused here.
                if (!callback(&event))
                    return 0;
                if (touch)
                    KTouchEmulation::followUp(&event, callback);
            }
        }
    }

    switch (message) {
    case platform::kWmClose:
    case platform::kWmDestroy:
        self->quit = true;
        if (self->postQuitOnClose)
            platform::postQuitMessage(0);
        // Returning without the default procedure keeps a close request from destroying the
        // window. The quit flag tells the game to end, and the window stays usable until it is
        // closed by code.
        return 1;
    case platform::kWmNcMouseMove:
        // The flag limits the change to the first move over the frame. It is cleared when the
        // pointer moves over the client area again while the window has focus.
        if (!self->fullScreen && !self->pointerOverFrame) {
            if (KMiscTools::isPointerHidden())
                showSystemPointer();
            self->pointerOverFrame = true;
        }
        break;
    case platform::kWmSysCommand:
        // Swallowed in both windowed and full-screen mode: the keyboard menu would hold up the
        // message loop, and the screen saver or monitor power saving could start during play
        // without mouse or keyboard input.
        if (wParam == platform::kScKeyMenu || wParam == platform::kScScreenSave ||
            wParam == platform::kScMonitorPower)
            return 0;
        break;
    case platform::kWmMouseMove:
        if (!self->fullScreen && self->pointerOverFrame && self->hasFocus()) {
            if (KMiscTools::isPointerHidden())
                hideSystemPointer();
            self->pointerOverFrame = false;
        }
        break;
    default:
        break;
    }
    return platform::defaultWindowProcedure(handle, message, wParam, lParam);
}

KAspectResult KWindow::computeAspectCorrection(int32_t w, int32_t h, bool windowed, bool correction,
                                               int32_t desktopW, int32_t desktopH) {
    KAspectResult result;
    result.actualWidth = w;
    result.actualHeight = h;
    result.backBufferWidth = w;
    result.backBufferHeight = h;
    // In a window, without correction, or with an empty size, the picture keeps the game's own
    // size. The size checks also keep the divisions below from dividing by zero.
    if (windowed || !correction || w <= 0 || h <= 0 || desktopW <= 0 || desktopH <= 0)
        return result;
    float gameAspect = float(w) / float(h);
    float desktopAspect = float(desktopW) / float(desktopH);
    // The desktop is at least as wide as the game, so the height is filled and bars go left and
    // right. A game of 800x600 on 1920x1080 gets zoom 1.8, a picture of 1440x1080 and offsetX 240.
    // An equal aspect also lands here, with offset 0. Desktops of 2:1 or wider get no correction.
    if (gameAspect <= desktopAspect && desktopAspect < 2.0f) {
        result.widescreen = true;
        result.letterboxed = true;
        result.zoom = float(desktopH) / float(h);
        // The product is rounded to float before the floor. Since 1.8 is stored slightly too
        // small, 600 times it is about 1079.99997, which the rounding brings to 1080 and a bare
        // floor would cut to 1079.
        result.actualWidth = int32_t(std::floor(float(result.zoom * float(w))));
        result.actualHeight = int32_t(std::floor(float(result.zoom * float(h))));
        result.offsetX = (desktopW - result.actualWidth) / 2;
        result.offsetY = 0;
    } else if (desktopAspect < gameAspect - 0.01f && desktopAspect > 1.0f) {
        result.letterboxed = true;
        result.zoom = float(desktopW) / float(w);
        result.actualWidth = int32_t(std::floor(float(result.zoom * float(w))));
        result.actualHeight = int32_t(std::floor(float(result.zoom * float(h))));
        result.offsetX = 0;
        result.offsetY = (desktopH - result.actualHeight) / 2;
    } else {
        return result;
    }
    // With a letterbox the back buffer covers the whole desktop, so the bars are part of it.
    result.backBufferWidth = desktopW;
    result.backBufferHeight = desktopH;
    return result;
}

KPointerClip KWindow::computePointerClip(int32_t w, int32_t h, const KAspectResult& aspect) {
    KPointerClip clip;
    if (!aspect.letterboxed) {
        clip.x2 = w - 1;
        clip.y2 = h - 1;
        return clip;
    }
    clip.x1 = aspect.offsetX;
    clip.y1 = aspect.offsetY;
    // The corners are inclusive, hence the 1 taken off: the 1440x1080 picture at offset 240 spans
    // 240 to 1679 and 0 to 1079.
    clip.x2 = aspect.offsetX + aspect.actualWidth - 1;
    clip.y2 = aspect.offsetY + aspect.actualHeight - 1;
    clip.letterboxX = aspect.offsetX;
    clip.letterboxY = aspect.offsetY;
    // The inverse of the picture's zoom, leading from desktop pixels to game pixels: 600 / 1080 is
    // about 0.556, so 720 pixels right of the left bar are 400 in the game.
    clip.letterboxZoom = float(h) / float(aspect.actualHeight);
    return clip;
}

void KWindow::applyAspectCorrection(const char* prefix, int32_t& backBufferWidth, int32_t& backBufferHeight,
                                    bool log) {
    int32_t desktopW = platform::desktopWidth();
    int32_t desktopH = platform::desktopHeight();
    // Reads fullScreen and the game size from the object, so both must already hold the new mode's
    // values when this is called.
    KAspectResult result =
        computeAspectCorrection(width, height, !fullScreen, aspectCorrection, desktopW, desktopH);
    zoom = result.zoom;
    actualWidth = result.actualWidth;
    actualHeight = result.actualHeight;
    offsetX = result.offsetX;
    offsetY = result.offsetY;
    letterboxed = result.letterboxed;
    widescreen = result.widescreen;
    backBufferWidth = result.backBufferWidth;
    backBufferHeight = result.backBufferHeight;
    if (!log || !fullScreen)
        return;
    if (!aspectCorrection) {
        KMiscTools::logMessage("%sactual game window: %d x %d", prefix, width, height);
        return;
    }
    // Widescreen is tested first, because a widescreen result is letterboxed too.
    if (result.widescreen)
        KMiscTools::logMessage("%sdesktop dimensions are %dx%d: widescreen", prefix, desktopW, desktopH);
    else if (result.letterboxed)
        KMiscTools::logMessage("%sdesktop dimensions are %dx%d: narrow", prefix, desktopW, desktopH);
    else
        KMiscTools::logMessage("%sdesktop dimensions are %dx%d: 4:3 screen", prefix, desktopW, desktopH);
    if (result.letterboxed)
        KMiscTools::logMessage("%senabling 4:3 aspect correction, actual game window resized to %dx%d",
                               prefix, actualWidth, actualHeight);
}

bool KWindow::updatePointerClip() {
    if (!window || !fullScreen)
        return false;
    KAspectResult aspect;
    aspect.zoom = zoom;
    aspect.actualWidth = actualWidth;
    aspect.actualHeight = actualHeight;
    aspect.offsetX = offsetX;
    aspect.offsetY = offsetY;
    aspect.letterboxed = letterboxed;
    aspect.widescreen = widescreen;
    // The game position is read before the mapping changes. Setting it again afterwards keeps the
    // pointer on the same spot of the game, although that spot now lies elsewhere on the desktop.
    int32_t gameX = KInputPoll::getMouseX();
    int32_t gameY = KInputPoll::getMouseY();
    KPointerClip clip = computePointerClip(width, height, aspect);
    bool changed = KInputPoll::setLetterbox(clip.letterboxX, clip.letterboxY, clip.letterboxZoom);
    platform::clipPointer(window, clip.x1, clip.y1, clip.x2, clip.y2);
    if (changed)
        KInputPoll::setMousePosition(gameX, gameY);
    return clip.letterboxX != 0 || clip.letterboxY != 0 || clip.letterboxZoom != 1.0f;
}

void KWindow::finishFrame(bool waitForeground) {
    // Waiting comes before pacing, so that time spent in the background is not measured as a
    // frame.
    waitForForeground(waitForeground);
    paceFrame(maxFrameRate);
}

void KWindow::waitForForeground(bool waitForeground) {
    if (waitForeground) {
        if (skipForegroundWait) {
            skipForegroundWait = false;
        } else {
            while (window && platform::isWindow(window) && !platform::isForegroundWindow(window)) {
                platform::Message message;
                // Bounded waits, so a window that is gone or raised is noticed without a message.
                if (platform::waitMessage(message, 100)) {
                    if (message.message == platform::kWmQuit)
                        break;
                    // Accelerators apply only to this window's messages; those of other windows on
                    // the thread are dispatched as they are.
                    if (!(message.window == window &&
                          platform::translateAccelerator(window, accelerators, message))) {
                        platform::translateMessage(message);
                        platform::dispatchMessage(message);
                    }
                }
                // Forgets the old frame start on each round, so the pause does not show up as one
                // very long frame.
                resetFrameTime();
                if (quit)
                    break;
            }
        }
    }
}

void KWindow::paceFrame(int32_t frameRate) {
    int32_t now = KMiscTools::getMilliseconds();
    if (touchEmulation && eventCallback)
        KTouchEmulation::update(now - lastFrameTime, eventCallback);

    if (frameRate > 0 && lastFrameTime != -1) {
        float period = 1000.0f / float(frameRate);
        // The carry holds the fraction that whole milliseconds cannot express. At 60 frames per
        // second the period is 16.667: the first target is 16 and leaves 0.667, the next is 17 and
        // leaves 0.333. A frame of 50 ms makes the carry negative, so the following frames wait
        // less or not at all until the average is right again.
        int32_t target = int32_t(pacingCarry + period);
        int32_t elapsed;
        for (;;) {
            elapsed = std::max(1, now - lastFrameTime);
            if (elapsed >= target)
                break;
            platform::sleepMilliseconds(1);
            now = KMiscTools::getMilliseconds();
        }
        pacingCarry += period - float(elapsed);
    }

    double dt = 0.0;
    // The limit of 2000 ms keeps one long stall from dominating the average, and a clock that runs
    // backwards counts as 0.
    if (lastFrameTime != -1)
        dt = std::clamp(now - lastFrameTime, 0, 2000);
    lastFrameTime = now;
    for (int i = 0; i < 7; ++i)
        frameTimes[i] = frameTimes[i + 1];
    frameTimes[7] = dt;
    frameTimeCount = std::min(frameTimeCount + 1, 8);
    double sum = 0.0;
    for (double entry : frameTimes)
        sum += entry;
    // Unused entries are 0 after a reset, so the sum over all eight can be divided by the number
    // filled: 0, 16 and 17 give 11.
    averageFrameTime = sum / frameTimeCount;
}

void KWindow::attachToWindow() {
    // A window holds one such pointer, so the object attached last gets the messages.
    if (window)
        platform::setWindowUserData(window, this);
}

bool KWindow::openSystemWindow(int32_t clientWidth, int32_t clientHeight, bool popup, bool openGL,
                               const char* text) {
    closeSystemWindow();
    size_t i = 0;
    for (; text && i < 255 && text[i]; ++i)
        title[i] = char16_t(uint8_t(text[i]));
    title[i] = 0;
    platform::WindowParams params;
    params.title = narrowTitle(title);
    params.clientWidth = clientWidth;
    params.clientHeight = clientHeight;
    params.popup = popup;
    params.openGL = openGL;
    params.procedure = &KWindow::windowProc;
    // On failure the handle stays null, which the other methods take as having no window.
    window = platform::createWindow(params);
    if (!window)
        return false;
    attachToWindow();
    pointerOverFrame = false;
    return true;
}

void KWindow::closeSystemWindow() {
    platform::WindowHandle handle = window;
    // Cleared before the window is destroyed, so that code running meanwhile finds no window to
    // use. A second call returns early.
    window = nullptr;
    if (!handle)
        return;
    // Detaching first sends the destroy message to the default procedure. Otherwise windowProc
    // would set the quit flag whenever a window is closed only to open another.
    platform::setWindowUserData(handle, nullptr);
    platform::destroyWindow(handle);
}

std::vector<platform::Accelerator> KWindow::gameAccelerators() {
    // Both keys give the same command. The message loops do not dispatch a message that matched an
    // entry, so it does not arrive as a key event.
    return {{platform::kVkReturn, true, kToggleCommand}, {platform::kVkF10, false, kToggleCommand}};
}
