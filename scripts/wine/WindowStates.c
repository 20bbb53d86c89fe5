/* Keeps the window state property (ICCCM's WM_STATE) of the top-level windows on the Windows
 * tests' virtual display, which has no window manager.
 *
 * Wine hands its windows to a window manager and, when one is hidden, waits for the manager to
 * mark it withdrawn: without a manager nobody does, and every window hidden or closed by a test
 * cost two seconds of waiting. This program does that part of a manager's work and nothing
 * else: it redirects nothing, so windows keep their places, stacking and focus as before.
 *
 *   kelvara-window-states    (on the display named by DISPLAY; ends with the display)
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdio.h>

enum { kWithdrawn = 0, kNormal = 1 };

/* A window may be gone by the time its state is written: that is no fault here. */
static int ignoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static void setState(Display* display, Atom property, Window window, long state) {
    long value[2] = {state, None};
    XChangeProperty(display, window, property, property, 32, PropModeReplace, (unsigned char*)value, 2);
}

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "kelvara-window-states: no display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const Atom property = XInternAtom(display, "WM_STATE", False);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
            setState(display, property, event.xmap.window, kNormal);
        } else if (event.type == UnmapNotify && event.xunmap.event == root) {
            /* A program withdrawing its window also tells the root, as the protocol asks, with
             * an event of its own: either one marks the window withdrawn. */
            setState(display, property, event.xunmap.window, kWithdrawn);
        } else {
            continue;
        }
        XFlush(display);
    }
}
