/*
 * Translates SDL's idea of a key into a Windows virtual key, a scan code and the extended flag.
 * keyInfo looks in the keypad table first, where num lock decides, then computes F13 to F24, then
 * searches the general table, and last lets the layout's letter replace the virtual key. The
 * tables are constant and nothing is remembered between calls, so the result depends on the
 * arguments alone.
 */
#include "platform/window/Keys.h"

#include <SDL.h>

namespace platform {

namespace {

// One row per physical key. Several rows may share a virtual key, and then the other two fields
// tell them apart: both control keys give kVkControl with 0x1D, but only the right one is
// extended, while the two shift keys differ by scan code, 0x2A and 0x36.
struct KeyEntry {
    SDL_Scancode scancode;
    // Letters and digits can be written as character literals because their virtual keys equal the
    // uppercase ASCII codes: 'A' is 0x41, the same as kVkA.
    uint32_t virtualKey;
    // Stored without the E0 prefix, so it is not unique by itself: 0x1C is both return and keypad
    // enter, which has extended set.
    uint8_t scanCode;
    bool extended;
};

// Keys by position; letters take the layout's letter instead (see keyInfo).
const KeyEntry kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false},
    {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_E, 'E', 0x12, false},
    {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false},
    {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false},
    {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false},
    {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false},
    {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false},
    {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0x11, false},
    {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false},
    {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},
    {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},
    {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, kVkReturn, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, kVkEscape, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, kVkBack, 0x0E, false},
    {SDL_SCANCODE_TAB, kVkTab, 0x0F, false},
    {SDL_SCANCODE_SPACE, kVkSpace, 0x39, false},
    {SDL_SCANCODE_MINUS, kVkOemMinus, 0x0C, false},
    {SDL_SCANCODE_EQUALS, kVkOemPlus, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, kVkOem4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, kVkOem6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, kVkOem5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, kVkOem5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, kVkOem1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, kVkOem7, 0x28, false},
    {SDL_SCANCODE_GRAVE, kVkOem3, 0x29, false},
    {SDL_SCANCODE_COMMA, kVkOemComma, 0x33, false},
    {SDL_SCANCODE_PERIOD, kVkOemPeriod, 0x34, false},
    {SDL_SCANCODE_SLASH, kVkOem2, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, kVkCapital, 0x3A, false},
    {SDL_SCANCODE_F1, kVkF1 + 0, 0x3B, false},
    {SDL_SCANCODE_F2, kVkF1 + 1, 0x3C, false},
    {SDL_SCANCODE_F3, kVkF1 + 2, 0x3D, false},
    {SDL_SCANCODE_F4, kVkF1 + 3, 0x3E, false},
    {SDL_SCANCODE_F5, kVkF1 + 4, 0x3F, false},
    {SDL_SCANCODE_F6, kVkF1 + 5, 0x40, false},
    {SDL_SCANCODE_F7, kVkF1 + 6, 0x41, false},
    {SDL_SCANCODE_F8, kVkF1 + 7, 0x42, false},
    {SDL_SCANCODE_F9, kVkF1 + 8, 0x43, false},
    {SDL_SCANCODE_F10, kVkF1 + 9, 0x44, false},
    {SDL_SCANCODE_F11, kVkF1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, kVkF1 + 11, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, kVkSnapshot, 0x37, true},
    {SDL_SCANCODE_SCROLLLOCK, kVkScroll, 0x46, false},
    {SDL_SCANCODE_PAUSE, kVkPause, 0x45, false},
    {SDL_SCANCODE_INSERT, kVkInsert, 0x52, true},
    {SDL_SCANCODE_HOME, kVkHome, 0x47, true},
    {SDL_SCANCODE_PAGEUP, kVkPrior, 0x49, true},
    {SDL_SCANCODE_DELETE, kVkDelete, 0x53, true},
    {SDL_SCANCODE_END, kVkEnd, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, kVkNext, 0x51, true},
    {SDL_SCANCODE_RIGHT, kVkRight, 0x4D, true},
    {SDL_SCANCODE_LEFT, kVkLeft, 0x4B, true},
    {SDL_SCANCODE_DOWN, kVkDown, 0x50, true},
    {SDL_SCANCODE_UP, kVkUp, 0x48, true},
    {SDL_SCANCODE_NUMLOCKCLEAR, kVkNumLock, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, kVkDivide, 0x35, true},
    {SDL_SCANCODE_KP_MULTIPLY, kVkMultiply, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, kVkSubtract, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, kVkAdd, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, kVkReturn, 0x1C, true},
    {SDL_SCANCODE_NONUSBACKSLASH, kVkOem102, 0x56, false},
    {SDL_SCANCODE_APPLICATION, kVkApps, 0x5D, true},
    {SDL_SCANCODE_LCTRL, kVkControl, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, kVkShift, 0x2A, false},
    {SDL_SCANCODE_LALT, kVkMenu, 0x38, false},
    {SDL_SCANCODE_LGUI, kVkLWin, 0x5B, true},
    {SDL_SCANCODE_RCTRL, kVkControl, 0x1D, true},
    {SDL_SCANCODE_RSHIFT, kVkShift, 0x36, false},
    {SDL_SCANCODE_RALT, kVkMenu, 0x38, true},
    {SDL_SCANCODE_RGUI, kVkRWin, 0x5C, true},
};

// The keypad: digit keys with num lock, navigation keys without (keypad 5 is clear).
struct KeypadEntry {
    SDL_Scancode scancode;
    uint32_t digit;
    // The same virtual keys as the separate navigation keys. keyInfo leaves extended false for the
    // keypad, and that is what separates keypad 7 without num lock (kVkHome, 0x47) from the Home
    // key (kVkHome, 0x47, extended).
    uint32_t navigation;
    uint8_t scanCode;
};

// Holds just the keys whose meaning num lock changes; keypad enter and the arithmetic keys are in
// kKeys.
const KeypadEntry kKeypad[] = {
    {SDL_SCANCODE_KP_0, kVkNumpad0 + 0, kVkInsert, 0x52},
    {SDL_SCANCODE_KP_1, kVkNumpad0 + 1, kVkEnd, 0x4F},
    {SDL_SCANCODE_KP_2, kVkNumpad0 + 2, kVkDown, 0x50},
    {SDL_SCANCODE_KP_3, kVkNumpad0 + 3, kVkNext, 0x51},
    {SDL_SCANCODE_KP_4, kVkNumpad0 + 4, kVkLeft, 0x4B},
    {SDL_SCANCODE_KP_5, kVkNumpad0 + 5, kVkClear, 0x4C},
    {SDL_SCANCODE_KP_6, kVkNumpad0 + 6, kVkRight, 0x4D},
    {SDL_SCANCODE_KP_7, kVkNumpad0 + 7, kVkHome, 0x47},
    {SDL_SCANCODE_KP_8, kVkNumpad0 + 8, kVkUp, 0x48},
    {SDL_SCANCODE_KP_9, kVkNumpad0 + 9, kVkPrior, 0x49},
    {SDL_SCANCODE_KP_PERIOD, kVkDecimal, kVkDelete, 0x53},
};

} // namespace

KeyInfo keyInfo(int sdlScancode, int sdlKeycode, bool numLock) {
    KeyInfo info;
    for (const KeypadEntry& entry : kKeypad) {
        if (entry.scancode == sdlScancode) {
            // Keypad 7 gives 0x67 with num lock and 0x24 (kVkHome) without; the scan code is 0x47
            // both times.
            info.virtualKey = numLock ? entry.digit : entry.navigation;
            info.scanCode = entry.scanCode;
            return info;
        }
    }
    if (sdlScancode >= SDL_SCANCODE_F13 && sdlScancode <= SDL_SCANCODE_F24) {
        // SDL numbers F13 to F24 in one run, so the offset carries over: F13 gives 0x70 + 12 =
        // 0x7C and F24 gives 0x87. The scan code stays 0 for these keys.
        info.virtualKey = kVkF1 + 12 + uint32_t(sdlScancode - SDL_SCANCODE_F13);
        return info;
    }
    // A match leaves the loop but not the function, because the letter step must still run. On a
    // French layout the key at SDL_SCANCODE_Q carries 'a', so it ends as virtual key 0x41 with
    // scan code 0x10, the code of its position.
    for (const KeyEntry& entry : kKeys) {
        if (entry.scancode == sdlScancode) {
            info.virtualKey = entry.virtualKey;
            info.scanCode = entry.scanCode;
            info.extended = entry.extended;
            break;
        }
    }
    // Letter keys report the letter the layout puts on them, as the system's keyboard layout does.
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z')
        info.virtualKey = kVkA + uint32_t(sdlKeycode - 'a');
    // A symbol outside a to z, as on a Cyrillic layout, keeps the table's virtual key. With
    // neither a row nor a letter, virtualKey is still 0 and convertKey drops the event.
    return info;
}

} // namespace platform
