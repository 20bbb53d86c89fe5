#pragma once

#include "platform/window/Window.h"

#include <cstdint>

// Kinds of engine events handed to the event callback.
enum KEventType : int32_t {
    K_EVENT_NONE = 0,
    K_EVENT_MOUSEMOVE = 1,
    K_EVENT_MOUSEUP = 2,
    K_EVENT_MOUSEDOWN = 3,
    K_EVENT_CHAR = 5,
    K_EVENT_KEYDOWN = 6,
    K_EVENT_KEYUP = 7,
    K_EVENT_DBLCLICK = 8,
    K_EVENT_WHEEL = 11,
    K_EVENT_CONTEXTMENU = 12,
    K_EVENT_ACTIVATE = 13,
    K_EVENT_DEACTIVATE = 14,
    K_EVENT_CHARACTER = 50,
    K_EVENT_TOUCH = 100,
    K_EVENT_DOUBLETAP = 106,
};

// The engine's event record. Always zero-filled before use, so a fresh record has keyCode 100
// only where the window procedure sets it.
struct KEvent {
    int32_t type = 0;
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t button = 0; // 1 left, 2 right, 3 middle
    int16_t wheelDelta = 0;
    uint8_t keyByte = 0;
    uint32_t virtualKey = 0;
    uint32_t message = 0;
    int32_t keyCode = 0;
    int32_t lParam = 0;
    uint32_t character = 0;
    int32_t touchPhase = 0; // 0 began, 1 moved, 2 ended
    int32_t touchCount = 0;
    int32_t touchIndex = 0;
    int32_t tapCount = 0;
    int32_t touchX = 0;
    int32_t touchY = 0;
    int32_t touchPrevX = 0;
    int32_t touchPrevY = 0;
};

// Returns false to have the window procedure answer the message itself with 0.
typedef bool (*KEventCallback)(KEvent* event);

// Sees every system message first; false suppresses the engine event for it.
typedef bool (*KWin32Callback)(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                               intptr_t lParam);
