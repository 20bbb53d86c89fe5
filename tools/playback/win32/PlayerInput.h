#pragma once

// The player's input as the window messages Windows makes of a hand on the mouse and keys,
// posted to the game's window: the window layer's pump takes them from the system's queue as it
// takes real input, and the system's own translation makes the characters of posted keys.

#include "platform/window/Window.h"

#include <windows.h>
// The game's profile manager has a GetUserName of its own, which the system's macro would rename
// in every file that includes this after the game's headers.
#undef GetUserName

#include <cctype>
#include <cstdint>
#include <string>

namespace playback {

namespace detail {

struct KeyCode {
    const char* name;
    UINT virtualKey;
    UINT scanCode;
    bool extended;
};

// The keys by the names the records use (SDL's names, which Linux's records were written with),
// in any case as SDL reads them; virtual keys as Windows reports them, the sides of a modifier
// told apart by their scan codes.
inline bool FindKey(const std::string& name, KeyCode& found) {
    static const KeyCode kKeys[] = {
        {"Return", VK_RETURN, 0x1C, false},     {"Escape", VK_ESCAPE, 0x01, false},
        {"Backspace", VK_BACK, 0x0E, false},    {"Tab", VK_TAB, 0x0F, false},
        {"Space", VK_SPACE, 0x39, false},       {"Left", VK_LEFT, 0x4B, true},
        {"Right", VK_RIGHT, 0x4D, true},        {"Up", VK_UP, 0x48, true},
        {"Down", VK_DOWN, 0x50, true},          {"Insert", VK_INSERT, 0x52, true},
        {"Delete", VK_DELETE, 0x53, true},      {"Home", VK_HOME, 0x47, true},
        {"End", VK_END, 0x4F, true},            {"PageUp", VK_PRIOR, 0x49, true},
        {"PageDown", VK_NEXT, 0x51, true},      {"Left Shift", VK_SHIFT, 0x2A, false},
        {"Right Shift", VK_SHIFT, 0x36, false}, {"Left Ctrl", VK_CONTROL, 0x1D, false},
        {"Right Ctrl", VK_CONTROL, 0x1D, true}, {"Left Alt", VK_MENU, 0x38, false},
        {"Right Alt", VK_MENU, 0x38, true},     {"CapsLock", VK_CAPITAL, 0x3A, false},
        {"Pause", VK_PAUSE, 0x45, false},       {"F1", VK_F1, 0x3B, false},
        {"F2", VK_F2, 0x3C, false},             {"F3", VK_F3, 0x3D, false},
        {"F4", VK_F4, 0x3E, false},             {"F5", VK_F5, 0x3F, false},
        {"F6", VK_F6, 0x40, false},             {"F7", VK_F7, 0x41, false},
        {"F8", VK_F8, 0x42, false},             {"F9", VK_F9, 0x43, false},
        {"F10", VK_F10, 0x44, false},           {"F11", VK_F11, 0x57, false},
        {"F12", VK_F12, 0x58, false},
    };
    auto same = [&name](const char* known) {
        size_t i = 0;
        for (; known[i] && i < name.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(known[i])) != std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        return !known[i] && i == name.size();
    };
    for (const KeyCode& key : kKeys)
        if (same(key.name)) {
            found = key;
            return true;
        }
    if (name.size() != 1)
        return false;
    // Letters and digits where a US keyboard has them; the digit row runs 1..9, then 0.
    static const UINT kLetterScans[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                        0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                        0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    const char c = char(std::toupper(static_cast<unsigned char>(name[0])));
    if (c >= 'A' && c <= 'Z')
        found = {nullptr, UINT(c), kLetterScans[c - 'A'], false};
    else if (c >= '1' && c <= '9')
        found = {nullptr, UINT(c), UINT(0x02 + (c - '1')), false};
    else if (c == '0')
        found = {nullptr, UINT(c), 0x0B, false};
    else
        return false;
    return true;
}

// The game's window: the first of ours with a system window behind it.
inline HWND GameWindow() {
    for (platform::WindowHandle window : platform::allWindows())
        if (!platform::isMessageOnlyWindow(window))
            if (void* system = platform::getSystemWindow(window))
                return static_cast<HWND>(system);
    return nullptr;
}

// The buttons held, as a mouse message's flags report them.
inline WPARAM& HeldButtons() {
    static WPARAM held = 0;
    return held;
}

} // namespace detail

inline bool IsKeyName(const std::string& name) {
    detail::KeyCode key{};
    return detail::FindKey(name, key);
}

inline void PointerMove(int x, int y) {
    PostMessageW(detail::GameWindow(), WM_MOUSEMOVE, detail::HeldButtons(), MAKELPARAM(x, y));
}

inline void Button(bool down, bool right, int clicks, int x, int y) {
    const WPARAM flag = right ? MK_RBUTTON : MK_LBUTTON;
    UINT message = 0;
    if (!down)
        message = right ? WM_RBUTTONUP : WM_LBUTTONUP;
    else if (clicks >= 2 && clicks % 2 == 0) // the window class asks for double clicks
        message = right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
    else
        message = right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
    WPARAM& held = detail::HeldButtons();
    held = down ? (held | flag) : (held & ~flag);
    PostMessageW(detail::GameWindow(), message, held, MAKELPARAM(x, y));
}

inline void Key(bool down, const std::string& name) {
    detail::KeyCode key{};
    if (!detail::FindKey(name, key))
        return;
    // Alt goes with the system's key messages, and marks them in their context bit.
    const bool alt = key.virtualKey == VK_MENU;
    UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM parameter = LPARAM(1u | (key.scanCode << 16) | (key.extended ? 1u << 24 : 0u) |
                              (alt ? 1u << 29 : 0u) | (down ? 0u : (1u << 30) | (1u << 31)));
    PostMessageW(detail::GameWindow(), message, WPARAM(key.virtualKey), parameter);
}

inline void Typed(const std::string& text) {
    if (text.empty())
        return;
    std::wstring units(text.size(), L'\0');
    const int count =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), units.data(), int(units.size()));
    for (int i = 0; i < count; ++i)
        PostMessageW(detail::GameWindow(), WM_CHAR, WPARAM(units[size_t(i)]), 1);
}

} // namespace playback
