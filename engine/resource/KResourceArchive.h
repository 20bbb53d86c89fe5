#pragma once

#include "engine/system/KList.h"

#include <cstddef>
#include <cstdint>

class KResourceFile;

// Called for every entry of an archive folder; return false to stop the walk.
typedef bool (*KResourceEnumerateCallback)(const char* name, bool isFolder, void* user);

// What stat tells about a file or archive member.
struct KResourceInfo {
    bool isFolder = false;
    bool inArchive = false;
    int64_t modificationTime = 0; // seconds since 1970
    uint32_t size = 0;
};

// A source of files: a ZIP or tar archive, or the file system itself.
class KResourceArchive : public KObjectListable {
  public:
    KResourceArchive() = default;
    ~KResourceArchive() override = default;
    KResourceArchive(const KResourceArchive&) = delete;
    KResourceArchive& operator=(const KResourceArchive&) = delete;

    virtual int32_t open(const char* name, uint32_t flags, const char* password) = 0;
    virtual bool enumerateFolder(const char* folder, KResourceEnumerateCallback callback, void* user) = 0;
    virtual bool stat(const char* path, KResourceInfo& info) = 0;
    // A new open file owned by the caller, or none.
    virtual KResourceFile* openFile(const char* path) = 0;
    // The whole file in a new array (freed with delete[]) and its size; outputs untouched on failure.
    virtual bool loadResource(const char* path, unsigned char*& data, uint32_t& size) = 0;

  protected:
    // The name an archive member has inside the folder (the first folderLength characters of
    // folder, matched without case) when it stands directly in it; none otherwise.
    static const char* folderChildName(const char* name, const char* folder, size_t folderLength);
};
