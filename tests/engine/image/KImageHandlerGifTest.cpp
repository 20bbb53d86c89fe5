/*
 * Assembles GIF files in memory with its own LZW encoder and checks what the image decoder makes
 * of them. A frame holds palette indices in display order; writing it reorders the rows if it is
 * interlaced, compresses them and appends them to a header, and the expected pixels come from
 * looking the same indices up in the colour table. The tests cover row order, code growth, frame
 * placement, the choice of frame and palette, and damaged input. A file is built strictly front to
 * back: header, optional extension blocks, frames, then the end byte.
 */
#include "engine/image/KImage.h"
#include "tests/engine/image/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <map>

using namespace imagetest;

namespace {

// A plain LZW encoder, independent of the decoder under test.
Bytes lzwStream(const std::vector<uint8_t>& indices, int minimumCodeSize) {
    Bytes packed;
    uint32_t bits = 0;
    int bitCount = 0;
    const int clear = 1 << minimumCodeSize, end = clear + 1;
    int codeSize = minimumCodeSize + 1, next = clear + 2;
    std::map<std::pair<int, int>, int> dictionary;
    // Packs codes lowest bit first. At most 7 bits wait from the previous call, so even a 13-bit
    // code fits easily in the 32-bit buffer.
    auto emit = [&](int code) {
        bits |= uint32_t(code) << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            packed.push_back(bits & 255);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    // Widens one entry later than the table size suggests, because a decoder adds each entry one
    // code after the encoder does. With a minimum size of 2, codes start at 3 bits and entries at
    // 6; the third data code makes next 9, above 8, and the fourth is the first to take 4 bits.
    auto grow = [&] {
        ++next;
        if (next > (1 << codeSize) && codeSize < 12)
            ++codeSize;
    };
    emit(clear);
    // Below the clear code, prefix is a plain index, above it a dictionary entry. An empty input
    // gives -1, and the stream is then just clear and end.
    int prefix = indices.empty() ? -1 : indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        auto found = dictionary.find({prefix, indices[i]});
        if (found != dictionary.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        if (next < 4095) {
            dictionary[{prefix, indices[i]}] = next;
            grow();
        } else {
            // The clear code must go out at the old width, before codeSize is reset, since the
            // reader is still using that width. The index that ended the match is not lost: it
            // becomes the next prefix.
            emit(clear);
            dictionary.clear();
            codeSize = minimumCodeSize + 1;
            next = clear + 2;
        }
        prefix = indices[i];
    }
    // No entry is added for the last code, but the reader still adds one on seeing it. Counting it
    // here keeps the end code at the width the reader expects.
    if (prefix >= 0) {
        emit(prefix);
        grow();
    }
    emit(end);
    if (bitCount)
        packed.push_back(bits & 255);

    Bytes out = {uint8_t(minimumCodeSize)};
    // GIF data travels in blocks of at most 255 bytes, each led by its length, and a zero length
    // ends them: 300 bytes become blocks of 255 and 45.
    for (size_t at = 0; at < packed.size(); at += 255) {
        size_t length = std::min<size_t>(255, packed.size() - at);
        out.push_back(uint8_t(length));
        out.insert(out.end(), packed.begin() + at, packed.begin() + at + length);
    }
    out.push_back(0);
    return out;
}

struct Rgb {
    uint8_t r, g, b;
};

void putTable(Bytes& out, const std::vector<Rgb>& table) {
    for (const Rgb& c : table)
        out.insert(out.end(), {c.r, c.g, c.b});
}

// The size field n stands for 2 << n colours, so 4 entries give 1 and 256 give 7. Tables must have
// a power of two entries, at least 2, or the header promises more colours than are written.
int tableBits(size_t entries) {
    int bits = 0;
    while ((size_t(2) << bits) < entries)
        ++bits;
    return bits;
}

Bytes gifHeader(int width, int height, const std::vector<Rgb>& global, int background) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    put16(out, width);
    put16(out, height);
    out.push_back(global.empty() ? 0 : uint8_t(0x80 | tableBits(global.size())));
    out.push_back(background);
    out.push_back(0);
    putTable(out, global);
    return out;
}

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<Rgb> local;
    std::vector<uint8_t> rows; // indices in display order
};

// Every index must be below 1 << minimumCodeSize, or it would collide with the clear and end
// codes. The default of 2 suits the four-colour palette.
void putFrame(Bytes& out, const Frame& f, int minimumCodeSize = 2) {
    out.push_back(0x2C);
    put16(out, f.left);
    put16(out, f.top);
    put16(out, f.width);
    put16(out, f.height);
    out.push_back((f.local.empty() ? 0 : uint8_t(0x80 | tableBits(f.local.size()))) |
                  (f.interlaced ? 0x40 : 0));
    putTable(out, f.local);
    std::vector<uint8_t> stream;
    if (f.interlaced) {
        // For 11 rows the passes store 0, 8, then 4, then 2, 6, 10, then 1, 3, 5, 7, 9.
        const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < f.height; y += steps[pass])
                stream.insert(stream.end(), f.rows.begin() + y * f.width, f.rows.begin() + (y + 1) * f.width);
    } else {
        stream = f.rows;
    }
    Bytes lzw = lzwStream(stream, minimumCodeSize);
    out.insert(out.end(), lzw.begin(), lzw.end());
}

const std::vector<Rgb> kGifPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};

uint32_t colour(const std::vector<Rgb>& table, int index) {
    return rgba(table[index].r, table[index].g, table[index].b);
}

Frame patternFrame(int width, int height) {
    Frame f;
    f.width = width;
    f.height = height;
    // Indices stay within 0 to 3, and each row differs from the one below it, so neighbouring rows
    // that are swapped show.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f.rows.push_back(uint8_t((x * 3 + y * y) % 4));
    return f;
}

Bytes oneFrameGif(const Frame& f, int screenWidth, int screenHeight, int background = 0) {
    Bytes out = gifHeader(screenWidth, screenHeight, kGifPalette, background);
    putFrame(out, f);
    out.push_back(0x3B);
    return out;
}

std::vector<uint32_t> expectedPixels(const Frame& f, const std::vector<Rgb>& table) {
    std::vector<uint32_t> out;
    for (uint8_t index : f.rows)
        out.push_back(colour(table, index));
    return out;
}

} // namespace

TEST(KImageHandlerGif, DecodesPlainAndInterlacedFramesAlike) {
    Frame plain = patternFrame(5, 11);
    Decoded d = decode(KImage::kTypeGif, oneFrameGif(plain, 5, 11));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 5);
    EXPECT_EQ(d.height, 11);
    EXPECT_FALSE(d.hasAlpha);
    EXPECT_EQ(d.pixels, expectedPixels(plain, kGifPalette));

    Frame interlaced = plain;
    interlaced.interlaced = true;
    Decoded twin = decode(KImage::kTypeGif, oneFrameGif(interlaced, 5, 11));
    ASSERT_TRUE(twin.ok);
    EXPECT_EQ(twin.pixels, d.pixels);
}

TEST(KImageHandlerGif, LongStreamsGrowTheCodesAndRestartTheDictionary) {
    Frame f;
    f.width = f.height = 96;
    std::vector<Rgb> table;
    for (int i = 0; i < 256; ++i)
        table.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
    uint32_t seed = 99;
    // Mostly runs of the row number, with every seventh index pseudo-random so that new pairs keep
    // filling the dictionary. The seed is fixed, so the stream is the same on each run.
    for (int i = 0; i < 96 * 96; ++i) {
        seed = seed * 1103515245u + 12345u;
        f.rows.push_back(i % 7 == 0 ? uint8_t(seed >> 16) : uint8_t(i / 96));
    }
    f.local = table;
    // There is no global table, so the colours can come only from the frame's own.
    Bytes file = gifHeader(96, 96, {}, 0);
    putFrame(file, f, 8);
    file.push_back(0x3B);
    Decoded d = decode(KImage::kTypeGif, file);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.pixels, expectedPixels(f, table));
}

TEST(KImageHandlerGif, PlacesTheFirstFrameOnTheBackground) {
    Frame small = patternFrame(4, 4);
    small.left = small.top = 10;
    // Background index 3 differs from the default 0, so the area around the frame shows whether
    // the header's value is used.
    Decoded d = decode(KImage::kTypeGif, oneFrameGif(small, 20, 20, 3));
    ASSERT_TRUE(d.ok);
    ASSERT_EQ(d.width, 20);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            bool inside = x >= 10 && x < 14 && y >= 10 && y < 14;
            uint32_t want =
                inside ? colour(kGifPalette, small.rows[(y - 10) * 4 + (x - 10)]) : colour(kGifPalette, 3);
            ASSERT_EQ(d.pixels[y * 20 + x], want) << x << "," << y;
        }
    }

    // A frame reaching past the screen widens the canvas.
    Frame beyond = patternFrame(3, 3);
    // Offset 1 plus size 3 makes a 4 x 4 canvas from a 2 x 2 screen; the last pixel is the frame's
    // bottom right one.
    beyond.left = beyond.top = 1;
    Decoded wide = decode(KImage::kTypeGif, oneFrameGif(beyond, 2, 2));
    ASSERT_TRUE(wide.ok);
    EXPECT_EQ(wide.width, 4);
    EXPECT_EQ(wide.height, 4);
    EXPECT_EQ(wide.pixels[3 * 4 + 3], colour(kGifPalette, beyond.rows[8]));
}

TEST(KImageHandlerGif, TakesTheFirstFrameAndIgnoresTransparency) {
    Frame first = patternFrame(3, 2);
    first.local = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    // Both frames hold the same indices, so only the first one's local colours tell which frame
    // and which table were used.
    Frame second = patternFrame(3, 2);
    Bytes file = gifHeader(3, 2, kGifPalette, 0);
    // Graphic control with transparent index 1, an application block, a comment.
    file.insert(file.end(), {0x21, 0xF9, 4, 0x01, 10, 0, 1, 0});
    file.insert(file.end(),
                {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
    file.insert(file.end(), {0x21, 0xFE, 2, 'h', 'i', 0});
    putFrame(file, first);
    putFrame(file, second);
    file.push_back(0x3B);
    Decoded d = decode(KImage::kTypeGif, file);
    ASSERT_TRUE(d.ok);
    EXPECT_FALSE(d.hasAlpha);
    EXPECT_EQ(d.pixels, expectedPixels(first, first.local));

    // Without a colour table the palette is a grey ramp.
    Bytes grey = gifHeader(3, 2, {}, 0);
    // The end byte is left out here, and the decode must still succeed. Pixel 1 has index 3, hence
    // grey level 3.
    putFrame(grey, patternFrame(3, 2));
    Decoded ramp = decode(KImage::kTypeGif, grey);
    ASSERT_TRUE(ramp.ok);
    EXPECT_EQ(ramp.pixels[1], rgba(3, 3, 3));
}

TEST(KImageHandlerGif, BrokenFilesFail) {
    Bytes good = oneFrameGif(patternFrame(4, 4), 4, 4);
    Bytes badSignature = good;
    badSignature[0] = 'J';
    Bytes noImage = gifHeader(4, 4, kGifPalette, 0);
    noImage.push_back(0x3B);
    Bytes bigCodes = gifHeader(4, 4, kGifPalette, 0);
    // Codes start one bit wider than the minimum size, and GIF codes stop at 12 bits, so 11 is the
    // largest that can work.
    putFrame(bigCodes, patternFrame(4, 4), 12);
    Bytes unknownBlock = gifHeader(4, 4, kGifPalette, 0);
    unknownBlock.push_back(0x99);
    // The header is 13 bytes, so 16 keep one colour of the four; the 12-byte case below stops
    // inside the header itself.
    Bytes cutTable(good.begin(), good.begin() + 16);
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"bad signature", badSignature}, {"too short", Bytes(good.begin(), good.begin() + 12)},
        {"no image", noImage},           {"code size above 11", bigCodes},
        {"unknown block", unknownBlock}, {"colour table cut", cutTable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(KImage::kTypeGif, c.file);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.width, 0);
    }
    EXPECT_NO_THROW(expectCleanOnDamage(KImage::kTypeGif, good));
}

TEST(KImageHandlerGif, BadCodesKeepWhatWasDecoded) {
    // Clear (4), literal 2, then code 7 while the next free code is 6: three 3-bit codes.
    Bytes file = gifHeader(3, 1, kGifPalette, 3);
    // The nine code bits spill over a byte: 4, 2 and the low two bits of 7 fill the first, and its
    // top bit goes into the second.
    file.insert(file.end(),
                {0x2C, 0, 0, 0, 0, 3, 0, 1, 0, 0, 2, 2, (4 | (2 << 3) | (7 << 6)) & 255, 7 >> 2, 0, 0x3B});
    LogCapture log;
    Decoded d = decode(KImage::kTypeGif, file);
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(log.contains("GIF: invalid LZW code"));
    // The one decoded pixel stays, and the two never reached show background index 3.
    EXPECT_EQ(d.pixels,
              (std::vector<uint32_t>{colour(kGifPalette, 2), colour(kGifPalette, 3), colour(kGifPalette, 3)}));
}
