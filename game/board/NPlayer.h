#pragma once

#include <string>

namespace Pine {

// Stand-in for the game's sound front until it is built: one instance that plays nothing.
class NPlayer {
  public:
    static NPlayer* GetInstance();
    static void ReleaseInstance();

    virtual ~NPlayer() = default;
    virtual void Update() {}
    virtual void PlaySound(const std::string& soundId, bool loop, int minimumInterval) {
        (void)soundId;
        (void)loop;
        (void)minimumInterval;
    }
    virtual void StopAmbient() {}
    virtual bool IsMusicPlaying() { return false; }
    virtual void PlayMenuMusic() {}
    virtual void StopMusic() {}
    virtual void StopAllSounds() {}
};

} // namespace Pine
