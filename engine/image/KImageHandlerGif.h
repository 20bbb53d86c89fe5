#pragma once

#include "engine/image/KImageHandler.h"

// GIF decoder (first image of the file, on the full logical screen); GIF cannot be encoded.
class KImageHandlerGif : public KImageHandler {
  public:
    bool decode(const unsigned char* data, size_t size, KImage* image) override;
    bool encode(KImage* image, unsigned char** dataOut, size_t* sizeOut, int32_t quality) override;

  private:
    static constexpr int kTableSize = 4096;

    // Decodes the LZW stream at position into the frame at (left, top) of the canvas.
    void decodeFrame(const unsigned char* data, size_t size, size_t position, int minimumCodeSize,
                     uint32_t* canvas, int32_t canvasWidth, int32_t left, int32_t top, int32_t frameWidth,
                     int32_t frameHeight, bool interlaced);
    int32_t readCode();

    uint32_t palette[256];

    // LZW state of one call.
    bool error = false;
    int32_t codeSize = 0;
    uint32_t bitBuffer = 0;
    int32_t bitCount = 0;
    size_t blockLeft = 0;
    const unsigned char* next = nullptr;
    const unsigned char* end = nullptr;
    uint32_t prefix[kTableSize] = {};
    unsigned char suffix[kTableSize] = {};
    unsigned char stack[kTableSize] = {};
};
