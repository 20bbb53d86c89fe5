#pragma once

#include "engine/image/KImageHandler.h"

// BMP codec: 1, 4, 8, 16, 24 and 32-bit files, uncompressed, run-length encoded or with bit fields.
class KImageHandlerBmp : public KImageHandler {
  public:
    bool decode(const unsigned char* data, size_t size, KImage* image) override;
    bool encode(KImage* image, unsigned char** dataOut, size_t* sizeOut, int32_t quality) override;
};
