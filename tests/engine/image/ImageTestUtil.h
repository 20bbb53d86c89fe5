#pragma once

#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace imagetest {

using Bytes = std::vector<unsigned char>;

constexpr uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Sends the engine log to a fresh file for the life of the object. Lines logged while no log
// was open (earlier tests of the same program) are held back and written into the next log that
// opens: the first opening takes them, and the second, which starts the file anew, leaves only
// this object's lines.
class LogCapture {
  public:
    LogCapture() : path(folder.file("log.txt")) {
        KMiscTools::enableLog(path.c_str(), "image", "test", false);
        KMiscTools::enableLog(path.c_str(), "image", "test", false);
    }
    ~LogCapture() { KMiscTools::closeLog(); }
    std::string text() const { return testsupport::readFile(path); }
    bool contains(const std::string& line) const { return text().find(line) != std::string::npos; }

  private:
    testsupport::TempDir folder;
    std::string path;
};

struct Decoded {
    bool ok = false;
    int32_t width = 0;
    int32_t height = 0;
    bool hasAlpha = false;
    std::vector<uint32_t> pixels;
};

inline Decoded decode(int32_t type, const Bytes& file) {
    Decoded result;
    KImage image;
    result.ok = image.decodeImage(type, file.data(), file.size());
    result.width = image.getWidth();
    result.height = image.getHeight();
    result.hasAlpha = image.hasAlphaChannel();
    if (result.ok && image.getPixels())
        result.pixels.assign(image.getPixels(), image.getPixels() + size_t(result.width) * result.height);
    return result;
}

inline Bytes encode(int32_t type, int32_t width, int32_t height, bool hasAlpha,
                    const std::vector<uint32_t>& pixels, bool* ok = nullptr) {
    KImage image;
    uint32_t* copy = new uint32_t[pixels.size()];
    std::copy(pixels.begin(), pixels.end(), copy);
    image.setPixels(width, height, hasAlpha, copy);
    unsigned char* data = nullptr;
    size_t size = 0;
    bool encoded = image.encodeImage(type, &data, &size);
    if (ok)
        *ok = encoded;
    Bytes file(data, data + (encoded ? size : 0));
    delete[] data;
    return file;
}

inline void put16(Bytes& out, uint32_t v) {
    out.push_back(v & 255);
    out.push_back((v >> 8) & 255);
}
inline void put32(Bytes& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// Every prefix of a file shorter than it, and a few damaged copies: none may crash, and a
// decoder that fails must leave the image empty.
inline void expectCleanOnDamage(int32_t type, const Bytes& file) {
    for (size_t length = 0; length < file.size(); ++length) {
        Bytes cut(file.begin(), file.begin() + length);
        KImage image;
        if (!image.decodeImage(type, cut.data(), cut.size())) {
            if (image.getPixels() || image.getWidth() || image.getHeight())
                throw std::runtime_error("failed decode touched the image");
        }
    }
    uint32_t seed = 12345;
    for (int round = 0; round < 200; ++round) {
        Bytes damaged = file;
        for (int flips = 0; flips < 3; ++flips) {
            seed = seed * 1103515245u + 12345u;
            damaged[(seed >> 8) % damaged.size()] ^= uint8_t(1u << ((seed >> 4) & 7));
        }
        KImage image;
        image.decodeImage(type, damaged.data(), damaged.size());
    }
}

} // namespace imagetest
