/*
 * Plays sounds and music by handing ids to the application's sound and music managers. Music is
 * driven by polling: a play call starts one stream and records it in currentTrack, and Update
 * picks the successor once that stream is no longer playing. The flags menu, repeat and
 * gameRotation choose it, in that order. The ambient loop keeps its own name and id, so that a new
 * one can replace it.
 */
#include "game/board/NPlayer.h"

#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/MusicSoundBase.h"
#include "framework/sound/SoundManager.h"

namespace Pine {

namespace {

constexpr float kMusicFade = 0.6f;
constexpr float kAmbientFade = 0.2f;
constexpr float kCycledFade = 1.0f;

ptr::CountedPointer<NPlayer>& instanceHolder() {
    static ptr::CountedPointer<NPlayer> holder;
    return holder;
}

// Null while there is no application; each caller tests for that, and the music call then does
// nothing audible.
MusicManager* Music() {
    return gApp ? gApp->GetMusicManager() : nullptr;
}

SoundManager* Sounds() {
    return gApp ? gApp->GetSoundManager() : nullptr;
}

int SoundId(const std::string& name) {
    return GetSoundByName(name, false);
}

} // namespace

NPlayer::~NPlayer() = default;

NPlayer* NPlayer::GetInstance() {
    ptr::CountedPointer<NPlayer>& holder = instanceHolder();
    if (!holder)
        holder.reset(new NPlayer());
    return holder.get();
}

void NPlayer::ReleaseInstance() {
    instanceHolder().reset();
}

void NPlayer::Update() {
    if (currentTrack == -1)
        return;
    // Tested ahead of IsMusicPlaying, so a pause is not taken for the end of the track.
    if (MusicSoundBase::IsPaused())
        return;
    if (IsMusicPlaying())
        return;
    if (menu)
        PlayMenuMusic();
    else if (repeat)
        PlayTrack(currentTrack);
    else if (gameRotation)
        PlayNextGameMusic();
}

bool NPlayer::IsMusicPlaying() {
    if (currentTrack == -1)
        return false;
    MusicManager* music = Music();
    return music && music->IsStreamPlaying(currentTrack);
}

void NPlayer::DropTrack() {
    if (currentTrack == -1)
        return;
    if (MusicManager* music = Music())
        music->FadeOutStream(currentTrack, kMusicFade);
    // Cleared before the next track is tried, so if that one cannot be played, currentTrack stays
    // -1 and Update stops asking.
    currentTrack = -1;
}

void NPlayer::PlayTrack(int track) {
    MusicManager* music = Music();
    // A stream that did not load was reported then; asking for it again every tick would only
    // fill the log, so the front forgets it until the next play.
    if (!music || !music->GetSoundInstance(track))
        return;
    music->PlayStreamEx(track, -1, kMusicFade, true);
    currentTrack = track;
    if (track != loggedTrack)
        KMiscTools::logMessage("PlayMusic: %d", track);
    loggedTrack = track;
}

void NPlayer::PlayMenuMusic() {
    menu = true;
    DropTrack();
    PlayTrack(kMenuTrack);
}

void NPlayer::PlayNextGameMusic() {
    // Wraps after the last track: 0 gives 1, 5 gives 6 and 6 gives 1. The menu flag is left alone,
    // and while it is set Update goes back to the menu track when this one ends; StopMusic clears
    // it.
    gameTrack = gameTrack + 1 > kGameTracks ? 1 : gameTrack + 1;
    DropTrack();
    PlayTrack(gameTrack);
}

void NPlayer::StopMusic() {
    gameRotation = false;
    repeat = false;
    menu = false;
    currentTrack = -1;
    // Lets the next play be logged even if it is the same track. gameTrack is kept, so the
    // rotation goes on from where it was.
    loggedTrack = -1;
    if (MusicManager* music = Music())
        music->FadeOutAllStreams(kMusicFade);
}

// Taken by value, so passing ambientName itself still works after StopAmbient has cleared it.
// Asking for the loop already playing changes nothing, while an unknown name still stops the old
// one.
void NPlayer::PlayAmbient(std::string name) {
    SoundManager* sounds = Sounds();
    if (ambientId != -1 && sounds && sounds->IsSamplePlaying(ambientId) && ambientName == name)
        return;
    StopAmbient();
    const int id = SoundId(name);
    if (id < 0) {
        ambientName.clear();
        ambientId = -1;
        return;
    }
    ambientName = std::move(name);
    ambientId = id;
    if (sounds) {
        // A loop that still fades out from an earlier switch would be left fading: it starts anew.
        sounds->RemoveLoopingSample(id);
        sounds->LoopSample(id, kAmbientFade);
    }
}

void NPlayer::StopAmbient() {
    if (ambientId == -1)
        return;
    SoundManager* sounds = Sounds();
    if (sounds && sounds->IsSamplePlaying(ambientId))
        sounds->FadeOutLoopingSample(ambientId, kAmbientFade);
    ambientName.clear();
    ambientId = -1;
}

void NPlayer::PlaySound(const std::string& name, bool loop, unsigned minimumInterval) {
    const int id = SoundId(name);
    if (id < 0 || !gApp)
        return;
    gApp->PlaySample(id, loop, minimumInterval);
}

void NPlayer::StopSound(const std::string& name) {
    const int id = SoundId(name);
    SoundManager* sounds = Sounds();
    if (id < 0 || !sounds)
        return;
    if (sounds->IsSamplePlaying(id))
        sounds->StopSample(id);
}

void NPlayer::PlaySoundCycled(const std::string& name) {
    const int id = SoundId(name);
    SoundManager* sounds = Sounds();
    if (id < 0 || !sounds)
        return;
    sounds->LoopSample(id, kCycledFade);
    KMiscTools::logMessage("PlaySoundCycled: %s, %d", name.c_str(), id);
}

void NPlayer::StopSoundCycled(const std::string& name) {
    const int id = SoundId(name);
    if (id < 0) {
        // A stop with an unknown name is logged, whereas a start with one returns silently.
        KMiscTools::logMessage("StopSoundCycled FAILED: %s, %d", name.c_str(), id);
        return;
    }
    SoundManager* sounds = Sounds();
    if (!sounds)
        return;
    sounds->FadeOutLoopingSample(id, kCycledFade);
    KMiscTools::logMessage("StopSoundCycled: %s, %d", name.c_str(), id);
}

void NPlayer::StopAllSounds() {
    SoundManager* sounds = Sounds();
    if (!sounds)
        return;
    // The ambient name and id stay set. PlayAmbient also asks whether the sample is playing, so
    // the same ambient can be started again afterwards.
    sounds->ClearLoopingSamples();
    sounds->StopAllSamples();
}

} // namespace Pine
