#include "platform/system/Locale.h"

#include <windows.h>

#include <clocale>
#include <cstring>
#include <string>

namespace platform {

// The C runtime starts in the C locale; only a thread whose locale someone changed pays for the
// switch (to a locale of its own, so other threads keep theirs).
FixedLocaleScope::FixedLocaleScope() {
    const char* current = setlocale(LC_ALL, nullptr);
    if (current && std::strcmp(current, "C") == 0)
        return;
    previousMode = _configthreadlocale(_ENABLE_PER_THREAD_LOCALE);
    previous = new std::string(current ? current : "C");
    setlocale(LC_ALL, "C");
}

FixedLocaleScope::~FixedLocaleScope() {
    if (!previous)
        return;
    std::string* name = static_cast<std::string*>(previous);
    setlocale(LC_ALL, name->c_str());
    _configthreadlocale(previousMode);
    delete name;
}

namespace {

uint32_t mapCase(uint32_t character, DWORD flags) {
    // Characters beyond the first plane come as two units here; they are left as they are.
    if (character == 0 || character > 0xFFFF || (character >= 0xD800 && character <= 0xDFFF))
        return character;
    wchar_t in = wchar_t(character);
    wchar_t out = 0;
    if (LCMapStringW(LOCALE_INVARIANT, flags, &in, 1, &out, 1) != 1)
        return character;
    return uint32_t(out);
}

} // namespace

uint32_t upperCase(uint32_t character) {
    return mapCase(character, LCMAP_UPPERCASE);
}

uint32_t lowerCase(uint32_t character) {
    return mapCase(character, LCMAP_LOWERCASE);
}

} // namespace platform
