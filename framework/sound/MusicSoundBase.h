#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class KSound;

namespace Pine {

// One slot of the sample and stream tables. An empty slot has no sound, an empty path and zeros.
struct SoundSlot {
    KSound* sound = nullptr; // owned
    std::wstring path;
    int initialVolume = 0;
    float fadeLevel = 0.0f;
    int currentVolume = 0;
};

// Base of the sound and music managers: the process-wide music and sound volumes and the pause
// of every engine sound. Each manager makes one engine sound for its whole life, because the first
// engine sound sets the engine's sound up.
class MusicSoundBase {
  public:
    static constexpr int kSlots = 256;

    MusicSoundBase();
    virtual ~MusicSoundBase();
    MusicSoundBase(const MusicSoundBase&) = delete;
    MusicSoundBase& operator=(const MusicSoundBase&) = delete;

    // Once per application update tick.
    virtual void Update() = 0;

    static void SetGlobalMusicVolume(unsigned volume);
    static void SetGlobalSoundVolume(unsigned volume);
    static int GetGlobalMusicVolume() { return musicVolume.load(); }
    static int GetGlobalSoundVolume() { return soundVolume.load(); }
    static void PauseAllSounds();
    static void ResumeAllSounds();
    static bool IsPaused() { return allPaused.load(); }

  protected:
    // Ids outside 0..255 (negative ones too: a missing resource looks up as -1) name no slot.
    static bool IsValidId(int id) { return static_cast<unsigned>(id) < kSlots; }
    static void Warn(const char* text);
    // Loads refuse to run while everything is suspended; an application without the focus keeps
    // its sound paused afterwards.
    static bool ApplicationHasFocus();
    // The table's slot for the id, or none after the warning that fits.
    static SoundSlot* CheckSlot(SoundSlot* table, int id, const char* invalidText, const char* emptyText);
    // How one fade tick ended: still running, down at silence, or up at the slot's volume.
    enum class FadeStep { Running, EndedDown, EndedUp };
    // Moves the slot's fade level by speed, kept within silence and its volume, into the sound.
    static FadeStep StepFade(SoundSlot& slot, KSound* sound, float speed);

    KSound* engineSound;

  private:
    static std::atomic<int> musicVolume;
    static std::atomic<int> soundVolume;
    static std::atomic<bool> allPaused;
};

} // namespace Pine
