/*
 * Gives game code short global calls for resources, sounds and cursors, passing them on to the
 * application or the sound player. The cursor functions do nothing until gApp exists. When they
 * set an image they put it on every cursor kind, so a later call replaces what an earlier one set.
 */
#include "game/board/GameLookups.h"

#include "framework/app/PineAppBase.h"
#include "game/board/NPlayer.h"
#include "platform/window/Window.h"

Pine::PineImage* GetResImage(const std::string& id) {
    return GetImageByName(id, true);
}

Pine::PineFont* GetResFont(const std::string& id) {
    return GetFontByName(id);
}

std::wstring GetResString(const std::string& id) {
    return GetStringByName(id);
}

void PlaySoundByName(const std::string& soundId) {
    Pine::NPlayer::GetInstance()->PlaySound(soundId, false, 0);
}

namespace {
bool g_customCursor = false;
}

void SetCustomCursor(bool enable) {
    if (!gApp)
        return;
    gApp->SetCustomCursorsEnabled(enable);
    if (enable) {
        Pine::PineImage* image = GetResImage("IMAGE_CURSOR");
        for (int kind = 0; kind < Pine::PineAppBase::kCursorKinds; ++kind)
            gApp->SetCursorImage(kind, image);
        g_customCursor = true;
        // One call may not be enough, so it repeats until the returned value falls below zero.
        while (platform::showPointer(false) >= 0) {
        }
    } else {
        g_customCursor = false;
        while (platform::showPointer(true) < 0) {
        }
    }
}

void SetBusyCursor(bool busy) {
    if (!gApp)
        return;
    Pine::PineImage* image = GetResImage(busy ? "IMAGE_CURSOR_BUSY" : "IMAGE_CURSOR");
    for (int kind = 0; kind < Pine::PineAppBase::kCursorKinds; ++kind)
        gApp->SetCursorImage(kind, image);
}
