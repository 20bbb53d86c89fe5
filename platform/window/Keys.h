#pragma once

#include <cstdint>

namespace platform {

// Windows virtual-key codes: the contract of key messages, the engine's key table and the
// framework's key handling.
constexpr uint32_t kVkLButton = 0x01;
constexpr uint32_t kVkRButton = 0x02;
constexpr uint32_t kVkMButton = 0x04;
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkClear = 0x0C;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12;
constexpr uint32_t kVkPause = 0x13;
constexpr uint32_t kVkCapital = 0x14;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkSpace = 0x20;
constexpr uint32_t kVkPrior = 0x21;
constexpr uint32_t kVkNext = 0x22;
constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkSnapshot = 0x2C;
constexpr uint32_t kVkInsert = 0x2D;
constexpr uint32_t kVkDelete = 0x2E;
constexpr uint32_t kVk0 = 0x30; // '0'..'9' follow
constexpr uint32_t kVkA = 0x41; // 'A'..'Z' follow
constexpr uint32_t kVkLWin = 0x5B;
constexpr uint32_t kVkRWin = 0x5C;
constexpr uint32_t kVkApps = 0x5D;
constexpr uint32_t kVkNumpad0 = 0x60; // keypad 0..9 follow
constexpr uint32_t kVkMultiply = 0x6A;
constexpr uint32_t kVkAdd = 0x6B;
constexpr uint32_t kVkSubtract = 0x6D;
constexpr uint32_t kVkDecimal = 0x6E;
constexpr uint32_t kVkDivide = 0x6F;
constexpr uint32_t kVkF1 = 0x70; // F1..F24 follow
constexpr uint32_t kVkF4 = 0x73;
constexpr uint32_t kVkF10 = 0x79;
constexpr uint32_t kVkNumLock = 0x90;
constexpr uint32_t kVkScroll = 0x91;
constexpr uint32_t kVkOem1 = 0xBA;    // ;:
constexpr uint32_t kVkOemPlus = 0xBB; // =+
constexpr uint32_t kVkOemComma = 0xBC;
constexpr uint32_t kVkOemMinus = 0xBD;
constexpr uint32_t kVkOemPeriod = 0xBE;
constexpr uint32_t kVkOem2 = 0xBF; // /?
constexpr uint32_t kVkOem3 = 0xC0; // `~
constexpr uint32_t kVkOem4 = 0xDB; // [{
constexpr uint32_t kVkOem5 = 0xDC; // \|
constexpr uint32_t kVkOem6 = 0xDD; // ]}
constexpr uint32_t kVkOem7 = 0xDE; // '"
constexpr uint32_t kVkOem102 = 0xE2;

// What a key of the keyboard is to the message layer.
struct KeyInfo {
    uint32_t virtualKey = 0; // 0: a key the messages do not report
    uint8_t scanCode = 0;    // PC set-1 make code
    bool extended = false;   // the E0-prefixed keys
};

// The key behind an SDL scancode and key symbol; numLock picks the keypad's digits over its
// navigation keys.
KeyInfo keyInfo(int sdlScancode, int sdlKeycode, bool numLock);

} // namespace platform
