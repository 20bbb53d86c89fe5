#pragma once

#include "engine/resource/KResourceFile.h"

#include <cstdint>
#include <cstdio>

// An open file of the file system.
class KResourceFileDirect : public KResourceFile {
  public:
    // Takes ownership of stream.
    explicit KResourceFileDirect(FILE* stream);
    ~KResourceFileDirect() override;

    int32_t seek(int32_t origin, int32_t offset) override;
    int32_t tell(int32_t& position) override;
    int32_t read(void* buffer, uint32_t count) override;

  private:
    FILE* stream;
};
