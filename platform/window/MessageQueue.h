#pragma once

// The queue between the system's messages and the game: the queue, its reading and the window
// procedures' defaults are the same on every system; what feeds it is the system's own.

#include "platform/window/Messages.h"
#include "platform/window/Window.h"

#include <cstdint>

namespace platform {

// Queues a message for the window procedure, as the pump does, with the pointer as the newest
// system message put it and the modifier keys held now.
void queueMessage(WindowRecord* window, uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t time);
// Queues a message to be taken next, before anything already queued.
void queueMessageFirst(const Message& message);
// The character the system makes of a key that is no text (enter, backspace, escape, tab and
// the control combinations), queued to be taken next; false for any other key.
bool queueKeyCharacter(const Message& keyDown);
// A message of that kind waits in the queue for the window.
bool hasQueuedMessage(WindowHandle window, uint32_t message);
// Forgets queued messages of a window that is going away.
void dropMessages(WindowHandle window);

// The system's side.
// Takes the system's pending messages into the queue.
void pumpSystemMessages();
// The modifier flags (shift, control) of the keys held now.
uintptr_t heldModifierFlags();
// The time stamp of a message made now, in the system's milliseconds.
uint32_t messageTime();
// Waits a little for the system's messages, at most the milliseconds left (-1: no limit).
void waitForSystemMessages(int millisecondsLeft);

} // namespace platform
