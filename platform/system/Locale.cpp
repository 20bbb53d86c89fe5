/*
 * Runs the calling thread under one shared C locale while a scope object lives, and maps letter
 * case through that same locale.
 */
#include "platform/system/Locale.h"

#include <cwctype>
#include <locale.h>

namespace platform {

namespace {

locale_t fixedLocale() {
    static locale_t locale = [] {
        locale_t made = newlocale(LC_ALL_MASK, "C.UTF-8", locale_t(0));
        if (!made)
            made = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return made;
    }();
    return locale;
}

} // namespace

FixedLocaleScope::FixedLocaleScope() : previous(uselocale(fixedLocale())) {}

// Scopes must end on the thread that opened them, innermost first, since each restores the locale
// it found.
FixedLocaleScope::~FixedLocaleScope() {
    uselocale(static_cast<locale_t>(previous));
}

uint32_t upperCase(uint32_t character) {
    return uint32_t(towupper_l(wint_t(character), fixedLocale()));
}

uint32_t lowerCase(uint32_t character) {
    return uint32_t(towlower_l(wint_t(character), fixedLocale()));
}

} // namespace platform
