#pragma once

// Included first into every test file of the Windows build: the few POSIX calls the tests use
// to set up their environment, on the C runtime's own.

#ifdef _WIN32
#include <cstdlib>
#include <cstring>
#include <direct.h>

// The per-user folders' base, which the tests name as on Linux, is %APPDATA% on Windows.
inline const char* windowsCounterpart(const char* name) {
    return std::strcmp(name, "XDG_DATA_HOME") == 0 ? "APPDATA" : nullptr;
}

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && getenv(name))
        return 0;
    if (const char* counterpart = windowsCounterpart(name))
        _putenv_s(counterpart, value);
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

// The mode is POSIX's: a folder made here takes its parent's access rules.
inline int mkdir(const char* path, int) {
    return _mkdir(path);
}

// An empty value removes the variable.
inline int unsetenv(const char* name) {
    if (const char* counterpart = windowsCounterpart(name))
        _putenv_s(counterpart, "");
    return _putenv_s(name, "") == 0 ? 0 : -1;
}
#endif
