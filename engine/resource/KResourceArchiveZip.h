#pragma once

#include "engine/resource/KResourceArchive.h"

#include <minizip/unzip.h>

#include <cstdint>
#include <mutex>
#include <string>

// One directory entry of a ZIP archive, with the position to jump back to it.
class KResourceArchiveZipEntry : public KObjectListable {
  public:
    char name[260] = {0}; // '/'-separated, as stored
    int32_t nameLength = 0;
    bool isFolder = false;
    unz_file_info fileInfo{};
    unz_file_pos position{};
};

// A ZIP archive; members may be protected with the traditional PKWARE encryption.
// Every member read checks the member's CRC: damaged data or a wrong password is a failed read.
class KResourceArchiveZip : public KResourceArchive {
  public:
    KResourceArchiveZip() = default;
    ~KResourceArchiveZip() override;

    int32_t open(const char* name, uint32_t flags, const char* password) override;
    bool enumerateFolder(const char* folder, KResourceEnumerateCallback callback, void* user) override;
    bool stat(const char* path, KResourceInfo& info) override;
    KResourceFile* openFile(const char* path) override;
    bool loadResource(const char* path, unsigned char*& data, uint32_t& size) override;

    const KList<KResourceArchiveZipEntry>& getEntries() const { return entries; }

  private:
    void closeArchive();
    KResourceArchiveZipEntry* findEntry(const char* path, bool skipFolders) const;
    bool readMember(const KResourceArchiveZipEntry* entry, unsigned char*& data, uint32_t& size);
    bool readEncryptedMember(const KResourceArchiveZipEntry* entry, unsigned char*& data, uint32_t& size);

    // minizip keeps the current entry in the handle, so every member read holds this lock.
    std::mutex lock;
    unzFile zip = nullptr;
    uint64_t archiveLength = 0;
    std::string password;
    KList<KResourceArchiveZipEntry> entries;
};
