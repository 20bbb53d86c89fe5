/*
 * Prepares and measures texts for the ribbon and the tooltip, which paint them in a word-wrapped
 * box of the same width.
 */
#include "game/hud/TextBox.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineFont.h"
#include "framework/util/Utils.h"

#include <algorithm>

namespace Pine {

std::wstring ExpandLineBreaks(std::wstring text) {
    ReplaceAll(text, L"\\n", L"\n");
    return text;
}

void MeasureTextBox(PineFont* font, const std::wstring& text, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (!font)
        return;
    *width = std::max(font->MaxLineWidth(text), 0);
    // This context has no picture and only measures; colour codes are on, as they are when the
    // text is painted.
    Graphics measure(nullptr);
    measure.SetFont(font);
    measure.SetColorCodesEnabled(true);
    *height = measure.DrawStringWordWrapped(Rect(0, 0, *width + 100, 0), text, -1, -1, false);
}

} // namespace Pine
