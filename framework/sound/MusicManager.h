#pragma once

#include "engine/system/KSysLock.h"
#include "framework/sound/MusicSoundBase.h"

#include <map>
#include <set>
#include <string>

namespace Pine {

// The music: 256 stream slots addressed by id, decoded while they play, with fades in and out.
// Fade speeds are volume units per update tick. The loading thread loads streams while the main
// thread plays and polls them: every table is behind the lock.
class MusicManager : public MusicSoundBase {
  public:
    MusicManager();
    ~MusicManager() override;

    void Update() override;
    virtual void SetStreamVolume(int id, int volume);
    virtual void IncStreamVolume(int id, int step);
    virtual int GetCurrentStreamVolume(int id);
    virtual void StopStream(int id);
    virtual void PauseStream(int id, bool pause);
    virtual bool IsStreamPlaying(int id);
    virtual void FadeOutStream(int id, float fadeOutSpeed);
    // The offset is not used; tracks play once when noLoop is set.
    virtual void PlayStreamEx(int id, int offset, double fadeInSpeed, bool noLoop);
    virtual void FadeOutAllStreams(double fadeOutSpeed);
    virtual int FindFreeStreamId();
    virtual KSound* GetSoundInstance(int id);
    virtual void ReserveStreamId(int id);
    virtual void ReleaseStreamId(int id);

    bool LoadStream(int id, const std::wstring& path);
    int AutoLoadStream(const std::wstring& path, bool forceLoad);
    void PlayStream(int id, bool loop, float fadeInSpeed);
    void UnloadStream(int id);
    void UnloadAllStreams();

  private:
    struct Fade {
        KSound* sound;
        float speed;
    };

    SoundSlot* CheckedSlot(int id, const char* invalidText, const char* emptyText);

    SoundSlot streams[kSlots];
    std::map<int, Fade> fades;
    std::set<int> reservedIds;
    KSysLock lock;
};

} // namespace Pine
