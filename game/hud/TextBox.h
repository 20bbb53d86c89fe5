#pragma once

#include <string>

namespace Pine {

class PineFont;

// Texts of tips and effects may spell a line break as backslash-n; this makes it a real one.
std::wstring ExpandLineBreaks(std::wstring text);

// The size of a text block: its widest line, and the height of the text word-wrapped into a box
// 100 pixels wider than that. Zero without a font.
void MeasureTextBox(PineFont* font, const std::wstring& text, int* width, int* height);

} // namespace Pine
