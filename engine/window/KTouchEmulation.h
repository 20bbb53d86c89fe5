#pragma once

#include "engine/window/KEvent.h"

#include <cstdint>

// Turns left-button mouse input into touch events, and gives the game an equivalent mouse stream
// in which the release is held back 20 ms and followed by a move far off the screen, so that no
// control stays hovered. One set of state serves every window.
class KTouchEmulation {
  public:
    // Works on the record in place; records that complete an earlier touch go to the callback.
    static void translate(KEvent* event, KEventCallback callback);
    static void translateAt(KEvent* event, KEventCallback callback, int32_t now);
    // After a record was delivered and accepted: the mouse records that go with it.
    static void followUp(const KEvent* event, KEventCallback callback);
    // Called every frame with the milliseconds since the previous one: sends the held-back release.
    static void update(int32_t elapsedMs, KEventCallback callback);
    // Back to the state at program start.
    static void reset();

    static constexpr int32_t kDoubleTapMs = 500;
    static constexpr int32_t kReleaseDelayMs = 20;
    static constexpr int32_t kOffScreen = -1000;
};
