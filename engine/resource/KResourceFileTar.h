#pragma once

#include "engine/resource/KResourceFile.h"

#include <cstdint>

class KResourceArchiveTar;

// An open tar member, read through its archive's stream; it must not outlive the archive.
class KResourceFileTar : public KResourceFile {
  public:
    KResourceFileTar(KResourceArchiveTar* archive, uint32_t dataOffset, uint32_t size);
    ~KResourceFileTar() override = default;

    int32_t seek(int32_t origin, int32_t offset) override;
    int32_t tell(int32_t& position) override;
    int32_t read(void* buffer, uint32_t count) override;

  private:
    KResourceArchiveTar* archive;
    uint32_t dataOffset;
    uint32_t size;
    int32_t position = 0;
};
