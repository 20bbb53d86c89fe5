#pragma once

#include "engine/image/KImage.h"

#include <cstdint>
#include <vector>

namespace imagefuzz {

using Bytes = std::vector<unsigned char>;

inline void decodeOnce(int32_t type, const unsigned char* data, size_t size) {
    KImage image;
    if (image.decodeImage(type, data, size)) {
        // Touch every pixel so that a short array shows under the address sanitizer.
        volatile uint32_t sum = 0;
        const uint32_t* pixels = image.getPixels();
        for (size_t i = 0; i < size_t(image.getWidth()) * size_t(image.getHeight()); ++i)
            sum = sum + pixels[i];
    }
}

// Decodes the input as it is, then as damage to one of the valid files in templates: byte 0
// picks the file, byte 1 the place, the rest is XORed in from there. Random bytes rarely make a
// valid header; damaged valid files reach deep into the decoder.
inline void run(int32_t type, const std::vector<Bytes>& templates, const uint8_t* data, size_t size,
                void (*fixup)(Bytes&) = nullptr) {
    decodeOnce(type, data, size);
    if (size < 2 || templates.empty())
        return;
    Bytes file = templates[data[0] % templates.size()];
    if (file.empty())
        return;
    const size_t start = (size_t(data[1]) * file.size()) / 256;
    for (size_t i = 2; i < size; ++i)
        file[(start + i - 2) % file.size()] ^= data[i];
    if (data[0] & 0x80) // also try it cut short
        file.resize(start);
    if (fixup)
        fixup(file);
    decodeOnce(type, file.data(), file.size());
}

inline Bytes encoded(int32_t type, int32_t width, int32_t height, bool alpha) {
    KImage image;
    uint32_t* pixels = new uint32_t[size_t(width) * height];
    for (int32_t i = 0; i < width * height; ++i)
        pixels[i] = uint32_t(i * 2654435761u) ^ uint32_t(i / width * 0x01030507u);
    image.setPixels(width, height, alpha, pixels);
    unsigned char* data = nullptr;
    size_t size = 0;
    Bytes out;
    if (image.encodeImage(type, &data, &size))
        out.assign(data, data + size);
    delete[] data;
    return out;
}

} // namespace imagefuzz
