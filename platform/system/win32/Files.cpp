#include "platform/system/Files.h"

#include "platform/system/win32/WideText.h"

#include <windows.h>

namespace platform {

namespace {
// 100-nanosecond steps since 1601 to seconds since 1970.
int64_t unixSeconds(const FILETIME& time) {
    uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return int64_t(ticks / 10000000ULL) - 11644473600LL;
}
} // namespace

bool statPath(const std::string& path, FileStatus* status) {
    if (path.empty())
        return false;
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &info))
        return false;
    if (status) {
        status->isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        status->size = status->isFolder ? 0 : (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        status->modificationTime = unixSeconds(info.ftLastWriteTime);
    }
    return true;
}

// The mode is the POSIX one: a new folder takes its parent's access rules here (the per-user
// folder's own rule is set by whoever makes it).
bool makeFolder(const std::string& path, unsigned) {
    return !path.empty() && CreateDirectoryW(widen(path).c_str(), nullptr) != 0;
}

bool enumerateFolder(const std::string& path, const std::function<bool(const char*, bool)>& visit) {
    if (path.empty())
        return false;
    std::wstring pattern = widen(path);
    if (pattern.back() != L'/' && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        std::string name = narrow(entry.cFileName);
        if (!visit(name.c_str(), (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0))
            break;
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return true;
}

} // namespace platform
