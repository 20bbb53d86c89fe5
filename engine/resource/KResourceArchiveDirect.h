#pragma once

#include "engine/resource/KResourceArchive.h"

#include <string>

// The file system seen as an archive. A name that is missing is looked up again ignoring letter
// case, one path component at a time, since the data was written for a case-blind file system.
class KResourceArchiveDirect : public KResourceArchive {
  public:
    KResourceArchiveDirect() = default;
    ~KResourceArchiveDirect() override = default;

    int32_t open(const char* name, uint32_t flags, const char* password) override;
    bool enumerateFolder(const char* folder, KResourceEnumerateCallback callback, void* user) override;
    bool stat(const char* path, KResourceInfo& info) override;
    KResourceFile* openFile(const char* path) override;
    bool loadResource(const char* path, unsigned char*& data, uint32_t& size) override;

    // The existing file-system name for path: path itself when it exists, else the first match
    // found ignoring letter case; false when there is none.
    static bool resolvePath(const std::string& path, std::string& found);
};
