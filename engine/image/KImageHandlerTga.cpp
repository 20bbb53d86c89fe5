/*
 * Reads and writes TGA data by hand, without a library. decode takes its settings from fixed
 * header offsets, checks sizes before it allocates, and turns raw or run-length pixels into 32-bit
 * values with red in the lowest byte. encode writes uncompressed files with 24 or 32 bits a pixel.
 * Neither method keeps state in the object.
 */
#include "engine/image/KImageHandlerTga.h"

#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"

#include <cstring>
#include <memory>

namespace {

constexpr size_t kHeaderSize = 18;

// TGA words have the low byte first: 2C 01 reads as 300.
uint32_t tgaWord(const unsigned char* p) {
    return p[0] | (uint32_t(p[1]) << 8);
}

uint32_t tgaRgba(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return red | (green << 8) | (blue << 16) | (alpha << 24);
}

// The caller must have checked the depth and that enough bytes follow p; the default case stands
// for 32 bits. Five-bit channels are multiplied by 8, so 0x7C00 gives red 31 * 8 = 248. The top
// bit of a 16-bit pixel is ignored.
uint32_t convertPixel(const unsigned char* p, int depth, const uint32_t* colorTable) {
    switch (depth) {
    case 8:
        return colorTable[p[0]];
    case 15:
    case 16: {
        uint32_t v = tgaWord(p);
        return tgaRgba(((v >> 10) & 31) * 8, ((v >> 5) & 31) * 8, (v & 31) * 8, 255);
    }
    case 24:
        return tgaRgba(p[2], p[1], p[0], 255);
    default:
        return tgaRgba(p[2], p[1], p[0], p[3]);
    }
}

} // namespace

bool KImageHandlerTga::decode(const unsigned char* data, size_t size, KImage* image) {
    // The order of the tests matters: data[0], the length of the ID field after the header, is
    // read only once the header is known to be there.
    if (!data || size < kHeaderSize || size < kHeaderSize + data[0]) {
        KMiscTools::logMessage("TGA: file is too short");
        return false;
    }
    size_t position = kHeaderSize + data[0];
    const bool hasColorMap = data[1] != 0;
    // Run-length types are the plain ones plus 8, such as 10 for 2.
    const bool runLength = (data[2] & 8) != 0;
    const uint32_t mapLength = tgaWord(data + 5);
    const int mapEntryBits = data[7];
    const int32_t width = int32_t(tgaWord(data + 12));
    const int32_t height = int32_t(tgaWord(data + 14));
    const int depth = data[16];
    const bool topDown = (data[17] & 0x20) != 0;
    const bool rightToLeft = (data[17] & 0x10) != 0;

    // Per call: the loading thread decodes at the same time as the main thread. Files without
    // a map index a grey ramp.
    uint32_t colorTable[256];
    // With a map, entries it does not supply stay opaque black, so any 8-bit index has a defined
    // colour.
    for (uint32_t i = 0; i < 256; ++i)
        colorTable[i] = hasColorMap ? tgaRgba(0, 0, 0, 255) : tgaRgba(i, i, i, 255);
    if (hasColorMap) {
        if (mapEntryBits != 24) {
            KMiscTools::logMessage("TGA: unsupported color map entry size of %d bits", mapEntryBits);
            return false;
        }
        const size_t mapBytes = size_t(mapLength) * 3;
        if (size - position < mapBytes) {
            KMiscTools::logMessage("TGA: file is too short");
            return false;
        }
        // Indices are 8-bit: entries past 256 can never be used.
        for (uint32_t i = 0; i < mapLength && i < 256; ++i) {
            const unsigned char* entry = data + position + i * 3;
            colorTable[i] = tgaRgba(entry[2], entry[1], entry[0], 255);
        }
        // Skips the whole map, including entries beyond the 256 that were read.
        position += mapBytes;
    }

    if (depth != 8 && depth != 15 && depth != 16 && depth != 24 && depth != 32) {
        KMiscTools::logMessage("TGA: unsupported pixel depth of %d", depth);
        return false;
    }
    if (!isSizeAllowed(width, height)) {
        KMiscTools::logMessage("TGA: image of %d x %d is too large", width, height);
        return false;
    }
    // Rounds up to whole bytes, so 15 bits take 2. The depth check above rules out zero, which
    // would break the division below.
    const size_t bytesPerPixel = size_t(depth + 7) / 8;
    const size_t pixelCount = size_t(width) * size_t(height);
    // Dividing avoids an overflow in the product. At 24 bits, 10 x 10 pixels need 300 bytes: 299 /
    // 3 = 99 is refused. Run-length data has no fixed size and is checked packet by packet.
    if (!runLength && (size - position) / bytesPerPixel < pixelCount) {
        KMiscTools::logMessage("TGA: file is too short");
        return false;
    }

    std::unique_ptr<uint32_t[]> pixels(new uint32_t[pixelCount]);
    for (int32_t row = 0; row < height; ++row) {
        // Unless the file is top-down, its first row is the lowest and goes to the end of the
        // array.
        uint32_t* target = pixels.get() + size_t(topDown ? row : height - 1 - row) * width;
        int32_t column = 0;
        // Callers must keep column below width; both loops below do so.
        auto put = [&](uint32_t pixel) {
            target[rightToLeft ? width - 1 - column : column] = pixel;
            ++column;
        };
        if (!runLength) {
            for (int32_t i = 0; i < width; ++i, position += bytesPerPixel)
                put(convertPixel(data + position, depth, colorTable));
            continue;
        }
        while (column < width) {
            if (position >= size) {
                KMiscTools::logMessage("TGA: end of file met while decompressing");
                return false;
            }
            const unsigned packet = data[position++];
            // The low seven bits hold the count less one, the high bit marks a run. 0x83 repeats
            // one value 4 times, 0x03 is followed by 4 separate values; at 24 bits that is 3 and
            // 12 bytes. A packet may not continue into the next row.
            const int32_t count = int32_t(packet & 127) + 1;
            if (count > width - column) {
                KMiscTools::logMessage(
                    "TGA: decompressing past the end of the current scanline at %d,%d; length was %d", column,
                    row, count);
                return false;
            }
            const size_t valueBytes = (packet & 128) ? bytesPerPixel : bytesPerPixel * count;
            if (position >= size || size - position < valueBytes) {
                KMiscTools::logMessage("TGA: end of file met while decompressing");
                return false;
            }
            if (packet & 128) {
                const uint32_t pixel = convertPixel(data + position, depth, colorTable);
                for (int32_t i = 0; i < count; ++i)
                    put(pixel);
            } else {
                for (int32_t i = 0; i < count; ++i)
                    put(convertPixel(data + position + i * bytesPerPixel, depth, colorTable));
            }
            position += valueBytes;
        }
    }
    // release() passes the array to the image; on the early returns above, the unique_ptr frees
    // it.
    image->setPixels(width, height, depth == 32, pixels.release());
    return true;
}

bool KImageHandlerTga::encode(KImage* image, unsigned char** dataOut, size_t* sizeOut, int32_t) {
    const int32_t width = image->getWidth();
    const int32_t height = image->getHeight();
    const uint32_t* source = image->getPixels();
    // The header stores each side in two bytes, hence 65535. An empty image is accepted and gives
    // a file with just the header.
    if (width < 0 || height < 0 || width > 65535 || height > 65535 || (!source && width && height)) {
        KMiscTools::logMessage("TGA: image of %d x %d cannot be encoded", width, height);
        return false;
    }
    const bool alpha = image->hasAlphaChannel();
    const size_t bytesPerPixel = alpha ? 4 : 3;
    const size_t total = kHeaderSize + size_t(width) * size_t(height) * bytesPerPixel;
    // The caller owns this array afterwards.
    unsigned char* file = new unsigned char[total];
    memset(file, 0, kHeaderSize);
    file[2] = 2;
    // Low byte first: a width of 300 is stored as 44 and 1.
    file[12] = width & 255;
    file[13] = width >> 8;
    file[14] = height & 255;
    file[15] = height >> 8;
    file[16] = alpha ? 32 : 24;
    unsigned char* out = file + kHeaderSize;
    // The zeroed descriptor byte means a bottom-left origin, so the last row is written first.
    for (int32_t row = height - 1; row >= 0; --row) {
        const uint32_t* in = source + size_t(row) * width;
        for (int32_t x = 0; x < width; ++x) {
            // Red sits in the lowest byte of the pixel, but the file wants blue, green, red, then
            // alpha.
            const uint32_t pixel = in[x];
            *out++ = (pixel >> 16) & 255;
            *out++ = (pixel >> 8) & 255;
            *out++ = pixel & 255;
            if (alpha)
                *out++ = pixel >> 24;
        }
    }
    *dataOut = file;
    *sizeOut = total;
    return true;
}
