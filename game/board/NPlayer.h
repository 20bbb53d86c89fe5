#pragma once

#include "framework/util/CountedPointer.h"

#include <string>

namespace Pine {

// The game's one front for sound: one-shot and looped effects by resource name, one ambient
// loop at a time, and the music. Music streams are 0 (menu) and 1 to 6 (in-game tracks); each
// plays once, and Update starts the next one when it ends, so the flags decide what follows.
class NPlayer {
  public:
    static constexpr int kMenuTrack = 0;
    static constexpr int kGameTracks = 6;

    NPlayer() = default;
    virtual ~NPlayer();
    NPlayer(const NPlayer&) = delete;
    NPlayer& operator=(const NPlayer&) = delete;

    // Made on first use; lives until ReleaseInstance.
    static NPlayer* GetInstance();
    static void ReleaseInstance();

    // Once per application tick, after the sound and music managers' own update.
    void Update();
    bool IsMusicPlaying();
    void PlayMenuMusic();
    void PlayNextGameMusic();
    void StopMusic();

    void PlayAmbient(std::string name);
    void StopAmbient();

    // Unknown names play nothing. With loop the sample repeats at its own volume; with an
    // interval it is skipped when it started less than that many milliseconds ago.
    void PlaySound(const std::string& name, bool loop = false, unsigned minimumInterval = 0);
    void StopSound(const std::string& name);
    void PlaySoundCycled(const std::string& name);
    void StopSoundCycled(const std::string& name);
    // No loop keeps fading or repeating, and every sample slot stops.
    void StopAllSounds();

    // Stream id of the current track; -1 when none.
    int currentTrack = -1;
    // The last in-game track chosen, 1 to 6 (0 before the first).
    int gameTrack = 0;
    // What follows when the current track ends: the next in-game track, the same track again,
    // or the menu track. The level start and the comics screen set the first two directly.
    bool gameRotation = false;
    bool repeat = false;
    bool menu = false;
    std::string ambientName;
    int ambientId = -1;

  private:
    // Fades the current track out and forgets it.
    void DropTrack();
    void PlayTrack(int track);

    // The track the log last named: a track played again at its end is not logged again.
    int loggedTrack = -1;
};

} // namespace Pine
