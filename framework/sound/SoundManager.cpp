/*
 * Plays short samples from a slot table and, once per tick, works through three collections:
 * delayed plays, chains that start a second sample after a first, and loops that restart samples
 * as they end. Plays made through PlayAndRecord note the tick, which the throttled PlaySample
 * compares against. Loops and chains borrow the slot's sound, so ReleaseSample removes them before
 * deleting it, while delayed plays keep only an id and check the slot when due. Methods nest while
 * holding the lock, so it has to be re-entrant.
 */
#include "framework/sound/SoundManager.h"

#include "engine/sound/KSound.h"
#include "framework/util/SysLockGuard.h"
#include "framework/util/Utils.h"

#include <algorithm>

#define SAMPLE_WARNINGS(operation)                                                                           \
    "Pine::SoundManager::" operation ": WARNING : Invalid sample ID.",                                       \
        "Pine::SoundManager::" operation ": WARNING : No sound instance for specified sample ID."

namespace Pine {

SoundManager::SoundManager() = default;

SoundManager::~SoundManager() {
    // Within a destructor this virtual call resolves to this class's own version, not to an
    // override.
    ReleaseAllSamples();
}

SoundSlot* SoundManager::CheckedSlot(int id, const char* invalidText, const char* emptyText) {
    return CheckSlot(samples, id, invalidText, emptyText);
}

// The caller holds the lock and has checked the slot; an empty one would mean a null dereference
// here.
void SoundManager::PlayAndRecord(int id) {
    samples[id].sound->playSample();
    lastPlays[id] = updateCount;
}

void SoundManager::Update() {
    SysLockGuard guard(&lock);
    ++updateCount;

    for (auto it = delayedPlays.begin(); it != delayedPlays.end();) {
        // A delay of 2 uses up two ticks and plays on the third; a delay of 0 plays on the next
        // Update.
        if (it->remaining > 0) {
            --it->remaining;
            ++it;
            continue;
        }
        // The sample may have been released since it was queued; then the warning is logged and
        // the entry dropped.
        if (CheckedSlot(it->id, SAMPLE_WARNINGS("Update")))
            PlayAndRecord(it->id);
        it = delayedPlays.erase(it);
    }

    // The test runs left to right, so the gap shrinks only on ticks that find the first sample
    // stopped. A gap of 3 starts the second sample on the third such tick; replaying the first
    // holds the count without restarting it.
    for (auto it = chains.begin(); it != chains.end();) {
        // A gap of 0 or less never counts down to its play.
        if (it->first->isPlaying() || it->gap <= 0 || --it->gap != 0) {
            ++it;
            continue;
        }
        if (CheckedSlot(it->secondId, SAMPLE_WARNINGS("Update")))
            PlayAndRecord(it->secondId);
        it = chains.erase(it);
    }

    for (auto it = loops.begin(); it != loops.end(); ++it) {
        int id = it->first;
        Loop& loop = it->second;
        if (loop.speed != 0.0f) {
            FadeStep step = StepFade(samples[id], loop.sound, loop.speed);
            // One finished fade per tick: the next loop is looked at again next time.
            if (step == FadeStep::EndedDown) {
                // The sample is not stopped here: at volume 0 it plays to its end and, with the
                // entry gone, is not started again by this loop.
                loops.erase(it);
                return;
            }
            if (step == FadeStep::EndedUp) {
                // Zero speed ends the fade but keeps the entry, so the sample goes on looping.
                loop.speed = 0.0f;
                return;
            }
        }
        // This is the looping itself: the sample is started again on a tick that finds it stopped.
        if (!loop.sound->isPlaying() && CheckedSlot(id, SAMPLE_WARNINGS("Update")))
            PlayAndRecord(id);
    }
}

int SoundManager::AutoLoadSample(const std::wstring& path, int volume) {
    SysLockGuard guard(&lock);
    // A slot is shared only when the initial volume matches too: the same file asked for at 50 and
    // at 80 takes two slots. Later volume changes do not count.
    for (int id = 0; id < kSlots; ++id) {
        const SoundSlot& slot = samples[id];
        if (slot.sound && slot.path == path && slot.initialVolume == volume)
            return id;
    }
    int id = FindFreeSampleId();
    if (id < 0)
        return -1;
    return LoadSample(id, path, volume) ? id : -1;
}

bool SoundManager::LoadSample(int id, const std::wstring& path, int volume) {
    if (!IsValidId(id)) {
        Warn("Pine::SoundManager::LoadSample: WARNING : Invalid sample ID.");
        return false;
    }
    volume = std::clamp(volume, 0, 100);
    SysLockGuard guard(&lock);
    ReleaseSample(id);
    auto* sound = new KSound();
    bool loaded = false;
    // The path "door" is tried as door, door.ogg and door.wav, and the first that loads is kept.
    for (const wchar_t* extension : {L"", L".ogg", L".wav"}) {
        // Repeated for each try, because the pause flag is not behind this lock and another thread
        // can set it in between.
        ResumeAllSounds();
        if (sound->loadSample(NarrowString(path + extension).c_str(), volume, false, 2)) {
            loaded = true;
            break;
        }
    }
    if (!ApplicationHasFocus())
        PauseAllSounds();
    if (!loaded) {
        delete sound;
        return false;
    }
    SoundSlot& slot = samples[id];
    slot.sound = sound;
    // The path is stored without the extension that matched, so AutoLoadSample finds it by the
    // name callers pass.
    slot.path = path;
    slot.initialVolume = volume;
    slot.currentVolume = volume;
    return true;
}

void SoundManager::ReleaseAllSamples() {
    SysLockGuard guard(&lock);
    for (int id = 0; id < kSlots; ++id)
        ReleaseSample(id);
}

void SoundManager::ReleaseSample(int id) {
    if (!IsValidId(id))
        return;
    SysLockGuard guard(&lock);
    // Loops and chains hold the sound itself: they go with it.
    loops.erase(id);
    chains.remove_if([id](const Chain& chain) { return chain.firstId == id || chain.secondId == id; });
    SoundSlot& slot = samples[id];
    if (slot.sound) {
        slot.sound->stopSample();
        slot.sound->freeSound();
        delete slot.sound;
    }
    slot = SoundSlot();
}

void SoundManager::PlaySample(int id, unsigned minimumInterval) {
    SysLockGuard guard(&lock);
    auto last = lastPlays.find(id);
    // After a play on tick 10 with an interval of 5, calls up to tick 15 are dropped and tick 16
    // plays. An interval of 0 still drops a second play within the same tick.
    if (last != lastPlays.end() &&
        static_cast<unsigned>(updateCount) - static_cast<unsigned>(last->second) <= minimumInterval)
        return;
    PlaySample(id);
}

void SoundManager::PlaySample(int id) {
    SysLockGuard guard(&lock);
    if (CheckedSlot(id, SAMPLE_WARNINGS("PlaySample")))
        PlayAndRecord(id);
}

void SoundManager::PlaySampleDelayed(int id, int delay) {
    SysLockGuard guard(&lock);
    // The id is not checked until the play is due.
    delayedPlays.push_back({id, delay});
}

// The caller has checked the slot. Clamping here lets IncSampleVolume pass a plain sum: 95 plus 10
// ends at 100.
void SoundManager::ApplyVolume(int id, int volume) {
    SoundSlot& slot = samples[id];
    slot.currentVolume = std::clamp(volume, 0, 100);
    slot.sound->setVolume(slot.currentVolume);
    auto loop = loops.find(id);
    if (loop != loops.end() && loop->second.sound != slot.sound)
        loop->second.sound->setVolume(slot.currentVolume);
}

void SoundManager::SetSampleVolume(int id, int volume) {
    SysLockGuard guard(&lock);
    if (CheckedSlot(id, SAMPLE_WARNINGS("SetSampleVolume")))
        ApplyVolume(id, volume);
}

void SoundManager::IncSampleVolume(int id, int step) {
    SysLockGuard guard(&lock);
    if (SoundSlot* slot = CheckedSlot(id, SAMPLE_WARNINGS("IncSampleVolume")))
        ApplyVolume(id, slot->currentVolume + step);
}

int SoundManager::GetInitialSampleVolume(int id) {
    SysLockGuard guard(&lock);
    SoundSlot* slot = CheckedSlot(id, SAMPLE_WARNINGS("GetInitialSampleVolume"));
    return slot ? slot->initialVolume : 0;
}

int SoundManager::GetCurrentSampleVolume(int id) {
    SysLockGuard guard(&lock);
    SoundSlot* slot = CheckedSlot(id, SAMPLE_WARNINGS("GetCurrentSampleVolume"));
    return slot ? slot->currentVolume : 0;
}

void SoundManager::PlaySamplesChained(int firstId, int secondId, int gap) {
    SysLockGuard guard(&lock);
    SoundSlot* first = CheckedSlot(firstId, SAMPLE_WARNINGS("PlaySamplesChained"));
    if (!first || !CheckedSlot(secondId, SAMPLE_WARNINGS("PlaySamplesChained")))
        return;
    first->sound->playSample();
    chains.push_back({firstId, secondId, gap, first->sound});
}

// The loop entry stays, so Update starts a looping sample again unless RemoveLoopingSample is
// called too.
void SoundManager::StopSample(int id) {
    SysLockGuard guard(&lock);
    if (SoundSlot* slot = CheckedSlot(id, SAMPLE_WARNINGS("StopSample")))
        slot->sound->stopSample();
}

void SoundManager::StopAllSamples() {
    SysLockGuard guard(&lock);
    for (int id = kSlots - 1; id >= 0; --id)
        if (samples[id].sound)
            StopSample(id);
}

int SoundManager::FindFreeSampleId() {
    SysLockGuard guard(&lock);
    for (int id = kSlots - 1; id >= 0; --id)
        if (!samples[id].sound)
            return id;
    return -1;
}

void SoundManager::PauseSample(int id, bool pause) {
    SysLockGuard guard(&lock);
    if (SoundSlot* slot = CheckedSlot(id, SAMPLE_WARNINGS("PauseSample")))
        slot->sound->pause(pause);
}

bool SoundManager::IsSamplePlaying(int id) {
    SysLockGuard guard(&lock);
    SoundSlot* slot = CheckedSlot(id, SAMPLE_WARNINGS("IsSamplePlaying"));
    return slot && slot->sound->isPlaying();
}

void SoundManager::LoopSample(int id, float fadeInSpeed) {
    SysLockGuard guard(&lock);
    // An id already looping is left as it is, so a new fade speed has no effect on it.
    if (loops.count(id))
        return;
    if (fadeInSpeed < 0.0f) {
        Warn("Pine::SoundManager::LoopSample: WARNING : Fade out speed is < 0.");
        return;
    }
    if (!IsValidId(id))
        return;
    SoundSlot& slot = samples[id];
    if (!slot.sound) {
        Warn("Pine::SoundManager::LoopSample: WARNING : No sound instance for specified sample ID.");
        return;
    }
    if (fadeInSpeed == 0.0f) {
        slot.sound->setVolume(slot.currentVolume);
    } else {
        slot.fadeLevel = 0.0f;
        slot.sound->setVolume(0);
    }
    slot.sound->playSample();
    loops[id] = {slot.sound, fadeInSpeed};
}

// Only the restarting ends; a play under way runs to its end.
void SoundManager::RemoveLoopingSample(int id) {
    SysLockGuard guard(&lock);
    loops.erase(id);
}

void SoundManager::ClearLoopingSamples() {
    SysLockGuard guard(&lock);
    loops.clear();
}

void SoundManager::MuteLoopingSamples(bool mute) {
    SysLockGuard guard(&lock);
    // Mutes are counted: after two of them the first unmute only lowers the count to 1, and the
    // second brings the volumes back. The count does not go below 0, so a surplus unmute cannot
    // cancel a later mute.
    if (mute)
        ++muteCount;
    else if (muteCount > 0)
        --muteCount;
    if (!mute && muteCount != 0)
        return;
    for (auto& [id, loop] : loops)
        loop.sound->setVolume(mute ? 0 : samples[id].currentVolume);
}

void SoundManager::FadeOutLoopingSample(int id, float fadeOutSpeed) {
    SysLockGuard guard(&lock);
    auto loop = loops.find(id);
    if (loop == loops.end()) {
        Warn("Pine::SoundManager::FadeOutLoopingSample: WARNING : Trying to fade out a not looping sample.");
        return;
    }
    if (fadeOutSpeed < 0.0f) {
        Warn("Pine::SoundManager::FadeOutLoopingSample: WARNING : Fade out speed is < 0.");
        return;
    }
    samples[id].fadeLevel = static_cast<float>(samples[id].currentVolume);
    // The negative sign makes Update count down and finally erase the loop. A speed of 0 starts no
    // fade, and the loop goes on.
    loop->second.speed = -fadeOutSpeed;
}

} // namespace Pine
