#include "game/board/NPlayer.h"

#include "framework/app/PineAppBase.h"
#include "framework/sound/SoundManager.h"

namespace Pine {

namespace {
NPlayer* g_instance = nullptr;
}

NPlayer* NPlayer::GetInstance() {
    if (!g_instance)
        g_instance = new NPlayer();
    return g_instance;
}

void NPlayer::ReleaseInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void NPlayer::PlaySound(const std::string& soundId, bool loop, int minimumInterval) {
    int id = GetSoundByName(soundId, false);
    if (id < 0 || !gApp)
        return;
    gApp->PlaySample(id, loop, unsigned(minimumInterval));
}

void NPlayer::StopSound(const std::string& soundId) {
    int id = GetSoundByName(soundId, false);
    SoundManager* sounds = gApp ? gApp->GetSoundManager() : nullptr;
    if (id < 0 || !sounds || !sounds->IsSamplePlaying(id))
        return;
    sounds->StopSample(id);
}

} // namespace Pine
