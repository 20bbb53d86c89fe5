#pragma once

#include "engine/system/KObjectBase.h"

#include <cstddef>
#include <cstdint>

class KImage;

// One image codec. A handler keeps no state between calls: a new one is made for each call, so
// the main thread and the loading thread can decode at the same time.
class KImageHandler : public KObjectBase {
  public:
    // Decoders refuse pictures beyond these sizes before allocating anything for them: a few
    // header bytes must not be able to claim gigabytes.
    static constexpr int32_t kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(1) << 26;

    ~KImageHandler() override = default;

    // Decodes a whole file held in memory (the data stay the caller's). On success the image
    // receives width, height, hasAlpha and a new pixel array; on failure it is left untouched.
    virtual bool decode(const unsigned char* data, size_t size, KImage* image) = 0;

    // Encodes the image into a new byte array (the caller frees it with delete[]).
    virtual bool encode(KImage* image, unsigned char** dataOut, size_t* sizeOut, int32_t quality) = 0;

    static bool isSizeAllowed(int64_t width, int64_t height) {
        return width >= 0 && height >= 0 && width <= kMaxSide && height <= kMaxSide &&
               width * height <= kMaxPixels;
    }
};
