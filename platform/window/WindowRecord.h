#pragma once

// The window layer's own bookkeeping, shared by its source files only.

#include "platform/window/Window.h"

#include <cstdint>
#include <vector>

namespace platform {

struct WindowRecord {
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;
    WindowProcedure procedure = nullptr;
    void* userData = nullptr;
    bool messageOnly = false;
    bool popup = false;
    // The pointer as the messages taken from the queue last put it.
    int pointerX = 0;
    int pointerY = 0;
    // The pointer as the newest converted event put it (for messages made after it).
    int latestPointerX = 0;
    int latestPointerY = 0;
};

std::vector<WindowRecord*>& windowRegistry();
WindowRecord* findSdlWindow(uint32_t sdlId);
bool videoReady();
// Sees the raise requests of later instances; called by the message pump.
void pollSingleInstance();

} // namespace platform
