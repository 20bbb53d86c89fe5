#pragma once

#include <string>

namespace Pine {

// Stand-in for the game's sound front until it is built: one instance that only plays and stops
// one-shot sounds by resource name.
class NPlayer {
  public:
    static NPlayer* GetInstance();
    static void ReleaseInstance();

    virtual ~NPlayer() = default;
    virtual void Update() {}
    // Unknown names are ignored.
    virtual void PlaySound(const std::string& soundId, bool loop, int minimumInterval);
    virtual void StopSound(const std::string& soundId);
    virtual void StopAmbient() {}
    virtual bool IsMusicPlaying() { return false; }
    virtual void PlayMenuMusic() {}
    virtual void StopMusic() {}
    virtual void StopAllSounds() {}
};

} // namespace Pine
