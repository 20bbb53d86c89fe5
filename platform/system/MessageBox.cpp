/*
 * Shows a warning through SDL, or writes it to standard error when there is no display or SDL
 * fails.
 */
#include "platform/system/MessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {
bool isSet(const char* name) {
    const char* value = getenv(name);
    // A variable set to nothing counts as unset.
    return value && *value;
}
} // namespace

bool isHeadless() {
    const char* headless = getenv("KELVARA_HEADLESS");
    if (headless && strcmp(headless, "1") == 0)
        return true;
    return !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY");
}

bool showWarningBox(const char* caption, const char* text) {
    // Null becomes empty text, as neither %s below may get a null pointer.
    if (!caption)
        caption = "";
    if (!text)
        text = "";
    if (!isHeadless() && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) == 0)
        return true;
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    return false;
}

} // namespace platform
