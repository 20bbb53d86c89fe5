#pragma once

#include "framework/app/PineAppBase.h"

namespace Pine {

class IBoardDialogs;
class ProfileManager;

// What the level's simulation and its presentation ask of the program around them: the player's
// profile, the cheat mode and the level's dialogs. The game's application answers them.
class IBoardHost {
  public:
    virtual ~IBoardHost() = default;
    // Null before the profiles are read.
    virtual ProfileManager* GetProfileManager() const = 0;
    // Switched on by the hidden key sequence; nothing switches it off.
    virtual bool IsCheatMode() const = 0;
    // Null before the screens exist.
    virtual IBoardDialogs* GetBoardDialogs() const = 0;
};

// The running program as the board's host; null without one (tools, tests on a bare application).
inline IBoardHost* GetBoardHost() {
    return dynamic_cast<IBoardHost*>(gApp);
}

// The level's dialogs of the running program; null without them.
inline IBoardDialogs* GetBoardDialogs() {
    IBoardHost* host = GetBoardHost();
    return host ? host->GetBoardDialogs() : nullptr;
}

} // namespace Pine
