/*
 * Turns scripted input into zeroed SDL events that queue in call order, so a press and its release
 * take two calls; pushing them leaves SDL's own mouse and keyboard state unchanged.
 */
#pragma once

// The player's input as SDL events, pushed into SDL's queue.

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace playback {

inline bool IsKeyName(const std::string& name) {
    return SDL_GetScancodeFromName(name.c_str()) != SDL_SCANCODE_UNKNOWN;
}

inline void PointerMove(int x, int y) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
}

// The caller supplies the click count because pushed events bypass SDL's own counting: a double
// click is down and up with 1, then down and up with 2.
inline void Button(bool down, bool right, int clicks, int x, int y) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = uint8_t(clicks);
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

inline void Key(bool down, const std::string& name) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = SDL_GetScancodeFromName(name.c_str());
    event.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
    SDL_PushEvent(&event);
}

inline void Typed(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the buffer holds, so the zeroed event keeps its
    // terminating null.
    text.copy(event.text.text, std::min(text.size(), sizeof(event.text.text) - 1));
    SDL_PushEvent(&event);
}

} // namespace playback
