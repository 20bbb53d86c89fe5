#pragma once

namespace platform {

// True when no box may be shown: KELVARA_HEADLESS=1, or no display to show it on.
bool isHeadless();

// A modal warning box with an OK button; returns once it is closed. When headless, or when the
// box cannot be shown, "caption: text" goes to standard error instead, the call returns at once
// and the result is false.
bool showWarningBox(const char* caption, const char* text);

} // namespace platform
