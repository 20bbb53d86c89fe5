/*
 * Holds what the sample and stream managers share: the global volumes, the pause switch, the
 * checked slot lookup and the arithmetic of one fade tick. The volumes and the pause flag are
 * static atomics, so both managers see one state. CheckSlot and StepFade work on the caller's
 * slots without locking, so the caller holds its own lock.
 */
#include "framework/sound/MusicSoundBase.h"

#include "engine/sound/KSound.h"
#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"

namespace Pine {

std::atomic<int> MusicSoundBase::musicVolume{47};
std::atomic<int> MusicSoundBase::soundVolume{95};
std::atomic<bool> MusicSoundBase::allPaused{false};

MusicSoundBase::MusicSoundBase() : engineSound(new KSound()) {}

MusicSoundBase::~MusicSoundBase() {
    delete engineSound;
}

void MusicSoundBase::SetGlobalMusicVolume(unsigned volume) {
    if (volume > 100) {
        Warn("Pine::MusicSoundBase::SetGlobalMusicVolume: WARNING : Invalid music volume.");
        return;
    }
    // The engine takes both volumes in one call, so the stored sound volume goes along unchanged.
    KSound::setGlobalVolumes(static_cast<int32_t>(volume), soundVolume.load());
    musicVolume = static_cast<int>(volume);
}

void MusicSoundBase::SetGlobalSoundVolume(unsigned volume) {
    if (volume > 100) {
        Warn("Pine::MusicSoundBase::SetGlobalSoundVolume: WARNING : Invalid sound volume.");
        return;
    }
    KSound::setGlobalVolumes(musicVolume.load(), static_cast<int32_t>(volume));
    soundVolume = static_cast<int>(volume);
}

void MusicSoundBase::PauseAllSounds() {
    // exchange returns the old flag, so repeated calls suspend the engine just once until a
    // resume.
    if (!allPaused.exchange(true))
        KSound::suspendAll();
}

void MusicSoundBase::ResumeAllSounds() {
    if (allPaused.exchange(false))
        KSound::resumeAll();
}

void MusicSoundBase::Warn(const char* text) {
    KMiscTools::logMessage("%s", text);
}

bool MusicSoundBase::ApplicationHasFocus() {
    // With no application object the answer is true, so a load does not end in a pause.
    return !gApp || gApp->HasFocus();
}

SoundSlot* MusicSoundBase::CheckSlot(SoundSlot* table, int id, const char* invalidText,
                                     const char* emptyText) {
    if (!IsValidId(id)) {
        Warn(invalidText);
        return nullptr;
    }
    if (!table[id].sound) {
        Warn(emptyText);
        return nullptr;
    }
    return &table[id];
}

MusicSoundBase::FadeStep MusicSoundBase::StepFade(SoundSlot& slot, KSound* sound, float speed) {
    float level = slot.fadeLevel + speed;
    // The upper test below cuts the level to an int: at volume 100, a level of 100.5 still runs
    // and 101 ends the fade.
    FadeStep step = FadeStep::Running;
    if (level < 0.0f) {
        level = 0.0f;
        step = FadeStep::EndedDown;
    } else if (static_cast<int>(level) > slot.currentVolume) {
        level = static_cast<float>(slot.currentVolume);
        step = FadeStep::EndedUp;
    }
    slot.fadeLevel = level;
    sound->setVolume(static_cast<int>(level));
    return step;
}

} // namespace Pine
