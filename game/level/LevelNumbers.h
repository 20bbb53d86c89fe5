#pragma once

#include "framework/widgets/Rect.h"

#include <string>

// The number readers of the level files. None depends on the process locale; a number too large
// for an int is refused rather than wrapped.

// Like the C library's strtol with base 0: leading blanks, a sign, then decimal, "0x"
// hexadecimal or leading-zero octal digits; reading stops at the first other character. Text
// that does not start with a number gives 0. False (value 0) when the number does not fit an int.
bool ParseXmlInt(const char* text, int& value);

// Leading blanks, a sign and decimal digits, up to the first other character; 0 when the text
// does not start with a number. False (value 0) when the number does not fit an int.
bool ParseDecimalInt(const char* text, int& value);

// The whole text, blanks around it aside, as one decimal int with an optional sign. False (value
// 0) for an empty text, any other character, or a number that does not fit an int.
bool ParseWholeDecimalInt(const char* text, int& value);

// "x;y" as two decimal numbers read up to the first ';' and after it; (0, 0) without a ';'.
// Numbers beyond the int range are clamped.
Pine::Point ParsePoint(const std::string& text);
