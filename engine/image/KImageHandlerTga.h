#pragma once

#include "engine/image/KImageHandler.h"

// TGA codec: uncompressed and run-length encoded true-colour, 15/16-bit and colour-mapped files.
class KImageHandlerTga : public KImageHandler {
  public:
    bool decode(const unsigned char* data, size_t size, KImage* image) override;
    bool encode(KImage* image, unsigned char** dataOut, size_t* sizeOut, int32_t quality) override;
};
