#pragma once

#include <cstdint>
#include <vector>

// Writes one GIF picture: colours mapped to a fixed 6x6x6 cube with ordered dithering, pixels
// with alpha below 128 transparent, the pixel codes stored without compression (a clear code
// every few codes keeps the code width at 9 bits), which every decoder reads.
class GifWriter {
  public:
    static std::vector<uint8_t> Encode(const std::vector<uint32_t>& pixels, int width, int height);
};
