#pragma once

#include "framework/graphics/PineFont.h"
#include "framework/graphics/SharedItem.h"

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
// A font of the system fonts folder at a pixel size, through the shared font cache; an empty
// handle without a font cache.
SharedItemRef<PineFont> GetSystemFont(const std::wstring& fileName, int size);
void SetCursor(int kind);
bool IsShiftDown(WidgetManager* manager);
bool IsControlDown(WidgetManager* manager);

} // namespace controls
} // namespace Pine
