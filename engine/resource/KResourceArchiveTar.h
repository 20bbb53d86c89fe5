#pragma once

#include "engine/resource/KResourceArchive.h"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

// One member (file or folder) of a tar archive.
class KTarEntry : public KObjectListable {
  public:
    char name[256] = {0};
    uint32_t dataOffset = 0;
    uint32_t size = 0;
    int64_t modificationTime = 0;
    bool isFolder = false;
};

// A tar archive (old format, POSIX ustar with pax extended headers, GNU long names). Member
// names are folded like the names looked up ("./a" is "a"); hard links read their target.
// Every open member reads through the archive's one stream, so each read seeks first under the
// archive's lock.
class KResourceArchiveTar : public KResourceArchive {
  public:
    KResourceArchiveTar() = default;
    ~KResourceArchiveTar() override;

    int32_t open(const char* name, uint32_t flags, const char* password) override;
    bool enumerateFolder(const char* folder, KResourceEnumerateCallback callback, void* user) override;
    bool stat(const char* path, KResourceInfo& info) override;
    KResourceFile* openFile(const char* path) override;
    bool loadResource(const char* path, unsigned char*& data, uint32_t& size) override;

    bool isOpen();
    const KList<KTarEntry>& getEntries() const { return entries; }

    // Reads up to count bytes at offset of the archive file; the number of bytes read, or -1 when
    // the archive is closed.
    int64_t readAt(uint64_t offset, void* buffer, uint32_t count);

  private:
    void closeArchive();
    void addHardLink(const char* archiveName, const std::string& linkName, const std::string& target,
                     int64_t modificationTime);
    KTarEntry* findEntry(const char* path, bool skipFolders) const;

    std::mutex lock;
    FILE* stream = nullptr;
    uint64_t archiveLength = 0;
    KList<KTarEntry> entries;
};
