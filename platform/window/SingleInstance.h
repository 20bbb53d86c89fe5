#pragma once

#include <string>

namespace platform {

enum class InstanceClaim {
    First,   // this process holds the lock now and hears the raise requests of later ones
    Running, // another process holds it; it was asked to raise its window
    Failed,  // no lock could be taken or tested
};

// One running instance per name: an flock on "<folder>/<name>.lock" in $XDG_RUNTIME_DIR (else
// the game's per-user folder, see setSingleInstanceFolder) and a local socket beside it, on which a later
// instance asks the running one to raise its window. The kernel drops the lock when the holder dies, so a
// crash leaves nothing that blocks the next start. Names are made safe for a file name first.
InstanceClaim claimSingleInstance(const std::string& name);

// The folder used without a runtime folder (made when missing); until set, none, and the claim
// fails without one.
void setSingleInstanceFolder(const std::string& folder);

// How many raise requests this process has served (each one raised every window of ours).
int singleInstanceRaiseCount();

} // namespace platform
