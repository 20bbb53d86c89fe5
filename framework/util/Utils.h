#pragma once

#include <cstdarg>
#include <cstdint>
#include <initializer_list>
#include <string>

class KWindow;

// Narrow text is UTF-8 and wide text holds Unicode characters, one to a wchar_t where it has 32
// bits, as UTF-16 (a character beyond the first plane in two) where it has 16 (Windows); the
// conversions never depend on the process locale. An invalid sequence gives "".
std::wstring WidenString(const std::string& text);
std::string NarrowString(const std::wstring& text);
std::wstring ToWideString(const std::string& text);
std::string ToNarrowString(const std::wstring& text);

// Appends one character (at most U+10FFFF) to a wide text: as a UTF-16 pair beyond the first
// plane where wchar_t has 16 bits.
inline void AppendCodePoint(std::wstring& text, uint32_t code) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            text.push_back(wchar_t(0xD800 + (code >> 10)));
            text.push_back(wchar_t(0xDC00 + (code & 0x3FF)));
            return;
        }
    }
    text.push_back(wchar_t(code));
}

// The character at index in a wide text, index moved past it: a UTF-16 pair joined where wchar_t
// has 16 bits (a lone half is given as it is).
inline uint32_t NextCodePoint(const std::wstring& text, size_t& index) {
    uint32_t code = uint32_t(text[index++]);
    if constexpr (sizeof(wchar_t) == 2) {
        code &= 0xFFFF;
        if (code >= 0xD800 && code <= 0xDBFF && index < text.size()) {
            uint32_t low = uint32_t(text[index]) & 0xFFFF;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                ++index;
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            }
        }
    }
    return code;
}

// Strict parsers: no blanks, no "+", no exponent; a rejected text sets value to 0.
bool StringToInt(const std::wstring& text, int& value);
bool StringToDouble(const std::string& text, double& value);
bool StringToDouble(const std::wstring& text, double& value);

// printf-style formatting with "." as the decimal point whatever the locale; wide formats take
// "%ls" for wide string arguments.
// mingw-w64's C++ runtime formats as the GNU C library does (%zu and the like), but the compiler
// checks a plain printf format against Microsoft's older one there: the check is told which.
#ifdef __MINGW32__
#define PINE_PRINTF_FORMAT gnu_printf
#else
#define PINE_PRINTF_FORMAT printf
#endif
std::string FormatString(const char* format, ...) __attribute__((format(PINE_PRINTF_FORMAT, 1, 2)));
std::string FormatStringV(const char* format, va_list args);
std::wstring FormatWideString(const wchar_t* format, ...);
std::wstring FormatWideStringV(const wchar_t* format, va_list args);
// A text of the string table with its "%d" conversions (optionally "%0<width>d") filled from the
// numbers in order, and "%%" made "%". Any other '%', and a "%d" beyond the numbers, stays as it
// is: the text is data, so it never reaches printf.
std::wstring FormatTableText(const std::wstring& format, std::initializer_list<int> numbers);

std::wstring StringToUpper(const std::wstring& text);
std::wstring UpperCase(const std::wstring& text);
std::wstring StringToLower(const std::wstring& text);
std::wstring LowerCase(const std::wstring& text);
// Per-character lowering of narrow text (ASCII letters only; other bytes kept).
std::string LowerCase(const std::string& text);

// Replaces every occurrence of from by to in one left-to-right pass that continues after each
// inserted text, so a replacement containing from cannot loop. Returns text.
std::wstring& ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to);

std::wstring XmlDecodeEntities(const std::wstring& text);
std::wstring XmlEncodeEntities(const std::wstring& text);

// Path pieces; "\" and "/" both separate.
std::wstring GetFileName(const std::wstring& path, bool withoutExtension = false);
std::wstring GetFileDir(const std::wstring& path, bool keepSeparator = false);
std::wstring RemoveTrailingSlash(const std::wstring& path);
std::wstring GetFileExtension(const std::wstring& path);

bool FileExists(const std::wstring& path);
bool RemoveFile(const std::wstring& path);
// Creates every folder along the path; existing folders are fine.
void MakeDirectories(const std::wstring& path);

// The name of the program's folder below the user's data folder. A name that is not a single
// plain path component is replaced by the product title.
std::wstring GetProfileFolderName();
void SetProfileFolderName(const std::wstring& name);

// $XDG_DATA_HOME/<profile folder>/ (or ~/.local/share/...), created private to the user on first
// use and fixed for the rest of the run; "" when no home is known.
std::wstring GetUserDataFolder();
// Where the per-user folders live ($XDG_DATA_HOME, else ~/.local/share), without the closing
// '/'; "" when there is no home.
std::wstring GetUserDataBase();
// The system fonts folder with a trailing separator.
std::wstring GetFontsFolder();

void WriteClipboardText(const std::wstring& text, KWindow* window);
std::wstring ReadClipboardText(KWindow* window);
