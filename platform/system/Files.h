#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

struct FileStatus {
    bool isFolder = false;
    uint64_t size = 0;
    int64_t modificationTime = 0; // seconds since 1970
};

// True when a file or folder exists at path; fills status when given.
bool statPath(const std::string& path, FileStatus* status = nullptr);

// Creates one folder (its parent must exist). False when it already exists or cannot be made.
bool makeFolder(const std::string& path, unsigned mode = 0777);

// Calls visit(name, isFolder) for every entry of the folder in the order the file system gives
// them, "." and ".." included, until visit returns false. False when the folder cannot be read.
bool enumerateFolder(const std::string& path, const std::function<bool(const char*, bool)>& visit);

} // namespace platform
