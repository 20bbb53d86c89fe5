#include "game/board/NPlayer.h"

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

} // namespace Pine
