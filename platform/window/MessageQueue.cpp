/*
 * Keeps one process-wide message queue and delivers its messages to window procedures. Readers go
 * through peekMessage, which first pumps the system's events into the queue and then takes the
 * first match; waitMessage repeats that until something arrives or time runs out. dispatchMessage
 * hands a taken message to sendMessage, which calls the window's procedure directly, or the
 * default one if it has none. One mutex guards the queue, and it is not held while a procedure
 * runs, so procedures may post messages themselves.
 */
#include "platform/window/MessageQueue.h"

#include "platform/window/Keys.h"
#ifdef _WIN32
#include "platform/window/win32/Win32Window.h"
#else
#include "platform/window/WindowRecord.h"
#endif

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// Quitting is a flag beside the queue and not an entry in it: repeated requests merge into one,
// and the last exit code wins.
struct QueueState {
    std::mutex lock;
    std::deque<Message> messages;
    bool quitPosted = false;
    int exitCode = 0;
};

QueueState& queue() {
    static QueueState state;
    return state;
}

bool take(Message& message, WindowHandle window, bool remove) {
    QueueState& state = queue();
    std::lock_guard<std::mutex> guard(state.lock);
    for (auto it = state.messages.begin(); it != state.messages.end(); ++it) {
        // A null window matches messages of every window.
        if (window && it->window != window)
            continue;
        message = *it;
        if (remove) {
            state.messages.erase(it);
            // The window may have gone since the message was queued, so it is checked before being
            // written to. Its pointer position advances only as messages are taken, which lets a
            // handler see the position belonging to its message while latestPointerX and
            // latestPointerY may already be ahead.
            if (isWindow(message.window)) {
                message.window->pointerX = message.pointerX;
                message.window->pointerY = message.pointerY;
            }
        }
        return true;
    }
    // With a null window the loop returns on the first entry, so getting here means the queue is
    // empty: quit comes after all queued messages. A read limited to one window does not see it.
    if (!window && state.quitPosted) {
        message = Message();
        message.message = kWmQuit;
        message.wParam = uintptr_t(state.exitCode);
        if (remove)
            state.quitPosted = false;
        return true;
    }
    return false;
}

} // namespace

// The window must be live, as its latest pointer position is read here.
void queueMessage(WindowRecord* window, uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t time) {
    Message record;
    record.window = window;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    record.time = time;
    record.pointerX = window->latestPointerX;
    record.pointerY = window->latestPointerY;
    record.keyState = heldModifierFlags();
    std::lock_guard<std::mutex> guard(queue().lock);
    queue().messages.push_back(record);
}

void queueMessageFirst(const Message& message) {
    std::lock_guard<std::mutex> guard(queue().lock);
    queue().messages.push_front(message);
}

bool queueKeyCharacter(const Message& message) {
    // Uses the modifiers recorded with the key press, not those held by now.
    bool control = (message.keyState & kMkControl) != 0;
    uint32_t key = uint32_t(message.wParam);
    // Control and a letter give the letter's place in the alphabet: control+C is 0x43 - 0x41 + 1 =
    // 3. Control+tab matches no case and stays -1.
    int character = -1;
    if (key == kVkBack)
        character = control ? 0x7F : 0x08;
    else if (key == kVkTab && !control)
        character = 0x09;
    else if (key == kVkReturn)
        character = control ? 0x0A : 0x0D;
    else if (key == kVkEscape)
        character = 0x1B;
    else if (control && key >= kVkA && key <= kVkA + 25)
        character = int(key - kVkA) + 1;
    else if (control && key == kVkOem4)
        character = 0x1B;
    else if (control && key == kVkOem5)
        character = 0x1C;
    else if (control && key == kVkOem6)
        character = 0x1D;
    if (character < 0)
        return false;
    Message record = message;
    record.message = kWmChar;
    record.wParam = uintptr_t(character);
    // The character comes next, before anything already queued.
    queueMessageFirst(record);
    return true;
}

// Here null is no wildcard; the window has to match exactly.
bool hasQueuedMessage(WindowHandle window, uint32_t message) {
    std::lock_guard<std::mutex> guard(queue().lock);
    for (const Message& queued : queue().messages)
        if (queued.window == window && queued.message == message)
            return true;
    return false;
}

void dropMessages(WindowHandle window) {
    std::lock_guard<std::mutex> guard(queue().lock);
    auto& messages = queue().messages;
    messages.erase(std::remove_if(messages.begin(), messages.end(),
                                  [window](const Message& m) { return m.window == window; }),
                   messages.end());
}

bool peekMessage(Message& message, WindowHandle window, bool remove) {
    // Must run before take() locks the queue: pumping calls queueMessage, which locks the same
    // non-recursive mutex.
    pumpSystemMessages();
    return take(message, window, remove);
}

// A timeout of 0 looks once and returns; a negative one waits without limit.
bool waitMessage(Message& message, int timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (peekMessage(message, nullptr, true))
            return true;
        // Measured from the start each round, so wake-ups without a message do not extend the
        // deadline: with a timeout of 10 and 4 ms gone, the next wait is given 6.
        auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (timeoutMs >= 0 && waited.count() >= timeoutMs)
            return false;
        waitForSystemMessages(timeoutMs < 0 ? -1 : int(timeoutMs - waited.count()));
    }
}

void postMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!isWindow(window))
        return;
    queueMessage(window, message, wParam, lParam, messageTime());
}

void postQuitMessage(int exitCode) {
    std::lock_guard<std::mutex> guard(queue().lock);
    queue().quitPosted = true;
    queue().exitCode = exitCode;
}

intptr_t sendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!isWindow(window))
        return 0;
    if (window->procedure)
        return window->procedure(window, message, wParam, lParam);
    return defaultWindowProcedure(window, message, wParam, lParam);
}

intptr_t dispatchMessage(const Message& message) {
    if (!message.window || message.message == kWmQuit)
        return 0;
    return sendMessage(message.window, message.message, message.wParam, message.lParam);
}

intptr_t defaultWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!isWindow(window))
        return 0;
    switch (message) {
    case kWmRButtonUp: {
        // Signed, since coordinates can be negative; the context menu message carries screen
        // coordinates.
        int x = lowWordSigned(lParam), y = highWordSigned(lParam);
        clientToScreen(window, x, y);
        return sendMessage(window, kWmContextMenu, 0, makeLParam(x, y));
    }
    case kWmSysKeyDown:
        // Bit 29 is the Alt flag set by convertKey. Alt+F4 becomes a close command, then kWmClose,
        // then destroyWindow, and each message passes through sendMessage so that the window's own
        // procedure can step in.
        if (wParam == kVkF4 && (uintptr_t(lParam) & (1u << 29)))
            return sendMessage(window, kWmSysCommand, kScClose, 0);
        return 0;
    case kWmSysCommand:
        // The low four bits are ignored, as Windows reserves them for its own use in system
        // commands.
        if ((wParam & 0xFFF0) == kScClose)
            return sendMessage(window, kWmClose, 0, 0);
        return 0;
    case kWmClose:
        destroyWindow(window);
        return 0;
    default:
        return 0;
    }
}

bool translateAccelerator(WindowHandle window, const std::vector<Accelerator>& table, const Message& message) {
    if (!window || message.window != window)
        return false;
    if (message.message != kWmKeyDown && message.message != kWmSysKeyDown)
        return false;
    bool alt = (uintptr_t(message.lParam) & (1u << 29)) != 0;
    for (const Accelerator& entry : table) {
        // Alt must agree both ways, so an entry without it does not fire while bit 29 is set. The
        // first match wins.
        if (entry.virtualKey == message.wParam && entry.alt == alt) {
            // The 1 in the high word marks a command that came from an accelerator, by Windows
            // convention.
            sendMessage(window, kWmCommand, makeWParam(entry.command, 1), 0);
            return true;
        }
    }
    return false;
}

} // namespace platform
