/*
 * Holds one picture as a heap array of 32-bit pixels and passes files to and from the codecs.
 * Decoding and encoding each build a fresh handler for the codec number; a decoder hands its
 * finished array back through setPixels, and from then on this object owns it. Resampling swaps
 * that array for a new one, and the destructor or freePixels releases it. Arrays must come from
 * new[], since they are released with delete[].
 */
#include "engine/image/KImage.h"

#include "engine/image/KImageHandlerBmp.h"
#include "engine/image/KImageHandlerGif.h"
#include "engine/image/KImageHandlerJpg.h"
#include "engine/image/KImageHandlerPng.h"
#include "engine/image/KImageHandlerTga.h"

#include <cstring>
#include <memory>

namespace {

// Passed to whichever codec encodes; the BMP and GIF codecs do not read it.
constexpr int32_t kEncodeQuality = 94;

// Gives null for a number outside the five codecs, such as the -1 of getTypeByExtension, which
// both callers turn into false.
std::unique_ptr<KImageHandler> makeHandler(int32_t type) {
    switch (type) {
    case KImage::kTypeBmp:
        return std::make_unique<KImageHandlerBmp>();
    case KImage::kTypeJpg:
        return std::make_unique<KImageHandlerJpg>();
    case KImage::kTypeTga:
        return std::make_unique<KImageHandlerTga>();
    case KImage::kTypePng:
        return std::make_unique<KImageHandlerPng>();
    case KImage::kTypeGif:
        return std::make_unique<KImageHandlerGif>();
    default:
        return nullptr;
    }
}

} // namespace

KImage::KImage() = default;

KImage::~KImage() {
    delete[] pixels;
}

// Only the first 259 characters are looked at, so a dot further on is not seen. The last dot
// counts even inside a folder name: "a.b/c" yields ".b/c", which matches nothing. The match is
// exact, so ".JPG" is found but ".jpeg" gives -1.
int32_t KImage::getTypeByExtension(const char* path) {
    if (!path)
        return -1;
    char lowered[260];
    size_t length = 0;
    while (length < sizeof(lowered) - 1 && path[length]) {
        char c = path[length];
        lowered[length++] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    lowered[length] = 0;
    const char* extension = strrchr(lowered, '.');
    if (!extension)
        return -1;
    static const struct {
        const char* extension;
        int32_t type;
    } kTypes[] = {
        {".bmp", kTypeBmp}, {".tga", kTypeTga}, {".png", kTypePng}, {".jpg", kTypeJpg}, {".gif", kTypeGif}};
    for (const auto& entry : kTypes) {
        if (strcmp(extension, entry.extension) == 0)
            return entry.type;
    }
    return -1;
}

bool KImage::decodeImage(int32_t type, const unsigned char* data, size_t size, const char* name) {
    std::unique_ptr<KImageHandler> handler = makeHandler(type);
    if (!handler)
        return false;
    // Borrowed from the caller for the length of the decode and cleared after it, so no pointer to
    // the name outlives the call.
    sourceName = name;
    bool decoded = handler->decode(data, size, this);
    sourceName = nullptr;
    return decoded;
}

bool KImage::encodeImage(int32_t type, unsigned char** dataOut, size_t* sizeOut) {
    std::unique_ptr<KImageHandler> handler = makeHandler(type);
    if (!handler)
        return false;
    return handler->encode(this, dataOut, sizeOut, kEncodeQuality);
}

void KImage::resample(int32_t newWidth, int32_t newHeight) {
    if (width <= 0 || height <= 0 || !pixels || newWidth <= 0 || newHeight <= 0)
        return;
    if (width == newWidth && height == newHeight)
        return;

    // Positions are 16.16 fixed point, starting at half a pixel. Halving a width of 4 gives a step
    // of 131072: output 0 reads columns -1 and 0, output 1 reads columns 1 and 2.
    uint32_t* resized = new uint32_t[size_t(newWidth) * size_t(newHeight)];
    // 64-bit steps: width x 65536 overflows 32 bits from 32768 pixels on.
    const int64_t stepX = (int64_t(width) * 65536) / newWidth;
    const int64_t stepY = (int64_t(height) * 65536) / newHeight;
    uint32_t* out = resized;
    int64_t fy = 32768;
    for (int32_t j = 0; j < newHeight; ++j, fy += stepY) {
        // The right shift rounds down, so -32768 gives -1 and the edge tests below catch it. The
        // steps were rounded down too, which keeps ay below height and ax below width.
        const int64_t ay = (fy - 32768) >> 16, by = (fy - 65536) >> 16, cy = fy >> 16;
        const uint32_t* rowA = pixels + ay * width;
        int64_t fx = 32768;
        for (int32_t i = 0; i < newWidth; ++i, fx += stepX) {
            const int64_t ax = (fx - 32768) >> 16, bx = (fx - 65536) >> 16, cx = fx >> 16;
            const uint32_t fallback = rowA[ax];
            const uint32_t s0 = (bx < 0 || by < 0) ? fallback : pixels[by * width + bx];
            const uint32_t s1 = (cx >= width || by < 0) ? fallback : pixels[by * width + cx];
            const uint32_t s2 = (bx < 0 || cy >= height) ? fallback : pixels[cy * width + bx];
            const uint32_t s3 = (cx >= width || cy >= height) ? fallback : pixels[cy * width + cx];
            uint32_t result = 0;
            // Each channel is summed alone, at most 4 x 255 = 1020, so nothing carries into its
            // neighbour. Alpha is averaged like the colours, and the quarter is rounded down.
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t sum = ((s0 >> shift) & 255) + ((s1 >> shift) & 255) + ((s2 >> shift) & 255) +
                               ((s3 >> shift) & 255);
                result |= (sum >> 2) << shift;
            }
            *out++ = result;
        }
    }
    // Freed only now because the loop reads it to the end; pointers taken earlier from getPixels
    // stop being valid here.
    delete[] pixels;
    pixels = resized;
    width = newWidth;
    height = newHeight;
}

void KImage::setPixels(int32_t newWidth, int32_t newHeight, bool newHasAlpha, uint32_t* newPixels) {
    width = newWidth;
    height = newHeight;
    hasAlpha = newHasAlpha;
    pixels = newPixels;
}

// Width and height keep their old values, so code must test the pointer, not the size, to know
// whether pixels are present.
void KImage::freePixels() {
    delete[] pixels;
    pixels = nullptr;
}
