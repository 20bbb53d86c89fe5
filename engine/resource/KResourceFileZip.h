#pragma once

#include "engine/resource/KResourceFile.h"

#include <cstdint>

// An open ZIP member: the whole member, inflated into memory.
class KResourceFileZip : public KResourceFile {
  public:
    // Takes ownership of data (allocated with new[]).
    KResourceFileZip(unsigned char* data, int32_t size);
    ~KResourceFileZip() override;

    int32_t seek(int32_t origin, int32_t offset) override;
    int32_t tell(int32_t& position) override;
    int32_t read(void* buffer, uint32_t count) override;

  private:
    unsigned char* data;
    int32_t size;
    int32_t position = 0;
};
