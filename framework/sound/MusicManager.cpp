/*
 * Runs streamed music in a table of slots: a file is loaded into an id, played, faded and
 * unloaded. A fade is an entry in a separate map under the same id, made by PlayStream or
 * FadeOutStream and moved on by Update, which also stops a stream that has faded to silence. The
 * slot owns the sound and the fade only borrows it, so UnloadStream drops the fade before it
 * deletes the sound. Methods call one another while holding the lock, so the lock has to be
 * re-entrant.
 */
#include "framework/sound/MusicManager.h"

#include "engine/sound/KSound.h"
#include "framework/util/SysLockGuard.h"
#include "framework/util/Utils.h"

#include <algorithm>

// Expands to two arguments, the bad-id text and the empty-slot text for CheckedSlot. The operation
// must be a string literal, since the pieces are joined by literal concatenation.
#define STREAM_WARNINGS(operation)                                                                           \
    "Pine::MusicManager::" operation ": WARNING : Invalid stream ID.",                                       \
        "Pine::MusicManager::" operation ": WARNING : No sound instance for specified stream ID."

namespace Pine {

MusicManager::MusicManager() = default;

MusicManager::~MusicManager() {
    SysLockGuard guard(&lock);
    reservedIds.clear();
    UnloadAllStreams();
}

// The result points into the stream table, so callers keep the lock while they use it.
SoundSlot* MusicManager::CheckedSlot(int id, const char* invalidText, const char* emptyText) {
    return CheckSlot(streams, id, invalidText, emptyText);
}

void MusicManager::Update() {
    SysLockGuard guard(&lock);
    for (auto it = fades.begin(); it != fades.end(); ++it) {
        Fade& fade = it->second;
        if (fade.speed == 0.0f)
            continue;
        SoundSlot& slot = streams[it->first];
        // At a slot volume of 100 and a speed of -25 the level goes 75, 50, 25, 0, and the fade
        // ends on the fifth tick, because StepFade ends it below 0 and not at 0.
        FadeStep step = StepFade(slot, fade.sound, fade.speed);
        if (step != FadeStep::Running) {
            // A fade that ended upwards leaves the stream playing at its slot volume.
            if (step == FadeStep::EndedDown)
                slot.sound->stopStream();
            // One finished fade per tick: the next one ends on a later tick.
            fades.erase(it);
            return;
        }
    }
}

bool MusicManager::LoadStream(int id, const std::wstring& path) {
    if (!IsValidId(id)) {
        Warn("Pine::MusicManager::LoadStream: WARNING : Invalid stream ID.");
        return false;
    }
    SysLockGuard guard(&lock);
    // The old stream goes first, so a failed load leaves the slot empty and does not fall back to
    // the previous music.
    UnloadStream(id);
    auto* sound = new KSound();
    // Lifts a suspension that would make the load refuse; the focus check below puts the pause
    // back.
    ResumeAllSounds();
    bool loaded = sound->loadStream(NarrowString(path).c_str());
    if (!ApplicationHasFocus())
        PauseAllSounds();
    if (!loaded) {
        delete sound;
        return false;
    }
    SoundSlot& slot = streams[id];
    slot.sound = sound;
    slot.path = path;
    slot.initialVolume = 100;
    slot.currentVolume = 100;
    return true;
}

// Without forceLoad, the lowest slot that already holds this path is shared. The lock covers both
// the search for a free id and the load, so another thread cannot take the id in between.
int MusicManager::AutoLoadStream(const std::wstring& path, bool forceLoad) {
    SysLockGuard guard(&lock);
    if (!forceLoad) {
        for (int id = 0; id < kSlots; ++id)
            if (streams[id].sound && streams[id].path == path)
                return id;
    }
    int id = FindFreeStreamId();
    if (id < 0) {
        Warn("Pine::MusicManager::AutoLoadStream: WARNING : No valid stream ID left.");
        return -1;
    }
    return LoadStream(id, path) ? id : -1;
}

void MusicManager::UnloadStream(int id) {
    if (!IsValidId(id))
        return;
    SysLockGuard guard(&lock);
    // The fade holds the sound itself: it goes with it.
    fades.erase(id);
    SoundSlot& slot = streams[id];
    if (slot.sound) {
        slot.sound->stopStream();
        slot.sound->freeSound();
        delete slot.sound;
    }
    slot = SoundSlot();
}

void MusicManager::UnloadAllStreams() {
    SysLockGuard guard(&lock);
    for (int id = 0; id < kSlots; ++id)
        UnloadStream(id);
}

void MusicManager::PlayStream(int id, bool loop, float fadeInSpeed) {
    if (!IsValidId(id)) {
        Warn("Pine::MusicManager::PlayStream: WARNING : Invalid stream ID.");
        return;
    }
    if (fadeInSpeed < 0.0f) {
        Warn("Pine::MusicManager::PlayStream: WARNING : Invalid fade speed (must be > 0).");
        return;
    }
    SysLockGuard guard(&lock);
    SoundSlot* slot = CheckedSlot(id, STREAM_WARNINGS("PlayStream"));
    if (!slot)
        return;
    if (fadeInSpeed != 0.0f) {
        slot->fadeLevel = 0.0f;
        // Silence comes before playStream, so the stream is not heard at its old volume until the
        // next tick.
        slot->sound->setVolume(0);
        fades[id] = {slot->sound, fadeInSpeed};
    }
    slot->sound->playStream(loop);
}

void MusicManager::PlayStreamEx(int id, int offset, double fadeInSpeed, bool noLoop) {
    (void)offset;
    PlayStream(id, !noLoop, static_cast<float>(fadeInSpeed));
}

void MusicManager::FadeOutStream(int id, float fadeOutSpeed) {
    if (!IsValidId(id)) {
        Warn("Pine::MusicManager::FadeOutStream: WARNING : Invalid stream ID.");
        return;
    }
    if (fadeOutSpeed < 0.0f) {
        Warn("Pine::MusicManager::FadeOutStream: WARNING : Fade out speed is < 0.");
        return;
    }
    SysLockGuard guard(&lock);
    SoundSlot* slot = CheckedSlot(id, STREAM_WARNINGS("FadeOutStream"));
    if (!slot)
        return;
    // The fade runs down from the slot volume. currentVolume itself stays as set, and the new map
    // entry replaces a fade-in still under way.
    slot->fadeLevel = static_cast<float>(slot->currentVolume);
    fades[id] = {slot->sound, -fadeOutSpeed};
}

void MusicManager::FadeOutAllStreams(double fadeOutSpeed) {
    SysLockGuard guard(&lock);
    // Empty and stopped slots are passed over, which also avoids a warning for each empty one.
    for (int id = 0; id < kSlots; ++id)
        if (streams[id].sound && streams[id].sound->isPlaying())
            FadeOutStream(id, static_cast<float>(fadeOutSpeed));
}

void MusicManager::StopStream(int id) {
    SysLockGuard guard(&lock);
    if (SoundSlot* slot = CheckedSlot(id, STREAM_WARNINGS("StopStream")))
        slot->sound->stopStream();
}

void MusicManager::PauseStream(int id, bool pause) {
    SysLockGuard guard(&lock);
    if (SoundSlot* slot = CheckedSlot(id, STREAM_WARNINGS("PauseStream")))
        slot->sound->pause(pause);
}

void MusicManager::SetStreamVolume(int id, int volume) {
    SysLockGuard guard(&lock);
    if (SoundSlot* slot = CheckedSlot(id, STREAM_WARNINGS("SetStreamVolume"))) {
        slot->currentVolume = std::clamp(volume, 0, 100);
        slot->sound->setVolume(slot->currentVolume);
    }
}

void MusicManager::IncStreamVolume(int id, int step) {
    SysLockGuard guard(&lock);
    if (SoundSlot* slot = CheckedSlot(id, STREAM_WARNINGS("IncStreamVolume"))) {
        slot->currentVolume = std::clamp(slot->currentVolume + step, 0, 100);
        slot->sound->setVolume(slot->currentVolume);
    }
}

int MusicManager::GetCurrentStreamVolume(int id) {
    SysLockGuard guard(&lock);
    SoundSlot* slot = CheckedSlot(id, STREAM_WARNINGS("GetCurrentStreamVolume"));
    if (!slot)
        return 0;
    // During a fade the answer is the fade level cut to a whole number: 37.5 reads as 37.
    if (fades.count(id))
        return static_cast<int>(slot->fadeLevel);
    return slot->currentVolume;
}

bool MusicManager::IsStreamPlaying(int id) {
    SysLockGuard guard(&lock);
    if (!IsValidId(id)) {
        Warn("Pine::MusicManager::IsStreamPlaying: WARNING : Invalid stream ID.");
        return false;
    }
    if (fades.count(id))
        return true;
    SoundSlot* slot = CheckedSlot(id, STREAM_WARNINGS("IsStreamPlaying"));
    return slot && slot->sound->isPlaying();
}

int MusicManager::FindFreeStreamId() {
    SysLockGuard guard(&lock);
    // Reserved ids are passed over only in this search; LoadStream still fills a reserved id that
    // is named outright.
    for (int id = kSlots - 1; id >= 0; --id)
        if (!streams[id].sound && !reservedIds.count(id))
            return id;
    return -1;
}

// The slot keeps ownership: the pointer dies with the next UnloadStream or LoadStream on this id.
// An empty slot gives null without a warning.
KSound* MusicManager::GetSoundInstance(int id) {
    if (!IsValidId(id)) {
        Warn("Pine::MusicManager::GetSoundInstance: WARNING : Invalid stream ID.");
        return nullptr;
    }
    SysLockGuard guard(&lock);
    return streams[id].sound;
}

void MusicManager::ReserveStreamId(int id) {
    SysLockGuard guard(&lock);
    reservedIds.insert(id);
}

// Reservations are a set and not a count, so one release undoes repeated reservations of the same
// id.
void MusicManager::ReleaseStreamId(int id) {
    SysLockGuard guard(&lock);
    reservedIds.erase(id);
}

} // namespace Pine
