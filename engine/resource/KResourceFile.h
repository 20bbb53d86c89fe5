#pragma once

#include "engine/system/KList.h"

#include <cstdint>

// Results of the resource file operations.
constexpr int32_t K_RES_OK = 0;
constexpr int32_t K_RES_NOT_OPEN = 1000;
constexpr int32_t K_RES_UNSUPPORTED_MODE = 1001;
constexpr int32_t K_RES_IO_ERROR = 1002;
constexpr int32_t K_RES_NOT_FOUND = 1003;
constexpr int32_t K_RES_ARCHIVE_MISSING = 1004;

// The only open mode: read.
constexpr int32_t K_RES_READ = 1000;

// Seek origins.
constexpr int32_t K_RES_SEEK_SET = 0;
constexpr int32_t K_RES_SEEK_CUR = 1;
constexpr int32_t K_RES_SEEK_END = 2;

// One open file of an archive (or of the file system).
class KResourceFile : public KObjectListable {
  public:
    KResourceFile() = default;
    ~KResourceFile() override = default;
    KResourceFile(const KResourceFile&) = delete;
    KResourceFile& operator=(const KResourceFile&) = delete;

    virtual int32_t seek(int32_t origin, int32_t offset) = 0;
    virtual int32_t tell(int32_t& position) = 0;
    virtual int32_t read(void* buffer, uint32_t count) = 0;

  protected:
    // Where a seek in a member of the size lands. Unsigned sums wrap instead of overflowing;
    // positions outside the member are the reader's to handle.
    static int32_t seekPosition(int32_t position, uint32_t size, int32_t origin, int32_t offset) {
        if (origin == K_RES_SEEK_CUR)
            return int32_t(uint32_t(position) + uint32_t(offset));
        if (origin == K_RES_SEEK_END)
            return int32_t(size + uint32_t(offset));
        return offset;
    }
};
