/*
 * Answers polled input questions from one process-wide state, g_poll, which holds the current
 * window, the letterbox and the touch and wheel values last handed in. Pointer reads fetch or
 * substitute a client position, then turn it into a game position with the letterbox offset and
 * zoom. Key codes go to virtual keys through a fixed table and back through a reverse table built
 * from it. initSoftwareCursor has to run first: before it, positions read 0 and getKeyCode gives
 * kKeyNone, while isKeyDown already works. Nothing here takes a lock.
 */
#include "engine/system/KInputPoll.h"

#include "engine/graphics/KGraphic.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"
#include "platform/window/Keys.h"
#include "platform/window/Window.h"

namespace {

constexpr int32_t kKeyCount = 101;
// Starting touch position, far outside any picture. It is converted like a real one, so with
// offset 0 and zoom 1 getMouseX returns -32762 until a touch position is set.
constexpr int32_t kNoTouch = -32762;

struct PollState {
    KWindow* window = nullptr;
    // Client pixels left of and above the game picture; they are subtracted before zooming.
    int32_t letterboxX = 0;
    int32_t letterboxY = 0;
    // Game units per client pixel, so 0.5 means the picture is shown at double size. It must not
    // be 0, because gameToClient divides by it.
    float zoom = 1.0f;
    bool touchEmulation = false;
    int32_t touchX = kNoTouch;
    int32_t touchY = kNoTouch;
    bool touchDown = false;
    int32_t wheelDelta = 0;
    // Needed because the unbuilt table holds zeros, and 0 is a real key code (kVkLeft).
    bool reverseBuilt = false;
    int32_t reverse[256];
};

PollState g_poll;

// Virtual key of every engine key code; code 100 is no key.
const int32_t kKeyTable[kKeyCount] = {
    platform::kVkLeft, platform::kVkUp, platform::kVkDown, platform::kVkRight, platform::kVkSpace,
    platform::kVkShift, platform::kVkShift, platform::kVkReturn, platform::kVkControl, platform::kVkControl,
    // F1..F12
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, platform::kVkBack,
    platform::kVkTab, platform::kVkEscape,
    // A..Z
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U',
    'V', 'W', 'X', 'Y', 'Z',
    // 0..9
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
    // keypad 0..9
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, platform::kVkMultiply, platform::kVkAdd,
    platform::kVkSubtract, platform::kVkDecimal, platform::kVkDivide, platform::kVkClear, platform::kVkMenu,
    platform::kVkLWin, platform::kVkRWin, platform::kVkNumLock, platform::kVkScroll,
    // OEM keys 186..192, 219..222
    186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222, platform::kVkEnd, platform::kVkHome,
    platform::kVkDelete, platform::kVkInsert, platform::kVkSnapshot, platform::kVkPrior, platform::kVkNext,
    -1};

void buildReverseTable() {
    // Every slot starts as kKeyNone, so a virtual key absent from kKeyTable is told apart from
    // code 0. The loop after it skips the -1 of code 100, which would index before the array. As
    // an example, 'A' (65) sits at index 25, so reverse[65] becomes 25.
    for (int32_t& entry : g_poll.reverse)
        entry = KInputPoll::kKeyNone;
    // A later code replaces an earlier one: shift gives 6, control 9.
    for (int32_t code = 0; code < kKeyCount; ++code)
        if (kKeyTable[code] >= 0)
            g_poll.reverse[kKeyTable[code]] = code;
    g_poll.reverseBuilt = true;
}

// On failure x and y are left untouched, so callers set them to 0 beforehand and may ignore the
// result.
bool pointerPosition(int32_t& x, int32_t& y) {
    int px = 0, py = 0;
    if (!g_poll.window || !platform::getPointerPosition(g_poll.window->getWindowHandle(), px, py))
        return false;
    x = px;
    y = py;
    return true;
}

// The software cursor: a 16 x 23 arrow with its tip one pixel in from the top-left corner
// (X black, o white, . clear), as an RGBA PNG.
// ................
// .X..............
// .XX.............
// .XoX............
// .XooX...........
// .XoooX..........
// .XooooX.........
// .XoooooX........
// .XooooooX.......
// .XoooooooX......
// .XooooooooX.....
// .XoooooooooX....
// .XooooooooooX...
// .XoooooooXXXXX..
// .XoooXooX.......
// .XooX.XooX......
// .XoX..XooX......
// .XX....XooX.....
// .X.....XooX.....
// ........XooX....
// ........XooX....
// .........XX.....
// ................
const uint8_t kCursorPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x17, 0x08, 0x06, 0x00, 0x00, 0x00, 0x02, 0xF6, 0xCF,
    0xD9, 0x00, 0x00, 0x00, 0x62, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0xB5, 0x94, 0x4B, 0x0A, 0xC0,
    0x30, 0x08, 0x05, 0x73, 0xFF, 0x4B, 0x4F, 0xE9, 0xA2, 0x10, 0x24, 0x9A, 0xE7, 0xA7, 0x03, 0xEE,
    0x74, 0x10, 0x5E, 0xCC, 0x5A, 0x43, 0x30, 0x21, 0x68, 0x49, 0x78, 0xE9, 0x48, 0xF8, 0xA8, 0x4A,
    0xD8, 0xA9, 0x48, 0xB0, 0x64, 0x25, 0x9C, 0xC8, 0x48, 0xF0, 0x50, 0x25, 0x44, 0x28, 0x12, 0x6E,
    0xDC, 0x24, 0x28, 0x44, 0x12, 0x54, 0x3C, 0x89, 0x32, 0x64, 0x2B, 0x7E, 0x48, 0xE5, 0x14, 0xB6,
    0x81, 0x7C, 0x0A, 0xA6, 0x31, 0x27, 0x70, 0x9A, 0xF4, 0x18, 0xFF, 0xBA, 0xD2, 0xD9, 0x53, 0x6F,
    0x6D, 0x31, 0xF1, 0x6F, 0x1E, 0x79, 0x00, 0xC8, 0x32, 0x7B, 0x93, 0x54, 0xE6, 0x30, 0x47, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// Owned here; null whenever there is no window or the picture failed to load, and drawing is then
// skipped.
KGraphic* g_cursor = nullptr;

void destroyCursor() {
    delete g_cursor;
    g_cursor = nullptr;
}

// Overwrites g_cursor without freeing it, so destroyCursor has to come first.
void createCursor() {
    g_cursor = KRendererFactory::createGraphic();
    if (!g_cursor)
        return;
    g_cursor->setTextureFiltering(true);
    // A graphic whose picture did not load is dropped at once, so a non-null g_cursor means a
    // loaded one.
    if (!g_cursor->loadPictureFromMemory(".png", kCursorPng, sizeof(kCursorPng), true, true, false, 0,
                                         nullptr)) {
        KMiscTools::logMessage("System: software cursor could not be loaded, WARNING");
        destroyCursor();
    }
}

void drawCursor(KWindow* window, int32_t x, int32_t y) {
    // Resets the window's view to zero offsets and scale 1, so that a view left by earlier drawing
    // does not apply to the cursor. The position is then narrowed to 16 bits.
    window->setWorldView(0, 0, 0, 1.0f, false);
    g_cursor->blitAlphaRect(0, 0, g_cursor->getWidth(), g_cursor->getHeight(), int16_t(x), int16_t(y), false,
                            false);
}

} // namespace

// With offset 10 and zoom 0.5, client 110 gives 50. Truncation toward zero means client 9 gives
// -0.5 and so 0, the same as the first pixel inside the picture.
int32_t KInputPoll::clientToGame(int32_t client, int32_t offset, float zoom) {
    return int32_t(float(client - offset) * zoom);
}

// Samples the pixel's centre. For client 11, offset 10 and zoom 1.5 this is 1.5 x 1.5 = 2.25, so
// 2, where clientToGame gives 1.
int32_t KInputPoll::clientToGameRounded(int32_t client, int32_t offset, float zoom) {
    return int32_t((float(client) + 0.5f - float(offset)) * zoom);
}

// Undoes clientToGame: game 50 with zoom 0.5 and offset 10 gives client 110. Truncation can lose a
// unit on the round trip when zoom is above 1.
int32_t KInputPoll::gameToClient(int32_t game, int32_t offset, float zoom) {
    return int32_t(float(game) / zoom + float(offset));
}

int32_t KInputPoll::getMouseX() {
    if (!g_poll.window)
        return 0;
    int32_t x = 0, y = 0;
    // Touch emulation replaces the system pointer completely. If the pointer cannot be read, x
    // stays 0 and is still converted, so offset 10 and zoom 0.5 give -5 rather than 0.
    if (g_poll.touchEmulation)
        x = g_poll.touchX;
    else
        pointerPosition(x, y);
    return clientToGame(x, g_poll.letterboxX, g_poll.zoom);
}

int32_t KInputPoll::getMouseY() {
    if (!g_poll.window)
        return 0;
    int32_t x = 0, y = 0;
    if (g_poll.touchEmulation)
        y = g_poll.touchY;
    else
        pointerPosition(x, y);
    return clientToGame(y, g_poll.letterboxY, g_poll.zoom);
}

// Unlike getMouseX this ignores touch emulation and follows the real pointer, since it places the
// drawn cursor.
int32_t KInputPoll::getCursorX() {
    int32_t x = 0, y = 0;
    if (!g_poll.window)
        return 0;
    pointerPosition(x, y);
    return clientToGameRounded(x, g_poll.letterboxX, g_poll.zoom);
}

int32_t KInputPoll::getCursorY() {
    int32_t x = 0, y = 0;
    if (!g_poll.window)
        return 0;
    pointerPosition(x, y);
    return clientToGameRounded(y, g_poll.letterboxY, g_poll.zoom);
}

void KInputPoll::setMousePosition(int32_t x, int32_t y) {
    if (!g_poll.window)
        return;
    platform::warpPointer(g_poll.window->getWindowHandle(), gameToClient(x, g_poll.letterboxX, g_poll.zoom),
                          gameToClient(y, g_poll.letterboxY, g_poll.zoom));
}

void KInputPoll::showPointer() {
    KMiscTools::setPointerHidden(false);
    // The system keeps a display count and shows the pointer while it is 0 or more. One call may
    // not be enough after several hides: from -3 it takes three calls to reach 0.
    while (platform::showPointer(true) < 0) {
    }
}

void KInputPoll::hidePointer() {
    KMiscTools::setPointerHidden(true);
    // The mirror of showPointer: calls repeat until the count is negative, so a count of 2 needs
    // three.
    while (platform::showPointer(false) >= 0) {
    }
}

bool KInputPoll::isKeyDown(uint32_t keyCode) {
    // Code 100 passes this check but maps to -1, which the test below turns into "not down".
    if (keyCode > 100)
        return false;
    int32_t virtualKey = kKeyTable[keyCode];
    return virtualKey >= 0 && platform::isVirtualKeyDown(uint32_t(virtualKey));
}

int32_t KInputPoll::getKeyCode(uint32_t virtualKey) {
    if (virtualKey > 255 || !g_poll.reverseBuilt)
        return kKeyNone;
    return g_poll.reverse[virtualKey];
}

bool KInputPoll::setLetterbox(int32_t offsetX, int32_t offsetY, float zoom) {
    // The two ordered comparisons together mean "zoom differs". The values are stored in either
    // case; the result only tells the caller whether anything moved.
    bool changed = offsetX != g_poll.letterboxX || offsetY != g_poll.letterboxY || zoom > g_poll.zoom ||
                   zoom < g_poll.zoom;
    g_poll.letterboxX = offsetX;
    g_poll.letterboxY = offsetY;
    g_poll.zoom = zoom;
    return changed;
}

void KInputPoll::initSoftwareCursor(KWindow* window) {
    buildReverseTable();
    // Offset 0 and zoom 1 make client and game coordinates equal until setLetterbox is called, so
    // a letterbox set before this call is lost.
    g_poll.zoom = 1.0f;
    g_poll.letterboxX = 0;
    g_poll.letterboxY = 0;
    g_poll.window = window;
    // Frees the cursor of an earlier call, which createCursor would otherwise leak.
    destroyCursor();
    createCursor();
}

void KInputPoll::drawSoftwareCursor() {
    // The arrow's tip is pixel (1, 1) of the image, so for a pointer at (100, 50) the image goes
    // to (99, 49).
    if (g_poll.window && g_cursor)
        drawCursor(g_poll.window, getCursorX() - 1, getCursorY() - 1);
}

// Leaves the reverse table, letterbox and touch state as they are; positions read 0 until the next
// initSoftwareCursor.
void KInputPoll::releaseWindow() {
    destroyCursor();
    g_poll.window = nullptr;
}

void KInputPoll::setTouchEmulation(bool enable) {
    g_poll.touchEmulation = enable;
}

// Takes client coordinates, because getMouseX and getMouseY apply the letterbox and zoom when they
// read them.
void KInputPoll::setTouchPosition(int32_t x, int32_t y) {
    g_poll.touchX = x;
    g_poll.touchY = y;
}

void KInputPoll::setTouchDown(bool down) {
    g_poll.touchDown = down;
}
bool KInputPoll::isTouchDown() {
    return g_poll.touchDown;
}
// Reading does not clear the value; it stays until the next call here.
void KInputPoll::setWheelDelta(int32_t delta) {
    g_poll.wheelDelta = delta;
}
int32_t KInputPoll::getWheelDelta() {
    return g_poll.wheelDelta;
}
