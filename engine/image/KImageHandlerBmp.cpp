/*
 * Reads BMP files into 32-bit pixels and writes such pixels back as uncompressed BMP. Decoding
 * settles size and row direction from the header, builds a full palette, then either runs the
 * run-length stream or picks one layout and converts row by row. The image is touched only by the
 * last call, setPixels, so each earlier failure leaves it as it was. Encoding produces 32-bit
 * files for pictures with alpha and 24-bit files for the rest, both stored bottom row first.
 */
#include "engine/image/KImageHandlerBmp.h"

#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"

#include <climits>
#include <cstring>
#include <memory>

namespace {

// Built byte by byte, low byte first, so neither the alignment of the address nor the byte order
// of the machine matters. The caller must have checked that the bytes exist.
uint32_t read16(const unsigned char* p) {
    return p[0] | (uint32_t(p[1]) << 8);
}
uint32_t read32(const unsigned char* p) {
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void write16(unsigned char* p, uint32_t v) {
    p[0] = v & 255;
    p[1] = (v >> 8) & 255;
}
void write32(unsigned char* p, uint32_t v) {
    write16(p, v & 0xFFFF);
    write16(p + 2, v >> 16);
}

uint32_t rgba(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return red | (green << 8) | (blue << 16) | (alpha << 24);
}

// The high bits repeat into the low ones, so full intensity stays 255.
uint32_t widen5(uint32_t v) {
    // 31 becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
    return (v << 3) | (v >> 2);
}
uint32_t widen6(uint32_t v) {
    // 63 becomes 252 | 3 = 255, and 32 becomes 128 | 2 = 130.
    return (v << 2) | (v >> 4);
}

// The top bit of the word is ignored and the pixel is always opaque: 0x7C00 has red 31 and so
// becomes 0xFF0000FF.
uint32_t from555(uint32_t v) {
    return rgba(widen5((v >> 10) & 31), widen5((v >> 5) & 31), widen5(v & 31), 255);
}
uint32_t from565(uint32_t v) {
    return rgba(widen5((v >> 11) & 31), widen6((v >> 5) & 63), widen5(v & 31), 255);
}

// The 24 and 32-bit names give the order of bytes in the file; the 555 and 565 names give the
// fields from the high bits down.
enum class Layout { Palette1, Palette4, Palette8, Rgb555, Rgb565, Bgr24, Bgra32, Xbgr32 };

} // namespace

bool KImageHandlerBmp::decode(const unsigned char* data, size_t size, KImage* image) {
    if (!data || size < 18 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t dataOffset = read32(data + 10);
    const uint32_t headerSize = read32(data + 14);
    int32_t width, height;
    uint32_t bitCount, compression = 0;
    size_t paletteAt, paletteEntryBytes;
    // The 12-byte header has 16-bit sizes and three-byte palette entries; headers from 40 bytes on
    // have 32-bit sizes and four-byte entries.
    if (headerSize == 12) {
        if (size < 26)
            return false;
        width = int16_t(read16(data + 18));
        height = int16_t(read16(data + 20));
        bitCount = read16(data + 24);
        paletteAt = 26;
        paletteEntryBytes = 3;
    } else if (headerSize >= 40) {
        if (size < 54)
            return false;
        width = int32_t(read32(data + 18));
        height = int32_t(read32(data + 22));
        bitCount = read16(data + 28);
        compression = read32(data + 30);
        paletteAt = 14 + size_t(headerSize);
        paletteEntryBytes = 4;
    } else {
        return false;
    }
    // A negative height marks rows stored top to bottom. INT_MIN is refused because its negation
    // does not fit in an int32_t.
    if (width < 0 || height == INT_MIN)
        return false;
    const bool topDown = height < 0;
    const int32_t rows = topDown ? -height : height;
    if (!isSizeAllowed(width, rows)) {
        KMiscTools::logMessage("BMP: image of %d x %d is too large", width, rows);
        return false;
    }
    if (compression > 3) {
        KMiscTools::logMessage("BMP: unsupported compression method %d", int(compression));
        return false;
    }
    // From here on size - dataOffset cannot wrap below zero, which the row check further down
    // relies on.
    if (dataOffset > size)
        return false;

    // Per call: the loading thread decodes at the same time as the main thread. Entries the
    // file is too short for stay black.
    uint32_t palette[256];
    const size_t paletteEntries = (bitCount == 1) ? 2 : (bitCount == 4) ? 16 : 256;
    // All 256 entries are filled, so whatever index the pixel data holds finds a defined colour.
    // The division asks whether entry i is whole: with 10 bytes left and four-byte entries, only
    // entries 0 and 1 are read. Testing paletteAt first keeps the subtraction from wrapping.
    for (size_t i = 0; i < 256; ++i) {
        const size_t at = paletteAt + i * paletteEntryBytes;
        palette[i] = (i < paletteEntries && paletteAt < size && (size - paletteAt) / paletteEntryBytes > i)
                         ? rgba(data[at + 2], data[at + 1], data[at], 255)
                         : rgba(0, 0, 0, 255);
    }

    // The size check above caps this at 2^26 pixels. The array starts uninitialised, so both
    // branches below have to write each pixel.
    const size_t pixelCount = size_t(width) * size_t(rows);
    std::unique_ptr<uint32_t[]> pixels(new uint32_t[pixelCount]);
    // Maps a row as stored to its place in the picture: with 3 rows stored bottom-up, stored row 0
    // lands in row 2.
    auto imageRow = [&](int64_t storedRow) {
        return pixels.get() + size_t(topDown ? storedRow : rows - 1 - storedRow) * width;
    };
    bool hasAlpha = false;

    if (compression == 1 || compression == 2) {
        const bool rle8 = compression == 1;
        if (rle8 && bitCount != 8) {
            KMiscTools::logMessage("BMP: unsupported bit depth of %d for RLE8 method", int(bitCount));
            return false;
        }
        if (!rle8 && bitCount != 4) {
            KMiscTools::logMessage("BMP: unsupported bit depth of %d for RLE4 method", int(bitCount));
            return false;
        }
        // Pixels the stream skips (deltas, early end) keep the first palette colour.
        for (size_t i = 0; i < pixelCount; ++i)
            pixels[i] = palette[0];
        // A delta can move either one past the picture; put drops such pixels, and the loop ends
        // once y reaches rows.
        int64_t x = 0, y = 0;
        // Only an end-of-line ends a row: writers pad odd runs with a pixel past the width,
        // which is dropped rather than carried into the next row.
        auto put = [&](unsigned index) {
            if (x < width && y < rows)
                imageRow(y)[x] = palette[index];
            ++x;
        };
        // A stream that stops without its end marker is decoded as far as it goes.
        size_t position = dataOffset;
        while (y < rows && position < size) {
            const unsigned count = data[position++];
            if (position >= size)
                break;
            const unsigned value = data[position++];
            if (count > 0) {
                // RLE4 alternates the two halves of the byte, high half first: count 5 with value
                // 0x12 gives 1, 2, 1, 2, 1.
                for (unsigned i = 0; i < count; ++i)
                    put(rle8 ? value : (i & 1) ? (value & 15) : (value >> 4));
                continue;
            }
            // A zero count is an escape: value 0 ends the row, 1 ends the picture, 2 moves the
            // position, and from 3 on it is the number of literal pixels that follow.
            if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (size - position < 2)
                    break;
                x += data[position];
                y += data[position + 1];
                position += 2;
            } else {
                // Literals are padded to an even number of bytes: 5 pixels of RLE4 fill 3 bytes
                // and the stream moves on by 4. When the file ends inside them, the pixels present
                // are still drawn, and the position then lies at or past the end, which stops the
                // loop.
                const size_t bytes = rle8 ? value : (value + 1) / 2;
                const size_t available = size - position < bytes ? size - position : bytes;
                for (unsigned i = 0; i < value; ++i) {
                    const size_t at = rle8 ? i : i / 2;
                    if (at >= available)
                        break;
                    const unsigned byte = data[position + at];
                    put(rle8 ? byte : (i & 1) ? (byte & 15) : (byte >> 4));
                }
                position += bytes + (bytes & 1);
            }
        }
    } else {
        Layout layout;
        if (compression == 0) {
            switch (bitCount) {
            case 1:
                layout = Layout::Palette1;
                break;
            case 4:
                layout = Layout::Palette4;
                break;
            case 8:
                layout = Layout::Palette8;
                break;
            case 16:
                layout = Layout::Rgb555;
                break;
            case 24:
                layout = Layout::Bgr24;
                break;
            case 32:
                layout = Layout::Bgra32;
                break;
            default:
                KMiscTools::logMessage("BMP: unsupported bit depth of %d for uncompressed data",
                                       int(bitCount));
                return false;
            }
        } else {
            if (bitCount != 16 && bitCount != 32) {
                KMiscTools::logMessage("BMP: unsupported bit depth of %d for bitfields method",
                                       int(bitCount));
                return false;
            }
            // The three masks take bytes 54 to 65, straight after the first 40 bytes of the
            // header.
            if (size < 66)
                return false;
            const uint32_t red = read32(data + 54), green = read32(data + 58), blue = read32(data + 62);
            if (bitCount == 32 && red == 0xFF000000u && green == 0x00FF0000u && blue == 0x0000FF00u)
                layout = Layout::Xbgr32;
            else if (bitCount == 32 && red == 0x00FF0000u && green == 0x0000FF00u && blue == 0x000000FFu)
                layout = Layout::Bgra32;
            else if (bitCount == 16 && red == 0x7C00 && green == 0x03E0 && blue == 0x001F)
                layout = Layout::Rgb555;
            else if (bitCount == 16 && red == 0xF800 && green == 0x07E0 && blue == 0x001F)
                layout = Layout::Rgb565;
            else
                return false; // other masks are not supported
        }
        // Plain 32-bit files count here as well as those with masks: their fourth byte is taken as
        // alpha.
        hasAlpha = layout == Layout::Bgra32;

        // Rows are padded to four bytes. A 24-bit row of 5 pixels has 15 bytes of data and takes
        // up 16; the last row may lack its padding, hence the second figure.
        const size_t rowBytes = ((size_t(width) * bitCount + 31) / 32) * 4;
        const size_t lastRowBytes = (size_t(width) * bitCount + 7) / 8;
        // Dividing what remains after the last row avoids a product that could overflow. The width
        // test comes first because an empty row would make rowBytes zero.
        if (rows > 0 && width > 0 &&
            (size - dataOffset < lastRowBytes ||
             (size - dataOffset - lastRowBytes) / rowBytes < size_t(rows - 1)))
            return false;
        for (int32_t r = 0; r < rows && width > 0; ++r) {
            const unsigned char* in = data + dataOffset + size_t(r) * rowBytes;
            uint32_t* out = imageRow(r);
            for (int32_t x = 0; x < width; ++x) {
                switch (layout) {
                case Layout::Palette1:
                    // The leftmost pixel is in the highest bit: x = 9 reads byte 1 shifted right
                    // by 6.
                    out[x] = palette[(in[x >> 3] >> (7 - (x & 7))) & 1];
                    break;
                case Layout::Palette4:
                    out[x] = palette[(x & 1) ? (in[x >> 1] & 15) : (in[x >> 1] >> 4)];
                    break;
                case Layout::Palette8:
                    out[x] = palette[in[x]];
                    break;
                case Layout::Rgb555:
                    out[x] = from555(read16(in + x * 2));
                    break;
                case Layout::Rgb565:
                    out[x] = from565(read16(in + x * 2));
                    break;
                case Layout::Bgr24:
                    out[x] = rgba(in[x * 3 + 2], in[x * 3 + 1], in[x * 3], 255);
                    break;
                case Layout::Bgra32:
                    out[x] = rgba(in[x * 4 + 2], in[x * 4 + 1], in[x * 4], in[x * 4 + 3]);
                    break;
                case Layout::Xbgr32:
                    out[x] = rgba(in[x * 4 + 3], in[x * 4 + 2], in[x * 4 + 1], 255);
                    break;
                }
            }
        }
    }
    // Ownership of the array passes to the image here; until now the unique_ptr freed it on every
    // early return.
    image->setPixels(width, rows, hasAlpha, pixels.release());
    return true;
}

bool KImageHandlerBmp::encode(KImage* image, unsigned char** dataOut, size_t* sizeOut, int32_t) {
    const int32_t width = image->getWidth();
    const int32_t height = image->getHeight();
    const uint32_t* source = image->getPixels();
    const bool alpha = image->hasAlphaChannel();
    // Adding 3 and clearing the low two bits rounds up to a multiple of four: width 5 gives 15,
    // then 16. Four-byte pixels need no padding.
    const size_t rowBytes = alpha ? size_t(width) * 4 : (size_t(width) * 3 + 3) & ~size_t(3);
    // Computed in 64 bits so that the limit below can be tested before the value goes into the
    // file's 32-bit size field. An image with no area passes without pixels and gives a bare
    // 54-byte header.
    const uint64_t total = 54 + uint64_t(rowBytes) * uint64_t(height < 0 ? 0 : height);
    if (width < 0 || height < 0 || total > UINT32_MAX || (!source && width && height)) {
        KMiscTools::logMessage("BMP: image of %d x %d cannot be encoded", width, height);
        return false;
    }
    unsigned char* file = new unsigned char[total];
    // Fields not set below have to read as zero, among them the compression method, and so do the
    // padding bytes at the end of 24-bit rows.
    memset(file, 0, total);
    file[0] = 'B';
    file[1] = 'M';
    write32(file + 2, uint32_t(total));
    write32(file + 10, 54);
    write32(file + 14, 40);
    write32(file + 18, uint32_t(width));
    write32(file + 22, uint32_t(height));
    write16(file + 26, 1);
    write16(file + 28, alpha ? 32 : 24);
    write32(file + 38, 2835);
    write32(file + 42, 2835);
    unsigned char* row = file + 54;
    // A positive height in the header promises bottom-up rows, so the walk starts at the last one.
    // Stepping by rowBytes skips the padding.
    for (int32_t y = height - 1; y >= 0; --y, row += rowBytes) {
        const uint32_t* in = source + size_t(y) * width;
        unsigned char* out = row;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t pixel = in[x];
            *out++ = (pixel >> 16) & 255;
            *out++ = (pixel >> 8) & 255;
            *out++ = pixel & 255;
            // Written as the fourth byte, where decode looks for it in 32-bit files, so alpha
            // survives a round trip.
            if (alpha)
                *out++ = pixel >> 24;
        }
    }
    *dataOut = file;
    *sizeOut = size_t(total);
    return true;
}
