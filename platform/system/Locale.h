#pragma once

#include <cstdint>

namespace platform {

// While one lives, the C library's formatting and parsing on this thread follow the C locale
// ("." decimals, no grouping), whatever locale the process runs in.
class FixedLocaleScope {
  public:
    FixedLocaleScope();
    ~FixedLocaleScope();
    FixedLocaleScope(const FixedLocaleScope&) = delete;
    FixedLocaleScope& operator=(const FixedLocaleScope&) = delete;

  private:
    void* previous = nullptr;
    [[maybe_unused]] int previousMode = 0; // the thread's locale mode before, on Windows
};

// A character's upper and lower case by Unicode's own tables (one character for one; a
// character without the other case is given back unchanged), the same in every locale.
uint32_t upperCase(uint32_t character);
uint32_t lowerCase(uint32_t character);

} // namespace platform
