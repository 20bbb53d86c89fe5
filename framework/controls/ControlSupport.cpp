#include "framework/controls/ControlSupport.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/FontManager.h"
#include "framework/util/Utils.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace Pine::controls {

void PlaySound(int soundId) {
    // The application object does not hold a sound manager yet; control sounds stay silent
    // until it does.
    (void)soundId;
}

void CopyToClipboard(const std::wstring& text) {
    WriteClipboardText(text, gApp ? gApp->GetWindow() : nullptr);
}

std::wstring GetClipboardText() {
    return ReadClipboardText(gApp ? gApp->GetWindow() : nullptr);
}

SharedItemRef<PineFont> GetSystemFont(const std::wstring& fileName, int size) {
    if (!gApp || !gApp->GetFontManager())
        return SharedItemRef<PineFont>();
    SharedItemRef<PineFont> font =
        gApp->GetFontManager()->GetFont(GetFontsFolder() + fileName, std::to_wstring(size), nullptr);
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

} // namespace Pine::controls
