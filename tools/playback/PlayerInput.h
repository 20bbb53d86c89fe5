#pragma once

// One input event of a player's hand, handed to the program's window as the system would hand
// it: SDL events on Linux, whose pump the window layer reads; on Windows the window messages
// themselves, posted to the game's window, whose pump takes them as it takes the system's. Either
// way the event reaches the program when its next update pumps the queue, so a record plays
// alike on both systems.

#include <string>

namespace playback {

// A key name as the records spell it ("Escape", "Return", "A", "F1", "Left Shift").
inline bool IsKeyName(const std::string& name);
// The pointer moves to a window pixel.
inline void PointerMove(int x, int y);
// A button goes down or up at a window pixel; a press with clicks 2 is a double click's second.
inline void Button(bool down, bool right, int clicks, int x, int y);
// A key, named as in IsKeyName, goes down or up.
inline void Key(bool down, const std::string& name);
// Typed text (UTF-8), as the system delivers it after the keys: one text event on Linux, a
// character message for each UTF-16 unit on Windows.
inline void Typed(const std::string& text);

} // namespace playback

#ifdef _WIN32
#include "tools/playback/win32/PlayerInput.h"
#else
#include "tools/playback/sdl/PlayerInput.h"
#endif
