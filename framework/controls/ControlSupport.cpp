/*
 * Passes the controls' requests for sounds, clipboard, cursor and fonts on to the global
 * application object, and resolves names and colours given as text. Where the application object
 * is missing, sounds and cursor changes are dropped, the clipboard is reached directly, and the
 * default font is an empty handle.
 */
#include "framework/controls/ControlSupport.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/FontManager.h"
#include "framework/util/Utils.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <cstdlib>

namespace Pine::controls {

void PlaySound(int soundId) {
    if (gApp && soundId != -1)
        gApp->PlaySample(soundId, false, 0);
}

void CopyToClipboard(const std::wstring& text) {
    if (gApp)
        gApp->CopyToClipboard(text);
    else
        WriteClipboardText(text, nullptr);
}

std::wstring GetClipboardText() {
    return gApp ? gApp->GetClipboardText() : ReadClipboardText(nullptr);
}

SharedItemRef<PineFont> GetDefaultFont(int size) {
    if (!gApp || !gApp->GetFontManager())
        return SharedItemRef<PineFont>();
    // The game ships its own stand-in for the system font it was made with, so text looks the
    // same on every machine whatever fonts it has installed.
    std::wstring path = L"res/fonts/DejaVuSans.ttf";
    SharedItemRef<PineFont> font = gApp->GetFontManager()->GetFont(path, std::to_wstring(size), nullptr);
    if (font.GetObject())
        font.GetObject()->SetSize(size);
    return font;
}

void SetCursor(int kind) {
    if (gApp)
        gApp->SetCursorKind(kind);
}

bool IsShiftDown(WidgetManager* manager) {
    return manager && (manager->keyTable[WIDGETKEY_LSHIFT] || manager->keyTable[WIDGETKEY_RSHIFT]);
}

bool IsControlDown(WidgetManager* manager) {
    return manager && (manager->keyTable[WIDGETKEY_LCONTROL] || manager->keyTable[WIDGETKEY_RCONTROL]);
}

SharedItemRef<PineImage> ImageById(const std::string& id) {
    return SharedItemRef<PineImage>(GetImageByName(id, true), false);
}

SharedItemRef<PineFont> FontById(const std::string& id) {
    return SharedItemRef<PineFont>(GetFontByName(id), false);
}

// An empty name means no sound and skips the lookup; PlaySound then ignores the -1.
int SoundById(const std::string& id) {
    return id.empty() ? -1 : GetSoundByName(id, false);
}

// Base 0 reads 0x as hexadecimal, a leading 0 as octal and the rest as decimal; text without a
// number gives 0. The value is read unsigned because a colour with a high alpha exceeds the int
// range: 0xFF00FF00 is opaque green.
Color ColorFromText(const std::string& text) {
    return Color(static_cast<int>(static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 0))));
}

} // namespace Pine::controls
