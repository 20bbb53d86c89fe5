/*
 * Builds BMP files byte by byte in memory, runs them through the image decoder and compares size,
 * alpha flag and pixels with values worked out by hand. A layout struct describes one file, a
 * builder turns it into bytes, and a table pairs layouts with the pixels they must give, top row
 * first. Tests that need a broken file start from a good layout and change one aspect of it, then
 * also look at what reached the log. The encoder is checked in reverse: its raw bytes first, then
 * a round trip through the decoder.
 */
#include "engine/image/KImage.h"
#include "tests/engine/image/ImageTestUtil.h"

#include <gtest/gtest.h>

using namespace imagetest;

namespace {

// Members are in the byte order of a BMP colour entry, so the initializers read blue first: {0, 0,
// 200} is red.
struct Bgr {
    uint8_t b, g, r;
};

struct BmpLayout {
    uint32_t headerSize = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint32_t bitCount = 24;
    uint32_t compression = 0;
    std::vector<Bgr> palette;
    std::vector<uint32_t> masks; // red, green, blue
    Bytes data;
};

// Lays out the 14-byte file header, the info header, any masks, the palette and the pixel data, in
// that order. Nothing is checked here, so the same code can make invalid files. A negative height
// passes through the unsigned cast as two's complement (-2 becomes 0xFFFFFFFE), which is how a BMP
// marks rows stored top first.
Bytes bmp(const BmpLayout& s) {
    Bytes header;
    if (s.headerSize == 12) {
        put32(header, 12);
        put16(header, uint32_t(s.width));
        put16(header, uint32_t(s.height));
        put16(header, 1);
        put16(header, s.bitCount);
    } else {
        put32(header, s.headerSize);
        put32(header, uint32_t(s.width));
        put32(header, uint32_t(s.height));
        put16(header, 1);
        put16(header, s.bitCount);
        put32(header, s.compression);
        // The fields above fill 20 bytes; the rest of the header stays zero. A header size of 20
        // therefore gets no padding at all.
        while (header.size() < s.headerSize)
            header.push_back(0);
        for (size_t i = 0; i < s.masks.size(); ++i) // bit fields sit right after a 40-byte header
            header.insert(header.begin() + 40 + i * 4,
                          {uint8_t(s.masks[i]), uint8_t(s.masks[i] >> 8), uint8_t(s.masks[i] >> 16),
                           uint8_t(s.masks[i] >> 24)});
    }
    // Appended only after the masks are in place, so the palette follows them. The 12-byte header
    // takes three bytes a colour, the longer ones four.
    for (const Bgr& c : s.palette) {
        header.insert(header.end(), {c.b, c.g, c.r});
        if (s.headerSize != 12)
            header.push_back(0x55); // reserved, never read
    }
    Bytes out = {'B', 'M'};
    put32(out, uint32_t(14 + header.size() + s.data.size()));
    put32(out, 0);
    // The pixel data offset counts the masks and palette too, since both were added to the header
    // buffer: 14 + 40 + 256 * 4 = 1078 for an 8-bit file with a 40-byte header.
    put32(out, uint32_t(14 + header.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), s.data.begin(), s.data.end());
    return out;
}

const std::vector<Bgr> kPalette = {{0, 0, 200}, {0, 200, 0}, {200, 0, 0}, {50, 60, 70}};
const uint32_t kC0 = rgba(200, 0, 0), kC1 = rgba(0, 200, 0), kC2 = rgba(0, 0, 200), kC3 = rgba(70, 60, 50);

// The header's colour count is left zero, which in a BMP means a full table, so a 4-bit file has
// to carry all 16 entries. The filler colour differs from the four real ones, so a wrongly read
// index shows up in the pixels.
std::vector<Bgr> palette16() {
    std::vector<Bgr> p = kPalette;
    p.resize(16, Bgr{1, 1, 1});
    return p;
}

std::vector<Bgr> palette256() {
    std::vector<Bgr> p = kPalette;
    p.resize(256, Bgr{1, 1, 1});
    return p;
}

struct BmpCase {
    const char* name;
    BmpLayout layout;
    bool hasAlpha;
    std::vector<uint32_t> expected;
};

std::vector<BmpCase> bmpCases() {
    std::vector<BmpCase> cases;
    // Returns the layout inside the vector so that a caller can set a palette, masks or header
    // size on it. The next call may reallocate the vector, so the reference must be used before
    // then.
    auto add = [&](const char* name, int32_t width, int32_t height, uint32_t bitCount, uint32_t compression,
                   Bytes data, bool hasAlpha, std::vector<uint32_t> expected) -> BmpLayout& {
        BmpCase c{name, {}, hasAlpha, std::move(expected)};
        c.layout.width = width;
        c.layout.height = height;
        c.layout.bitCount = bitCount;
        c.layout.compression = compression;
        c.layout.data = std::move(data);
        cases.push_back(std::move(c));
        return cases.back().layout;
    };
    // Stored bottom row first; rows padded to 4 bytes.
    add("1-bit", 3, 2, 1, 0, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}, false,
        {kC0, kC1, kC0, kC1, kC0, kC1})
        .palette = {kPalette[0], kPalette[1]};
    // The high nibble is the left pixel: 0x30, 0x20 give 3, 0, 2, and the fourth nibble is
    // padding.
    add("4-bit", 3, 1, 4, 0, {0x30, 0x20, 0, 0}, false, {kC3, kC0, kC2}).palette = palette16();
    add("8-bit, bottom-up", 2, 2, 8, 0, {0, 1, 0, 0, 2, 3, 0, 0}, false, {kC2, kC3, kC0, kC1}).palette =
        palette256();
    // The same bytes as the case before; only the sign of the height differs, so the two rows come
    // out swapped.
    add("8-bit, top-down", 2, -2, 8, 0, {0, 1, 0, 0, 2, 3, 0, 0}, false, {kC0, kC1, kC2, kC3}).palette =
        palette256();
    // Five- and six-bit channels widen with their high bits repeated: full intensity is 255.
    add("16-bit", 3, 1, 16, 0, {0xFF, 0x7F, 0x1F, 0x00, 0x10, 0x42, 0, 0}, false,
        {rgba(255, 255, 255), rgba(0, 0, 255), rgba(132, 132, 132)});
    add("24-bit", 3, 1, 24, 0, {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}, false,
        {rgba(1, 2, 3), rgba(4, 5, 6), rgba(7, 8, 9)});
    add("32-bit, alpha bytes 0", 2, 1, 32, 0, {3, 2, 1, 0, 6, 5, 4, 0}, true,
        {rgba(1, 2, 3, 0), rgba(4, 5, 6, 0)});
    BmpLayout& core = add("core header", 2, 1, 8, 0, {3, 0, 0, 0}, false, {kC3, kC0});
    core.headerSize = 12;
    core.palette = palette256();
    // The bytes read as the little-endian value 0x01020309, so the masks pick 1, 2 and 3. The 9
    // lies outside them and must not turn up as alpha.
    add("bit fields 32, X B G R", 1, 1, 32, 3, {9, 3, 2, 1}, false, {rgba(1, 2, 3)}).masks = {
        0xFF000000u, 0x00FF0000u, 0x0000FF00u};
    // Here the byte outside the three masks is the top one, and it is expected back as alpha.
    add("bit fields 32, B G R A", 1, 1, 32, 3, {3, 2, 1, 77}, true, {rgba(1, 2, 3, 77)}).masks = {
        0x00FF0000u, 0x0000FF00u, 0xFFu};
    // The second pixel, 0x0020, has just the lowest green bit set; six bits widened to eight make
    // 1 into 4.
    add("bit fields 16, 5-6-5", 2, 1, 16, 3, {0xFF, 0xFF, 0x20, 0x00}, false,
        {rgba(255, 255, 255), rgba(0, 4, 0)})
        .masks = {0xF800, 0x07E0, 0x001F};
    add("bit fields 16, 5-5-5", 1, 1, 16, 3, {0x00, 0x7C, 0, 0}, false, {rgba(255, 0, 0)}).masks = {
        0x7C00, 0x03E0, 0x001F};
    // RLE8, 4 x 3 stored bottom-up: row 0: run of 3 x index 1, end of line; row 1: literal 2, 3, 1
    // (padded), then a delta of (0, 1) to row 2 and the end of the bitmap; skipped pixels keep
    // the first palette colour.
    add("RLE8", 4, 3, 8, 1, {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 2, 0, 1, 0, 1}, false,
        {kC0, kC0, kC0, kC0, kC2, kC3, kC1, kC0, kC1, kC1, kC1, kC0})
        .palette = palette256();
    // Odd widths as the usual tools write them: every row's runs are padded to an even count,
    // and the pixel past the width is dropped, not carried into the next row. 3 x 2, bottom-up:
    // row 0 a run of 4 x index 2, end of line; row 1 a literal 1, 3, 0, 3 (the last is padding).
    add("RLE8, odd width with padding pixels", 3, 2, 8, 1, {4, 2, 0, 0, 0, 4, 1, 3, 0, 3, 0, 1}, false,
        {kC1, kC3, kC0, kC2, kC2, kC2})
        .palette = palette256();
    // RLE4: a run of 4 alternating 1 and 2 (the fourth is padding), end of line, then a literal
    // 3, 1, 2 in row 1.
    add("RLE4", 3, 2, 4, 2, {4, 0x12, 0, 0, 0, 3, 0x31, 0x20, 0, 1}, false, {kC3, kC1, kC2, kC1, kC2, kC1})
        .palette = palette16();
    return cases;
}

} // namespace

TEST(KImageHandlerBmp, DecodesEveryDepthAndMethod) {
    for (const BmpCase& c : bmpCases()) {
        SCOPED_TRACE(c.name);
        Bytes file = bmp(c.layout);
        Decoded d = decode(KImage::kTypeBmp, file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, c.layout.width);
        // The top-down case has a negative height in its layout but must decode to a positive one.
        EXPECT_EQ(d.height, std::abs(c.layout.height));
        EXPECT_EQ(d.hasAlpha, c.hasAlpha);
        EXPECT_EQ(d.pixels, c.expected);
        EXPECT_NO_THROW(expectCleanOnDamage(KImage::kTypeBmp, file));
    }
}

TEST(KImageHandlerBmp, BrokenFilesFail) {
    BmpLayout good;
    // Two 24-bit pixels take 6 bytes, padded to 8, so two rows need exactly 16.
    good.data = Bytes(16, 0);
    Bytes badSignature = bmp(good);
    badSignature[1] = 'X';
    BmpLayout oddHeader = good;
    oddHeader.headerSize = 20;
    BmpLayout cut = good;
    // Leaves 5 bytes for the second row, one short of its two pixels, so real pixel data is
    // missing and not just padding.
    cut.data.resize(13);
    BmpLayout badMasks = good;
    badMasks.compression = 3, badMasks.bitCount = 32, badMasks.masks = {0xFF, 0xFF00, 0xFF0000};
    BmpLayout huge = good;
    // The product, 10,000,000,000, does not fit in 32 bits. Run-length data has no fixed size, so
    // the 16 data bytes alone do not show the file to be short.
    huge.width = 100000, huge.height = 100000, huge.compression = 1, huge.bitCount = 8;
    auto with = [&](uint32_t bitCount, uint32_t compression) {
        BmpLayout s = good;
        s.bitCount = bitCount;
        s.compression = compression;
        return bmp(s);
    };
    const struct {
        const char* name;
        Bytes file;
        const char* message; // nullptr: no message
    } cases[] = {
        {"bad signature", badSignature, nullptr},
        {"too short", Bytes{'B', 'M', 0, 0}, nullptr},
        {"header size 20", bmp(oddHeader), nullptr},
        {"pixel data cut", bmp(cut), nullptr},
        {"unknown bit fields", bmp(badMasks), nullptr},
        {"compression 4", with(24, 4), "BMP: unsupported compression method 4"},
        {"2-bit", with(2, 0), "BMP: unsupported bit depth of 2 for uncompressed data"},
        {"bit fields 24", with(24, 3), "BMP: unsupported bit depth of 24 for bitfields method"},
        {"RLE8 at 4 bits", with(4, 1), "BMP: unsupported bit depth of 4 for RLE8 method"},
        {"RLE4 at 8 bits", with(8, 2), "BMP: unsupported bit depth of 8 for RLE4 method"},
        {"huge", bmp(huge), "BMP: image of 100000 x 100000 is too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened anew for each case and before the decode, so a message from one case cannot
        // satisfy the next.
        LogCapture log;
        Decoded d = decode(KImage::kTypeBmp, c.file);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.width, 0);
        if (c.message)
            EXPECT_TRUE(log.contains(c.message)) << log.text();
        else
            EXPECT_EQ(log.text().find("BMP:"), std::string::npos) << log.text();
    }
}

TEST(KImageHandlerBmp, EncodesBottomUpRowsThatDecodeBack) {
    const std::vector<uint32_t> pixels = {rgba(1, 2, 3, 4),     rgba(5, 6, 7, 8),     rgba(9, 10, 11, 12),
                                          rgba(13, 14, 15, 16), rgba(17, 18, 19, 20), rgba(21, 22, 23, 24)};
    bool ok = false;
    Bytes rgb = encode(KImage::kTypeBmp, 3, 2, false, pixels, &ok);
    ASSERT_TRUE(ok);
    // Three 24-bit pixels make 9 bytes, padded to 12.
    ASSERT_EQ(rgb.size(), 54u + 2 * 12);
    // 14 + 40 header bytes and 24 of pixels make 78; the low two bytes of the size field are
    // enough to hold it.
    EXPECT_EQ(rgb[2] | (rgb[3] << 8), 78);
    EXPECT_EQ(rgb[10], 54);
    EXPECT_EQ(rgb[14], 40);
    EXPECT_EQ(rgb[28], 24);
    EXPECT_EQ(rgb[38] | (rgb[39] << 8), 2835);
    // The first stored row is the picture's second, pixels 13 to 21, with blue first and alpha
    // dropped.
    EXPECT_EQ(Bytes(rgb.begin() + 54, rgb.begin() + 66),
              (Bytes{15, 14, 13, 19, 18, 17, 23, 22, 21, 0, 0, 0}));

    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "32-bit" : "24-bit");
        Decoded d = decode(KImage::kTypeBmp, encode(KImage::kTypeBmp, 3, 2, alpha, pixels));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.hasAlpha, alpha);
        std::vector<uint32_t> expected = pixels;
        // 24-bit files store no alpha, so those pixels must come back opaque whatever alpha went
        // in.
        if (!alpha) {
            for (uint32_t& p : expected)
                p |= 0xFF000000u;
        }
        EXPECT_EQ(d.pixels, expected);
    }
}
