#pragma once

// UTF-8 text of the layer's interfaces to the UTF-16 of the wide-character system calls and back.

#include <string>

namespace platform {

std::wstring widen(const std::string& utf8);
std::string narrow(const wchar_t* utf16);
inline std::string narrow(const std::wstring& utf16) { return narrow(utf16.c_str()); }

} // namespace platform
