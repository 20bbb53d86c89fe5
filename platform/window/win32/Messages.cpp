#include "platform/window/Messages.h"

#include "platform/window/Keys.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/win32/Win32Window.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

bool keyHeld(int virtualKey) {
    return (GetKeyState(virtualKey) & 0x8000) != 0;
}

bool isInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           message == WM_NCMOUSEMOVE;
}

bool carriesClientPointer(UINT message) {
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL &&
           message != WM_MOUSEHWHEEL;
}

} // namespace

uintptr_t heldModifierFlags() {
    return (keyHeld(VK_SHIFT) ? kMkShift : 0) | (keyHeld(VK_CONTROL) ? kMkControl : 0);
}

// Takes the system's queued messages: the input for our windows goes into our queue as the
// system made it (characters included, made from the keys by the system's own translation);
// everything else is the system's to handle.
void pumpSystemMessages() {
    MSG system{};
    while (PeekMessageW(&system, nullptr, 0, 0, PM_REMOVE)) {
        if (system.message == WM_QUIT) {
            postQuitMessage(int(system.wParam));
            continue;
        }
        WindowRecord* window = findWindow(system.hwnd);
        if (!window || !isInput(system.message)) {
            DispatchMessageW(&system);
            continue;
        }
        if (system.message == WM_KEYDOWN || system.message == WM_SYSKEYDOWN)
            TranslateMessage(&system);
        if (carriesClientPointer(system.message)) {
            window->latestPointerX = lowWordSigned(system.lParam);
            window->latestPointerY = highWordSigned(system.lParam);
        }
        queueMessage(window, system.message, system.wParam, system.lParam, system.time);
    }
}

uint32_t messageTime() {
    return GetTickCount();
}

void waitForSystemMessages(int millisecondsLeft) {
    DWORD left = millisecondsLeft < 0 ? INFINITE : DWORD(millisecondsLeft);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(left, 10), QS_ALLINPUT);
}

namespace {

bool isCharacter(uint32_t message) {
    return message >= WM_CHAR && message <= WM_SYSDEADCHAR;
}

} // namespace

// The system's own translation made the characters of the keys the pump took from it, with the
// key state of their time: posted by the translation, they were taken right after their key and
// are the next messages already. A key posted to the window's own queue has none: it gets them
// here, from the same translation, to be taken next as the pump's would be.
bool translateMessage(const Message& message) {
    if ((message.message != kWmKeyDown && message.message != kWmSysKeyDown) || !isWindow(message.window))
        return false;
    Message next;
    if (peekMessage(next, message.window, false) && isCharacter(next.message))
        return true;
    // A window of messages only has nothing the system could translate for.
    if (!message.window->hwnd)
        return message.message == kWmKeyDown && queueKeyCharacter(message);
    MSG key{};
    key.hwnd = message.window->hwnd;
    key.message = message.message;
    key.wParam = WPARAM(message.wParam);
    key.lParam = LPARAM(message.lParam);
    key.time = message.time;
    if (!TranslateMessage(&key))
        return false;
    std::vector<Message> characters;
    MSG made{};
    while (PeekMessageW(&made, key.hwnd, WM_CHAR, WM_SYSDEADCHAR, PM_REMOVE)) {
        Message record = message;
        record.message = made.message;
        record.wParam = uintptr_t(made.wParam);
        record.lParam = intptr_t(made.lParam);
        characters.push_back(record);
    }
    for (auto it = characters.rbegin(); it != characters.rend(); ++it)
        queueMessageFirst(*it);
    return !characters.empty();
}

bool isVirtualKeyDown(uint32_t virtualKey) {
    return virtualKey != 0 && virtualKey < 256 && keyHeld(int(virtualKey));
}

} // namespace platform
