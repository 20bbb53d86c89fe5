/*
 * Turns SDL's window, keyboard and mouse events into Windows-style messages. pumpSystemMessages
 * drains the events, convertEvent sorts them, and the converters find a window and call
 * queueMessage. The held-key table and each window's latest pointer position are updated before
 * the message is queued, because queueMessage stamps both into the record. SDL wants its events
 * pumped on the thread that set up video, so reading the queue belongs there too.
 */
#include "platform/window/Messages.h"

#include "platform/window/Keys.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/WindowRecord.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform {

namespace {

// Virtual key of every held key, by SDL scancode (0 while up). Kept from the events the pump
// sees, so it agrees with the messages the game gets.
uint32_t g_heldKeys[SDL_NUM_SCANCODES] = {0};

// Either shift or either control key counts, as both sides share one virtual key. Asking for 0
// would match any key that is up, which is why isVirtualKeyDown turns 0 away.
bool held(uint32_t virtualKey) {
    for (uint32_t key : g_heldKeys)
        if (key == virtualKey)
            return true;
    return false;
}

// Looks at the key's own slot, since both Alt keys are stored as kVkMenu and held() could not tell
// them apart.
bool leftAltHeld() {
    return g_heldKeys[SDL_SCANCODE_LALT] != 0;
}

WindowRecord* targetOf(uint32_t sdlId) {
    WindowRecord* record = findSdlWindow(sdlId);
    if (record)
        return record;
    // Events without a window (or for one we do not know) go to our first real window.
    for (WindowRecord* candidate : windowRegistry())
        if (candidate->sdl)
            return candidate;
    // Without a real window there is no receiver, and callers drop the event.
    return nullptr;
}

uintptr_t mouseFlags(uint32_t buttons) {
    uintptr_t flags = 0;
    if (buttons & SDL_BUTTON_LMASK)
        flags |= kMkLButton;
    if (buttons & SDL_BUTTON_RMASK)
        flags |= kMkRButton;
    if (buttons & SDL_BUTTON_MMASK)
        flags |= kMkMButton;
    if (held(kVkShift))
        flags |= kMkShift;
    if (held(kVkControl))
        flags |= kMkControl;
    return flags;
}

void convertKey(const SDL_KeyboardEvent& key) {
    WindowRecord* window = targetOf(key.windowID);
    if (!window)
        return;
    bool down = key.type == SDL_KEYDOWN;
    KeyInfo info = keyInfo(key.keysym.scancode, key.keysym.sym, (key.keysym.mod & KMOD_NUM) != 0);
    if (info.virtualKey == 0)
        return;
    int scancode = key.keysym.scancode;
    // Read before the slot is overwritten: for a press it reveals auto-repeat.
    bool wasDown = scancode >= 0 && scancode < SDL_NUM_SCANCODES && g_heldKeys[scancode] != 0;
    // The slot goes by position, so a release clears the key even if the layout changed while it
    // was down.
    if (scancode >= 0 && scancode < SDL_NUM_SCANCODES)
        g_heldKeys[scancode] = down ? info.virtualKey : 0;

    // Alt means the left Alt key; the right one is AltGr on most layouts, which the system reports
    // as control and alt together, making ordinary keys.
    bool alt = leftAltHeld() || (info.virtualKey == kVkMenu && down);
    bool control = held(kVkControl);
    // Alt+F4, F10 alone and Alt itself are system keys; with control held, Alt combinations are
    // ordinary ones. When left Alt is released its slot is already clear, so the last term is what
    // still makes that a system key-up.
    bool system = (alt && !control) || info.virtualKey == kVkF10 || (info.virtualKey == kVkMenu && !control);

    // Windows key layout: repeat count 1 in the low word, scan code from bit 16, then flags for
    // extended (24), Alt (29), previously down (30) and release (31). Pressing the right arrow
    // gives 0x014D0001, releasing it 0xC14D0001.
    uint32_t lParam = 1;
    lParam |= uint32_t(info.scanCode) << 16;
    if (info.extended)
        lParam |= 1u << 24;
    if (alt && !control)
        lParam |= 1u << 29;
    if (!down || wasDown || key.repeat)
        lParam |= 1u << 30;
    if (!down)
        lParam |= 1u << 31;
    uint32_t message = down ? (system ? kWmSysKeyDown : kWmKeyDown) : (system ? kWmSysKeyUp : kWmKeyUp);
    // Going through int32_t carries bit 31 into the sign on 64-bit systems, so a release has a
    // negative lParam.
    queueMessage(window, message, info.virtualKey, intptr_t(int32_t(lParam)), key.timestamp);
}

void convertText(const SDL_TextInputEvent& text) {
    WindowRecord* window = targetOf(text.windowID);
    if (!window)
        return;
    // AltGr is the right Alt key, so the characters it makes stay ordinary ones.
    uint32_t message = leftAltHeld() && !held(kVkControl) ? kWmSysChar : kWmChar;
    // Unsigned, because the tests on lead bytes would fail where char is signed.
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.text);
    while (*s) {
        char32_t c;
        int extra;
        if (*s < 0x80) {
            c = *s;
            extra = 0;
        } else if ((*s & 0xE0) == 0xC0) {
            c = *s & 0x1F;
            extra = 1;
        } else if ((*s & 0xF0) == 0xE0) {
            c = *s & 0x0F;
            extra = 2;
        } else if ((*s & 0xF8) == 0xF0) {
            c = *s & 0x07;
            extra = 3;
        } else {
            // A continuation byte without a lead, or an impossible lead, is skipped alone.
            ++s;
            continue;
        }
        ++s;
        bool valid = true;
        for (int i = 0; i < extra; ++i) {
            // The terminating zero fails this test too, so a sequence cut off at the end does not
            // read past the text. The offending byte is not consumed and is looked at again as a
            // new lead.
            if ((*s & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: C3 A9 gives 3 * 64 + 0x29 = 0xE9.
            c = (c << 6) | (*s & 0x3F);
            ++s;
        }
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        // One message per UTF-16 unit.
        if (c >= 0x10000) {
            // The high surrogate goes first. U+1F600 leaves 0xF600, whose top bits give 0xD83D and
            // whose low ten bits give 0xDE00.
            char32_t v = c - 0x10000;
            queueMessage(window, message, uintptr_t(0xD800 + (v >> 10)), 1, text.timestamp);
            queueMessage(window, message, uintptr_t(0xDC00 + (v & 0x3FF)), 1, text.timestamp);
        } else {
            queueMessage(window, message, uintptr_t(c), 1, text.timestamp);
        }
    }
}

void convertButton(const SDL_MouseButtonEvent& button) {
    WindowRecord* window = targetOf(button.windowID);
    if (!window)
        return;
    uint32_t base;
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        base = kWmLButtonDown;
        break;
    case SDL_BUTTON_RIGHT:
        base = kWmRButtonDown;
        break;
    case SDL_BUTTON_MIDDLE:
        base = kWmMButtonDown;
        break;
    default:
        return;
    }
    window->latestPointerX = button.x;
    window->latestPointerY = button.y;
    uint32_t message;
    // Relies on the Windows numbering, where a button's up message follows its down message and
    // the double click comes after that. Presses counted 1, 2, 3, 4 become down, double, down,
    // double.
    if (button.type == SDL_MOUSEBUTTONUP)
        message = base + 1;
    else // the second press of a double click, as the system reports it
        message = (button.clicks >= 2 && button.clicks % 2 == 0) ? base + 2 : base;
    uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    queueMessage(window, message, mouseFlags(buttons), makeLParam(button.x, button.y), button.timestamp);
}

void convertEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        for (WindowRecord* window : windowRegistry()) {
            if (!window->sdl)
                continue;
            // SDL sends a quit after the close event of the last window, so a window that already
            // has a close waiting gets no second one.
            if (!hasQueuedMessage(window, kWmClose))
                queueMessage(window, kWmClose, 0, 0, event.quit.timestamp);
        }
        break;
    case SDL_WINDOWEVENT: {
        // No fallback window here: focus or close must not reach a window it was not meant for.
        WindowRecord* window = findSdlWindow(event.window.windowID);
        if (!window)
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            queueMessage(window, kWmActivate, kWaActive, 0, event.window.timestamp);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            queueMessage(window, kWmActivate, kWaInactive, 0, event.window.timestamp);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            queueMessage(window, kWmClose, 0, 0, event.window.timestamp);
            break;
        case SDL_WINDOWEVENT_LEAVE: {
            // The pointer left the client area: the nearest the layer knows of the frame.
            int x = window->latestPointerX, y = window->latestPointerY;
            // Frame and wheel messages carry screen coordinates, while moves and buttons carry
            // client ones.
            clientToScreen(window, x, y);
            queueMessage(window, kWmNcMouseMove, 0, makeLParam(x, y), event.window.timestamp);
            break;
        }
        default:
            break;
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        convertKey(event.key);
        break;
    case SDL_TEXTINPUT:
        convertText(event.text);
        break;
    case SDL_MOUSEMOTION: {
        WindowRecord* window = targetOf(event.motion.windowID);
        if (!window)
            break;
        window->latestPointerX = event.motion.x;
        window->latestPointerY = event.motion.y;
        queueMessage(window, kWmMouseMove, mouseFlags(event.motion.state),
               makeLParam(event.motion.x, event.motion.y), event.motion.timestamp);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        convertButton(event.button);
        break;
    case SDL_MOUSEWHEEL: {
        WindowRecord* window = targetOf(event.wheel.windowID);
        if (!window)
            break;
        int notches = event.wheel.y;
        // SDL reports natural scrolling with the sign reversed; this turns it back.
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches == 0)
            break;
        int x = window->latestPointerX, y = window->latestPointerY;
        clientToScreen(window, x, y);
        // The delta must fit a signed 16-bit half; without the clamp a huge scroll would wrap and
        // change direction.
        int delta = std::clamp(notches * kWheelDelta, -32768, 32767);
        uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
        // Flags go low and the delta high, with its bit pattern kept: -120 travels as 0xFF88.
        queueMessage(window, kWmMouseWheel, makeWParam(uint16_t(mouseFlags(buttons)), uint16_t(int16_t(delta))),
               makeLParam(x, y), event.wheel.timestamp);
        break;
    }
    // Other events in the pumped range have already left SDL's queue and end here.
    default:
        break;
    }
}

} // namespace

void pumpSystemMessages() {
    // Comes before the video check, so it is polled even while there is no video.
    pollSingleInstance();
    if (!videoReady())
        return;
    // SDL_PeepEvents does not gather input itself, so this has to come first.
    SDL_PumpEvents();
    SDL_Event event;
    // Only the window, keyboard and mouse events: the audio and controller events stay for their
    // own readers.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_MOUSEWHEEL) > 0)
        convertEvent(event);
}

uintptr_t heldModifierFlags() {
    return (held(kVkShift) ? kMkShift : 0) | (held(kVkControl) ? kMkControl : 0);
}

uint32_t messageTime() {
    // The clock SDL stamps its events with, so posted and system messages share one time line.
    return videoReady() ? SDL_GetTicks() : 0;
}

// Ignores the time left and naps briefly; waitMessage then looks again, so a timeout can overrun
// by about one nap.
void waitForSystemMessages(int) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool translateMessage(const Message& message) {
    // System key presses make no character here. Printable text arrives through convertText
    // instead.
    if (message.message != kWmKeyDown || !isWindow(message.window))
        return false;
    return queueKeyCharacter(message);
}

bool isVirtualKeyDown(uint32_t virtualKey) {
    return virtualKey != 0 && held(virtualKey);
}

} // namespace platform
