#pragma once

#include <functional>
#include <string>

namespace Pine {

// Broken configuration is reported through one replaceable handler. The default shows the text in
// a box captioned "FATAL ERROR" and ends the program from its main thread (the application's
// StopOnFatalError); tests install one that records or throws.
// A caller whose handler returns abandons what it was doing.
using FatalErrorHandler = std::function<void(const std::string& text)>;

// The exit status of a program that the default handler ended.
inline constexpr int kFatalErrorExitStatus = 1;

void ShowFatalErrorAndStop(const std::string& text);

// Returns the handler it replaces; an empty handler restores the default.
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);

} // namespace Pine
