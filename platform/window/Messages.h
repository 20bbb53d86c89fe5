#pragma once

#include "platform/window/Window.h"

#include <cstdint>
#include <vector>

namespace platform {

// Message numbers and parameters keep the Windows meanings the window procedure expects.
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmContextMenu = 0x007B;
constexpr uint32_t kWmNcMouseMove = 0x00A0;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmChar = 0x0102;
constexpr uint32_t kWmSysKeyDown = 0x0104;
constexpr uint32_t kWmSysKeyUp = 0x0105;
constexpr uint32_t kWmSysChar = 0x0106;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmLButtonDblClk = 0x0203;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmRButtonDblClk = 0x0206;
constexpr uint32_t kWmMButtonDown = 0x0207;
constexpr uint32_t kWmMButtonUp = 0x0208;
constexpr uint32_t kWmMButtonDblClk = 0x0209;
constexpr uint32_t kWmMouseWheel = 0x020A;

// Activation states (low word of an activation message's wParam).
constexpr uintptr_t kWaInactive = 0;
constexpr uintptr_t kWaActive = 1;
constexpr uintptr_t kWaClickActive = 2;

// System commands.
constexpr uintptr_t kScClose = 0xF060;
constexpr uintptr_t kScKeyMenu = 0xF100;
constexpr uintptr_t kScScreenSave = 0xF140;
constexpr uintptr_t kScMonitorPower = 0xF170;

// Button and modifier flags of mouse messages' wParam.
constexpr uintptr_t kMkLButton = 0x0001;
constexpr uintptr_t kMkRButton = 0x0002;
constexpr uintptr_t kMkShift = 0x0004;
constexpr uintptr_t kMkControl = 0x0008;
constexpr uintptr_t kMkMButton = 0x0010;

// One notch of the wheel.
constexpr int kWheelDelta = 120;

inline uintptr_t makeWParam(uint16_t low, uint16_t high) {
    return uintptr_t(low) | (uintptr_t(high) << 16);
}
inline intptr_t makeLParam(int low, int high) {
    return intptr_t(int32_t(uint32_t(uint16_t(low)) | (uint32_t(uint16_t(high)) << 16)));
}
inline int lowWordSigned(intptr_t value) {
    return int16_t(uint16_t(uintptr_t(value) & 0xFFFF));
}
inline int highWordSigned(intptr_t value) {
    return int16_t(uint16_t((uintptr_t(value) >> 16) & 0xFFFF));
}

struct Message {
    WindowHandle window = nullptr;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0; // milliseconds since the video subsystem started
    int pointerX = 0;  // pointer position in the window's client area when the message was made
    int pointerY = 0;
    uintptr_t keyState = 0; // kMkShift and kMkControl as they were when the message was made
};

// Takes (remove) or looks at the next message for the window (any window when none is given)
// without waiting, after turning every pending SDL event into messages. The quit message is
// only returned when no window is given.
bool peekMessage(Message& message, WindowHandle window, bool remove);
// Waits up to timeoutMs (negative: without limit) for the next message of any window.
bool waitMessage(Message& message, int timeoutMs);
void postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void postQuitMessage(int exitCode);
// Calls the window's procedure at once.
intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t dispatchMessage(const Message& message);
// Makes the character messages that a key message stands for, ahead of every queued message:
// the control characters of keys (backspace, tab, return, escape, control with a letter).
// Printable characters come from the text input as their own messages.
bool translateMessage(const Message& message);
// What the system does with a message the procedure leaves to it.
intptr_t defaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// An accelerator: a virtual key (with Alt or without) that becomes a command message.
struct Accelerator {
    uint32_t virtualKey = 0;
    bool alt = false;
    uint16_t command = 0;
};
// When the message is a key press matching one of the accelerators, sends the command message
// (wParam: command in the low word, 1 in the high word) to the window and returns true; the key
// message is then consumed.
bool translateAccelerator(WindowHandle window, const std::vector<Accelerator>& table, const Message& message);

} // namespace platform
