/*
 * Converts between UTF-8 and UTF-16, asking the system for the length first and then filling a
 * string of that size; empty input or a failed measurement gives an empty string.
 */
#include "platform/system/win32/WideText.h"

#include <windows.h>

namespace platform {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty())
        return std::wstring();
    int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring result(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), result.data(), length);
    return result;
}

std::string narrow(const wchar_t* utf16) {
    if (!utf16 || !*utf16)
        return std::string();
    // Length -1 makes the count include the terminating null, which is cut off again below: "é"
    // measures 3 and leaves 2 bytes.
    int length = WideCharToMultiByte(CP_UTF8, 0, utf16, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return std::string();
    std::string result(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16, -1, result.data(), length, nullptr, nullptr);
    result.resize(size_t(length - 1));
    return result;
}

} // namespace platform
