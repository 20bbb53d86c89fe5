#include "game/screens/CheatKeys.h"

namespace Pine {

namespace {
CheatKeys* g_instance = nullptr;
}

CheatKeys* CheatKeys::GetInstance() {
    if (!g_instance)
        g_instance = new CheatKeys();
    return g_instance;
}

void CheatKeys::Release() {
    delete g_instance;
    g_instance = nullptr;
}

} // namespace Pine
