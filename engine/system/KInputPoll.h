#pragma once

#include <cstdint>

class KWindow;
class KGraphic;

// Input questions answered at any moment, outside the window's event stream: the pointer in
// game coordinates, held keys, the system pointer's visibility; the translation between virtual
// keys and engine key codes; and the software cursor.
class KInputPoll {
  public:
    static constexpr int32_t kKeyNone = 100;

    static int32_t getMouseX();
    static int32_t getMouseY();
    static int32_t getCursorX();
    static int32_t getCursorY();
    static void setMousePosition(int32_t x, int32_t y);
    static void showPointer();
    static void hidePointer();
    static bool isKeyDown(uint32_t keyCode);
    static int32_t getKeyCode(uint32_t virtualKey);
    static bool setLetterbox(int32_t offsetX, int32_t offsetY, float zoom);
    static void initSoftwareCursor(KWindow* window);
    static void drawSoftwareCursor();
    static void releaseWindow();

    // Touch emulation, kept in step by the window.
    static void setTouchEmulation(bool enable);
    static void setTouchPosition(int32_t x, int32_t y);
    static void setTouchDown(bool down);
    static bool isTouchDown();
    // The last wheel delta the window procedure saw.
    static void setWheelDelta(int32_t delta);
    static int32_t getWheelDelta();

    // Game coordinate of a client coordinate: (client - offset) x zoom, truncated toward zero;
    // the cursor form adds half a pixel first.
    static int32_t clientToGame(int32_t client, int32_t offset, float zoom);
    static int32_t clientToGameRounded(int32_t client, int32_t offset, float zoom);
    static int32_t gameToClient(int32_t game, int32_t offset, float zoom);
};
