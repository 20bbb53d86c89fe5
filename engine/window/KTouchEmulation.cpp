/*
 * Keeps one touch state that three steps share. Translation runs before a record reaches the
 * callback and rewrites it in place. The follow-up runs once the callback has accepted the record
 * and sends the mouse records that match it. The per-frame update counts down the delayed release.
 * Translation must come first, because it queues the double clicks and makes the touch ends that
 * the follow-up sends or schedules.
 */
#include "engine/window/KTouchEmulation.h"

#include "engine/system/KMiscTools.h"

namespace {

// In the previous position, the last begin time and the countdown, -1 means none, so a release is
// pending exactly while releaseCountdown is not -1.
struct TouchState {
    bool touchActive = false;
    int32_t previousX = -1;
    int32_t previousY = -1;
    int32_t lastBeginTime = -1;
    int32_t releaseCountdown = -1;
    int32_t releaseX = 0;
    int32_t releaseY = 0;
    int32_t pendingDoubleClicks = 0;
};

TouchState g_touch;

void send(KEventCallback callback, KEvent record) {
    if (callback)
        callback(&record);
}

KEvent mouseRecord(int32_t type, int32_t x, int32_t y, int32_t button) {
    KEvent record;
    record.type = type;
    record.mouseX = x;
    record.mouseY = y;
    record.button = button;
    return record;
}

void sendRelease(KEventCallback callback) {
    send(callback, mouseRecord(K_EVENT_MOUSEUP, g_touch.releaseX, g_touch.releaseY, 1));
    send(callback,
         mouseRecord(K_EVENT_MOUSEMOVE, KTouchEmulation::kOffScreen, KTouchEmulation::kOffScreen, 1));
}

// The record becomes a touch of the given phase at the pointer; the pointer fields are cleared.
void makeTouch(KEvent* event, int32_t phase, int32_t previousX, int32_t previousY) {
    event->type = K_EVENT_TOUCH;
    event->touchPhase = phase;
    event->touchCount = 1;
    event->touchIndex = 0;
    event->tapCount = 1;
    event->touchX = event->mouseX;
    event->touchY = event->mouseY;
    event->touchPrevX = previousX;
    event->touchPrevY = previousY;
    event->mouseX = 0;
    event->mouseY = 0;
}

} // namespace

void KTouchEmulation::translate(KEvent* event, KEventCallback callback) {
    translateAt(event, callback, KMiscTools::getMilliseconds());
}

void KTouchEmulation::translateAt(KEvent* event, KEventCallback callback, int32_t now) {
    switch (event->type) {
    case K_EVENT_MOUSEDOWN:
    case K_EVENT_DBLCLICK: {
        if (event->button != 1) {
            event->type = K_EVENT_NONE;
            return;
        }
        // A new press can come before the held-back release has gone out. The release is sent
        // first, so that the callback sees the old press end before the new one begins.
        if (g_touch.touchActive || g_touch.releaseCountdown != -1) {
            g_touch.releaseCountdown = -1;
            g_touch.touchActive = false;
            g_touch.previousX = -1;
            g_touch.previousY = -1;
            sendRelease(callback);
        }
        makeTouch(event, 0, -1, -1);
        g_touch.touchActive = true;
        g_touch.previousX = event->touchX;
        g_touch.previousY = event->touchY;
        // Presses at 1000 and 1400 ms are less than 500 ms apart and make a double tap. Clearing
        // lastBeginTime keeps a third press at 1600 from pairing with the second. The mouse double
        // click waits in pendingDoubleClicks, so that followUp sends it after the mouse press.
        if (g_touch.lastBeginTime != -1 && now - g_touch.lastBeginTime < kDoubleTapMs) {
            KEvent tap;
            tap.type = K_EVENT_DOUBLETAP;
            tap.touchX = event->touchX;
            tap.touchY = event->touchY;
            send(callback, tap);
            g_touch.lastBeginTime = -1;
            g_touch.pendingDoubleClicks += 1;
        } else {
            g_touch.lastBeginTime = now;
        }
        return;
    }
    case K_EVENT_MOUSEMOVE:
        if (g_touch.touchActive) {
            makeTouch(event, 1, g_touch.previousX, g_touch.previousY);
            g_touch.previousX = event->touchX;
            g_touch.previousY = event->touchY;
        } else {
            event->type = K_EVENT_NONE;
        }
        return;
    case K_EVENT_MOUSEUP:
    case K_EVENT_DEACTIVATE:
        // Losing activation ends a running touch as a button release does, and the callback
        // receives the touch end in place of the deactivate record. Without a running touch the
        // deactivate record passes unchanged.
        if (g_touch.touchActive && (event->type == K_EVENT_DEACTIVATE || event->button == 1)) {
            makeTouch(event, 2, g_touch.previousX, g_touch.previousY);
            g_touch.touchActive = false;
            g_touch.previousX = -1;
            g_touch.previousY = -1;
        } else if (event->type == K_EVENT_MOUSEUP) {
            event->type = K_EVENT_NONE;
        }
        return;
    default:
        return;
    }
}

void KTouchEmulation::followUp(const KEvent* event, KEventCallback callback) {
    if (event->type == K_EVENT_TOUCH) {
        if (event->touchPhase == 0)
            send(callback, mouseRecord(K_EVENT_MOUSEDOWN, event->touchX, event->touchY, 1));
        if (event->touchPhase == 0 || event->touchPhase == 1)
            send(callback, mouseRecord(K_EVENT_MOUSEMOVE, event->touchX, event->touchY, 0));
        if (event->touchPhase == 2) {
            // The mouse release is only armed here; update sends it.
            g_touch.releaseX = event->touchX;
            g_touch.releaseY = event->touchY;
            g_touch.releaseCountdown = kReleaseDelayMs;
        }
    }
    while (g_touch.pendingDoubleClicks > 0) {
        send(callback, mouseRecord(K_EVENT_DBLCLICK, event->touchX, event->touchY, 1));
        g_touch.pendingDoubleClicks -= 1;
    }
}

void KTouchEmulation::update(int32_t elapsedMs, KEventCallback callback) {
    if (g_touch.releaseCountdown == -1)
        return;
    // With 20 ms left, a frame of 16 ms leaves 4, and the next such frame sends the release.
    if (g_touch.releaseCountdown > elapsedMs) {
        g_touch.releaseCountdown -= elapsedMs;
        return;
    }
    g_touch.releaseCountdown = -1;
    sendRelease(callback);
}

void KTouchEmulation::reset() {
    g_touch = TouchState();
}
