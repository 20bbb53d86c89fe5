#pragma once

#include "engine/system/KSysLock.h"
#include "framework/sound/MusicSoundBase.h"

#include <list>
#include <map>
#include <string>

namespace Pine {

// The game's short sound effects: 256 sample slots addressed by id, with one-shot, throttled,
// delayed and chained plays, looping samples that fade in and out, and a mute count for the
// loops. Intervals, delays and gaps count update ticks; fade speeds are volume units per tick.
// The loading thread loads samples while the main thread plays them: every table is behind
// the lock.
class SoundManager : public MusicSoundBase {
  public:
    SoundManager();
    ~SoundManager() override;

    void Update() override;
    virtual int AutoLoadSample(const std::wstring& path, int volume);
    virtual bool LoadSample(int id, const std::wstring& path, int volume);
    virtual void ReleaseAllSamples();
    virtual void ReleaseSample(int id);
    virtual void PlaySample(int id, unsigned minimumInterval);
    virtual void PlaySample(int id);
    virtual void PlaySampleDelayed(int id, int delay);
    virtual void SetSampleVolume(int id, int volume);
    virtual void IncSampleVolume(int id, int step);
    virtual int GetInitialSampleVolume(int id);
    virtual int GetCurrentSampleVolume(int id);
    virtual void PlaySamplesChained(int firstId, int secondId, int gap);
    virtual void StopSample(int id);
    virtual void StopAllSamples();
    virtual int FindFreeSampleId();
    virtual void PauseSample(int id, bool pause);
    virtual bool IsSamplePlaying(int id);
    virtual void LoopSample(int id, float fadeInSpeed);
    virtual void RemoveLoopingSample(int id);
    virtual void ClearLoopingSamples();
    virtual void MuteLoopingSamples(bool mute);
    virtual void FadeOutLoopingSample(int id, float fadeOutSpeed);

  private:
    struct DelayedPlay {
        int id;
        int remaining;
    };
    struct Chain {
        int firstId;
        int secondId;
        int gap;
        KSound* first;
    };
    struct Loop {
        KSound* sound;
        float speed;
    };

    // Checks the id and the slot with the operation's two warnings; the slot or none.
    SoundSlot* CheckedSlot(int id, const char* invalidText, const char* emptyText);
    void PlayAndRecord(int id);
    void ApplyVolume(int id, int volume);

    SoundSlot samples[kSlots];
    std::map<int, int> lastPlays;
    std::list<DelayedPlay> delayedPlays;
    std::list<Chain> chains;
    std::map<int, Loop> loops;
    int updateCount = 0;
    int muteCount = 0;
    KSysLock lock;
};

} // namespace Pine
