#include "platform/system/MessageBox.h"

#include "platform/system/win32/WideText.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

// Windows always has its desktop to show a box on; only the tests ask for none.
bool isHeadless() {
    const char* headless = getenv("KELVARA_HEADLESS");
    return headless && strcmp(headless, "1") == 0;
}

bool showWarningBox(const char* caption, const char* text) {
    if (!caption)
        caption = "";
    if (!text)
        text = "";
    if (!isHeadless() && MessageBoxW(nullptr, widen(text).c_str(), widen(caption).c_str(),
                                     MB_OK | MB_ICONWARNING | MB_TOPMOST | MB_SETFOREGROUND) != 0)
        return true;
    fprintf(stderr, "%s: %s\n", caption, text);
    fflush(stderr);
    return false;
}

} // namespace platform
