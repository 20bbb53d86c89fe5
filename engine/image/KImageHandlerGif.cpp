/*
 * Decodes the first image of a GIF file onto a canvas covering at least the logical screen. decode
 * walks the blocks, gathers the palette and fills the canvas with the background colour;
 * decodeFrame then unpacks the LZW stream, drawing codes one at a time from readCode. Bit buffer,
 * tables and error flag are members shared by those two, and decodeFrame resets the reading state
 * before its first code. A stream that breaks off still yields a picture, with the background
 * where pixels are missing.
 */
#include "engine/image/KImageHandlerGif.h"

#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

int32_t readWord(const unsigned char* p) {
    return p[0] | (int32_t(p[1]) << 8);
}

// Alpha is set to 255 in each entry, in keeping with the image being reported as having no alpha.
uint32_t rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return red | (green << 8) | (blue << 16) | 0xFF000000u;
}

} // namespace

bool KImageHandlerGif::encode(KImage*, unsigned char**, size_t*, int32_t) {
    KMiscTools::logMessage("GIF: encoding isn't supported");
    return false;
}

// Codes are packed lowest bit first and may straddle bytes and data blocks. With 9-bit codes, the
// bytes 0x00 0x03 give code 256 and leave 7 bits for the next one. At most 11 bits wait when a
// byte is added, so the buffer never overflows. A failure also returns 0, a valid code, so callers
// must test error before using the result.
int32_t KImageHandlerGif::readCode() {
    while (bitCount < codeSize) {
        if (blockLeft == 0) {
            // A zero length is the stream's terminator: whatever follows belongs to other blocks.
            if (next >= end || *next == 0) {
                error = true;
                return 0;
            }
            blockLeft = *next++;
        }
        if (next >= end) {
            error = true;
            return 0;
        }
        bitBuffer |= uint32_t(*next++) << bitCount;
        bitCount += 8;
        --blockLeft;
    }
    const int32_t code = int32_t(bitBuffer & ((1u << codeSize) - 1));
    bitBuffer >>= codeSize;
    bitCount -= codeSize;
    return code;
}

// The caller must ensure that the frame lies inside the canvas and that minimumCodeSize is at most
// 11.
void KImageHandlerGif::decodeFrame(const unsigned char* data, size_t size, size_t position,
                                   int minimumCodeSize, uint32_t* canvas, int32_t canvasWidth, int32_t left,
                                   int32_t top, int32_t frameWidth, int32_t frameHeight, bool interlaced) {
    std::vector<int32_t> rowOrder;
    rowOrder.reserve(size_t(frameHeight));
    if (interlaced) {
        // Interlaced rows come in four passes: for 10 rows the order is 0, 8, then 4, then 2, 6,
        // then 1, 3, 5, 7, 9.
        static const int32_t kStarts[4] = {0, 4, 2, 1}, kSteps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int32_t row = kStarts[pass]; row < frameHeight; row += kSteps[pass])
                rowOrder.push_back(row);
        }
    } else {
        for (int32_t row = 0; row < frameHeight; ++row)
            rowOrder.push_back(row);
    }

    const size_t total = size_t(frameWidth) * size_t(frameHeight);
    size_t written = 0;
    // The row being written and the place in it, followed as the pixels come rather than divided
    // out of their count for each one.
    size_t row = 0;
    int32_t column = 0;
    auto rowPixels = [&](size_t index) {
        return canvas + size_t(top + rowOrder[index]) * size_t(canvasWidth) + size_t(left);
    };
    // An empty frame has no first row to point at; put then returns before using the null pointer.
    uint32_t* target = total ? rowPixels(0) : nullptr;
    auto put = [&](unsigned char index) {
        if (written >= total)
            return;
        target[column] = palette[index];
        ++written;
        if (++column == frameWidth) {
            column = 0;
            if (++row < rowOrder.size())
                target = rowPixels(row);
        }
    };

    // With a minimum size of 8, codes 0 to 255 are pixels, 256 clears, 257 ends and 258 is the
    // first free entry. Codes start at 9 bits, the largest being 511.
    const int32_t initialCodeSize = minimumCodeSize + 1;
    const int32_t clearCode = 1 << minimumCodeSize;
    const int32_t endCode = clearCode + 1;
    next = data + position;
    end = data + size;
    error = false;
    bitBuffer = 0;
    bitCount = 0;
    blockLeft = 0;

    codeSize = initialCodeSize;
    int32_t largestCode = (1 << codeSize) - 1;
    int32_t nextFree = clearCode + 2;
    readCode(); // normally the clear code
    int32_t previous = readCode();
    unsigned char first = previous & 255;
    if (error)
        return;
    put(first);

    while (written < total && !error) {
        int32_t code = readCode();
        if (error)
            break;
        // The old entries need not be wiped: nextFree falls back and they are overwritten as it
        // climbs again. The code after a clear stands for a single pixel and adds no entry, as it
        // has no predecessor.
        if (code == clearCode) {
            codeSize = initialCodeSize;
            largestCode = (1 << codeSize) - 1;
            nextFree = clearCode + 2;
            previous = readCode();
            if (error)
                break;
            first = previous & 255;
            put(first);
            continue;
        }
        if (code == endCode)
            break;

        int depth = 0;
        int32_t unwind = code;
        // The code may name the very entry this step is about to add. Its string is the previous
        // one followed by that string's own first pixel, which is pushed first so that it comes
        // out last. After pixel 7, code 258 thus yields 7, 7.
        if (code == nextFree) {
            stack[depth++] = first;
            unwind = previous;
        } else if (code > nextFree) {
            KMiscTools::logMessage("GIF: invalid LZW code");
            error = true;
            break;
        }
        // The chain runs from the last pixel to the first, so the stack turns it round. The depth
        // limit ends a chain that loops in damaged data and leaves room for the final push below.
        while (unwind >= clearCode && depth < kTableSize) {
            stack[depth++] = suffix[unwind];
            unwind = int32_t(prefix[unwind]);
        }
        if (depth >= kTableSize) {
            KMiscTools::logMessage("GIF: stack overflow");
            error = true;
            break;
        }
        stack[depth++] = unwind & 255;
        first = stack[depth - 1];
        while (depth > 0)
            put(stack[--depth]);

        // Once all 4096 entries are taken, no more are added and codes stay at 12 bits until a
        // clear. Before that, storing entry 511 moves nextFree to 512, past the largest 9-bit
        // code, so the next code is read with 10 bits.
        if (nextFree < kTableSize) {
            prefix[nextFree] = uint32_t(previous);
            suffix[nextFree] = first;
            ++nextFree;
            if (nextFree > largestCode && codeSize < 12) {
                ++codeSize;
                largestCode = (1 << codeSize) - 1;
            }
        }
        previous = code;
    }
}

bool KImageHandlerGif::decode(const unsigned char* data, size_t size, KImage* image) {
    if (!data || size < 13 || memcmp(data, "GIF", 3) != 0)
        return false;
    // A grey ramp stands in for files that carry no colour table, and for entries beyond a short
    // one.
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = rgb(i, i, i);

    const int32_t screenWidth = readWord(data + 6);
    const int32_t screenHeight = readWord(data + 8);
    const unsigned screenFlags = data[10];
    const unsigned background = data[11];
    size_t position = 13;
    if (screenFlags & 0x80) {
        // The low three bits give 2 to 256 entries, so the table always fits the palette.
        const size_t entries = size_t(2) << (screenFlags & 7);
        if (size - position < entries * 3)
            return false;
        for (size_t i = 0; i < entries; ++i, position += 3)
            palette[i] = rgb(data[position], data[position + 1], data[position + 2]);
    }

    while (position < size) {
        const unsigned char block = data[position];
        if (block == 0x21) {
            if (size - position < 3)
                return false;
            // The step covers introducer, label, length byte, data and end byte: a length of 4
            // skips 8 bytes. If it passes the end of the file, the outer loop stops and decode
            // fails.
            if (data[position + 1] == 0xF9) {
                // Graphic control: transparency and timing are not used.
                position += 4 + size_t(data[position + 2]);
                continue;
            }
            position += 2;
            for (;;) {
                if (position >= size)
                    return false;
                const size_t length = data[position++];
                if (length == 0)
                    break;
                position += length;
            }
            continue;
        }
        if (block != 0x2C) // the trailer, or no GIF block at all
            return false;

        if (size - position < 10)
            return false;
        const int32_t left = readWord(data + position + 1);
        const int32_t top = readWord(data + position + 3);
        const int32_t frameWidth = readWord(data + position + 5);
        const int32_t frameHeight = readWord(data + position + 7);
        const unsigned frameFlags = data[position + 9];
        position += 10;
        if (frameFlags & 0x80) {
            const size_t entries = size_t(2) << (frameFlags & 7);
            if (size - position < entries * 3)
                return false;
            // The frame's own table overwrites the shared one from entry 0; entries past its end
            // keep their earlier colours.
            for (size_t i = 0; i < entries; ++i, position += 3)
                palette[i] = rgb(data[position], data[position + 1], data[position + 2]);
        }
        if (position >= size)
            return false;
        const int minimumCodeSize = data[position++];
        // Codes are at most 12 bits: a larger start would overrun the 4096-entry tables.
        if (minimumCodeSize > 11)
            return false;

        // A frame reaching past the screen enlarges the canvas: left 90 and width 20 on a screen
        // of 100 give 110. This keeps decodeFrame's writes inside the array.
        const int32_t canvasWidth = left + frameWidth > screenWidth ? left + frameWidth : screenWidth;
        const int32_t canvasHeight = top + frameHeight > screenHeight ? top + frameHeight : screenHeight;
        if (!isSizeAllowed(canvasWidth, canvasHeight)) {
            KMiscTools::logMessage("GIF: image of %d x %d is too large", canvasWidth, canvasHeight);
            return false;
        }
        const size_t canvasSize = size_t(canvasWidth) * size_t(canvasHeight);
        std::unique_ptr<uint32_t[]> canvas(new uint32_t[canvasSize]);
        // Looked up after the frame's own table is in place, so that table decides the background
        // colour too.
        const uint32_t fill = palette[background];
        for (size_t i = 0; i < canvasSize; ++i)
            canvas[i] = fill;
        decodeFrame(data, size, position, minimumCodeSize, canvas.get(), canvasWidth, left, top, frameWidth,
                    frameHeight, (frameFlags & 0x40) != 0);
        image->setPixels(canvasWidth, canvasHeight, false, canvas.release());
        return true;
    }
    // Reached when the blocks run out before an image appears.
    return false;
}
