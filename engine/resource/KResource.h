#pragma once

#include "engine/resource/KResourceFile.h"
#include "engine/system/KObjectBase.h"

#include <cstdint>

// A handle on one data file, looked up in the mounted archives first (in mount order), then in
// the file system. Paths use '/' or '\' and are confined to the data folder (relative paths may
// not climb out of it; absolute ones must lie inside the data folder or the per-user folder). A
// link on the way must end inside the folder, or inside the data tree "res" where its own link
// ends.
// Lookups and reads are safe from several threads at once; one handle belongs to one thread.
class KResource : public KObjectBase {
  public:
    KResource() = default;
    ~KResource() override;
    KResource(const KResource&) = delete;
    KResource& operator=(const KResource&) = delete;

    // Closes any open file first. Returns K_RES_OK, K_RES_UNSUPPORTED_MODE or K_RES_NOT_FOUND.
    int32_t open(const char* path, int32_t mode = K_RES_READ);
    int32_t read(void* buffer, uint32_t count);
    int32_t seek(int32_t origin, int32_t offset);
    int32_t tell(int32_t& position);
    int32_t close();

    // Mounts a ZIP (or, failing that, tar) archive; flags bit 0 keeps a missing archive out of
    // the log. Returns K_RES_OK or K_RES_ARCHIVE_MISSING.
    static int32_t addArchive(const char* name, uint32_t flags, const char* password);
    // Reads a whole file into a new array (freed with delete[]); outputs untouched on failure.
    static bool loadFile(const char* path, unsigned char*& data, uint32_t& size);
    // Unmounts and deletes every archive and the file-system archive.
    static void removeAllArchives();
    // The per-user folder, the one place outside the data folder that absolute paths may name
    // (tests that read their own scratch files by absolute path admit that folder here).
    static void setUserFolder(const char* path);

  private:
    KResourceFile* file = nullptr;
};
