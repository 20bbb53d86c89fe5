/*
 * Passes a fatal message to the installed handler or, when none is set, to a default that ends the
 * process. One mutex guards the handler slot for both reading and replacing.
 */
#include "framework/util/FatalError.h"

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"

#include <cstdlib>
#include <mutex>
#include <utility>

namespace Pine {

namespace {

std::mutex handlerLock;
FatalErrorHandler installedHandler;

[[noreturn]] void DefaultFatalError(const std::string& text) {
    if (gApp)
        gApp->StopOnFatalError(text);
    KMiscTools::logMessage("FATAL ERROR");
    KMiscTools::logMessage("%s", text.c_str());
    KMiscTools::messageBox("FATAL ERROR", text.c_str());
    // Other threads may still be running, so nothing may run the exit-time destructors under them.
    KMiscTools::closeLog();
    std::_Exit(kFatalErrorExitStatus);
}

} // namespace

void ShowFatalErrorAndStop(const std::string& text) {
    FatalErrorHandler handler;
    {
        // The handler is copied under the lock and called outside it, so it may itself install
        // another handler or report again without deadlocking on this non-recursive mutex.
        std::lock_guard<std::mutex> guard(handlerLock);
        handler = installedHandler;
    }
    if (handler)
        handler(text);
    else
        DefaultFatalError(text);
}

FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler) {
    std::lock_guard<std::mutex> guard(handlerLock);
    return std::exchange(installedHandler, std::move(handler));
}

} // namespace Pine
