#pragma once

#include "engine/image/KImage.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace referencepicture {

// A picture read back from the screen or a file, red in the low byte.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// The 1024 x 768 screen averaged over blocks of shrink x shrink pixels.
inline Picture Shrink(const std::vector<uint32_t>& screen, int shrink) {
    Picture out{1024 / shrink, 768 / shrink, {}};
    for (int by = 0; by < out.height; by++)
        for (int bx = 0; bx < out.width; bx++) {
            int sum[3] = {0, 0, 0};
            for (int y = 0; y < shrink; y++)
                for (int x = 0; x < shrink; x++) {
                    uint32_t p = screen[size_t(by * shrink + y) * 1024 + size_t(bx * shrink + x)];
                    for (int c = 0; c < 3; c++)
                        sum[c] += int((p >> (8 * c)) & 0xFF);
                }
            uint32_t packed = 0xFF000000u;
            for (int c = 0; c < 3; c++)
                packed |= uint32_t(sum[c] / (shrink * shrink)) << (8 * c);
            out.pixels.push_back(packed);
        }
    return out;
}

inline bool Read(const std::string& path, Picture* picture) {
    std::string bytes = testsupport::readFile(path);
    KImage image;
    if (bytes.empty() ||
        !image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size()))
        return false;
    picture->width = image.getWidth();
    picture->height = image.getHeight();
    picture->pixels.assign(image.getPixels(),
                           image.getPixels() + size_t(picture->width) * size_t(picture->height));
    return true;
}

inline bool Write(const std::string& path, const Picture& picture) {
    auto* pixels = new uint32_t[picture.pixels.size()];
    std::copy(picture.pixels.begin(), picture.pixels.end(), pixels);
    KImage image;
    image.setPixels(picture.width, picture.height, true, pixels);
    unsigned char* data = nullptr;
    size_t size = 0;
    if (!image.encodeImage(KImage::kTypePng, &data, &size))
        return false;
    testsupport::writeFile(path, std::string(reinterpret_cast<char*>(data), size));
    delete[] data;
    return true;
}

// Compares the shrunk screen with the reference file under the source tree (a path from its
// root), or writes the file anew when KELVARA_WRITE_REFERENCE is set. Blocks may differ by the
// tolerance a channel.
inline void ExpectLikeReference(const Picture& shrunk, const std::string& reference, int tolerance = 8) {
    const std::string path = testsupport::sourceDir() + reference;
    if (std::getenv("KELVARA_WRITE_REFERENCE")) {
        ASSERT_TRUE(Write(path, shrunk)) << path;
        return;
    }
    Picture expected;
    ASSERT_TRUE(Read(path, &expected)) << path;
    ASSERT_EQ(expected.width, shrunk.width);
    ASSERT_EQ(expected.height, shrunk.height);
    int failures = 0;
    for (size_t i = 0; i < shrunk.pixels.size(); i++)
        for (int c = 0; c < 3; c++) {
            int diff = std::abs(int((shrunk.pixels[i] >> (8 * c)) & 0xFF) -
                                int((expected.pixels[i] >> (8 * c)) & 0xFF));
            if (diff > tolerance && failures++ < 10)
                ADD_FAILURE() << reference << ": block " << i % size_t(shrunk.width) << ","
                              << i / size_t(shrunk.width) << " channel " << c << " differs by " << diff;
        }
}

// Writes the whole screen to the file KELVARA_WRITE_FULL_CAPTURE names, when it is set, to look at.
inline void WriteFullCaptureIfAsked(const std::vector<uint32_t>& screen) {
    if (const char* full = std::getenv("KELVARA_WRITE_FULL_CAPTURE"))
        Write(full, Picture{1024, 768, screen});
}

} // namespace referencepicture
