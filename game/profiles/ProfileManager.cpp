#include "game/profiles/ProfileManager.h"

#include "framework/app/PineAppBase.h"

namespace Pine {

void ProfileManager::SelectUser(const std::wstring& name) {
    currentUser = name;
    if (gApp)
        gApp->WriteStringSetting(L"UserName", name, false);
}

} // namespace Pine
