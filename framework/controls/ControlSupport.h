#pragma once

#include "framework/graphics/PineFont.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/SharedItem.h"
#include "framework/util/Color.h"

#include <string>

namespace Pine {

class WidgetManager;

// Services the controls ask of the application, in one place so the widgets stay small.
namespace controls {

// Cursor kinds of the application.
enum CursorKind { CURSOR_POINTER = 0, CURSOR_HAND = 1, CURSOR_DRAGGING = 2, CURSOR_TEXT = 3 };

// Plays a sound effect by sound id at the default volume and pan (-1 plays nothing).
void PlaySound(int soundId);
void CopyToClipboard(const std::wstring& text);
std::wstring GetClipboardText();
// The controls' default font (the data's DejaVu Sans, standing in for the system font) at a
// pixel size, through the shared font cache; an empty handle without a font cache.
SharedItemRef<PineFont> GetDefaultFont(int size);
void SetCursor(int kind);
bool IsShiftDown(WidgetManager* manager);
bool IsControlDown(WidgetManager* manager);

// Resources named in the dialogs file, held by their resources. An unknown image or font raises the
// resource manager's exception; an unknown sound gives -1.
SharedItemRef<PineImage> ImageById(const std::string& id);
SharedItemRef<PineFont> FontById(const std::string& id);
int SoundById(const std::string& id);
// A colour of the dialogs file: an unsigned number in base 0 taken as packed 0xAARRGGBB.
Color ColorFromText(const std::string& text);

} // namespace controls
} // namespace Pine
