#include "game/app/GameApp.h"

#include <string>

// The one command line the switch scan expects: the arguments joined with blanks.
static std::string joinArguments(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

int main(int argc, char** argv) {
    auto* application = new Pine::GameApp();
    application->ReadCommandLineSwitches(joinArguments(argc, argv));
    bool ready = application->Init();
    if (ready)
        application->RunMainLoop();
    // Another instance running is a normal end; a failed start or load is not.
    int status =
        ready ? (application->IsLoadingFailed() ? 1 : 0) : (application->IsOtherInstanceRunning() ? 0 : 1);
    delete application;
    return status;
}
