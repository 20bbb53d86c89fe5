/*
 * Checks TGA decoding and encoding on files put together byte by byte, without a second library to
 * compare with. A TgaHeader plus a body goes through tga to become a file, and decode must return
 * the listed pixels or fail with the listed log message. Good files are also handed to
 * expectCleanOnDamage, so a new entry in tgaCases gets the damage check as well. Encoded files are
 * checked at fixed header offsets first and then decoded again.
 */
#include "engine/image/KImage.h"
#include "tests/engine/image/ImageTestUtil.h"

#include <gtest/gtest.h>

using namespace imagetest;

namespace {

// Defaults give an uncompressed 2 x 2 picture at 24 bits with rows stored bottom-up, which fits
// the 12 bytes of kBgr.
struct TgaHeader {
    int idLength = 0;
    int mapType = 0;
    int imageType = 2;
    int mapLength = 0;
    int mapEntryBits = 0;
    int width = 2;
    int height = 2;
    int depth = 24;
    int descriptor = 0;
};

// Writes the 18-byte header and appends the body unchecked, so broken sizes can be built on
// purpose. The caller lays out the body as id field, colour map, then pixels.
Bytes tga(const TgaHeader& h, const Bytes& body) {
    Bytes out = {uint8_t(h.idLength), uint8_t(h.mapType), uint8_t(h.imageType), 0, 0};
    put16(out, h.mapLength);
    out.push_back(h.mapEntryBits);
    put16(out, 0);
    put16(out, 0);
    put16(out, h.width);
    put16(out, h.height);
    out.push_back(h.depth);
    out.push_back(h.descriptor);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Four pixels stored first row first, as bytes B, G, R.
const Bytes kBgr = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};
// The same four pixels in file order. Stored bottom-up, the first two form the lower row, so the
// decoded picture begins with kP3.
const uint32_t kP1 = rgba(1, 2, 3), kP2 = rgba(4, 5, 6), kP3 = rgba(7, 8, 9), kP4 = rgba(10, 11, 12);

struct TgaCase {
    const char* name;
    Bytes file;
    int32_t width, height;
    bool hasAlpha;
    std::vector<uint32_t> expected;
};

std::vector<TgaCase> tgaCases() {
    std::vector<TgaCase> cases;
    TgaHeader h;
    cases.push_back({"bottom-up rows", tga(h, kBgr), 2, 2, false, {kP3, kP4, kP1, kP2}});
    // Bit 0x20 of the descriptor means the top row comes first, and 0x10 means each row runs from
    // right to left. The header is reused, so later cases inherit the last value unless they set
    // it again.
    h.descriptor = 0x20;
    cases.push_back({"top-down rows", tga(h, kBgr), 2, 2, false, {kP1, kP2, kP3, kP4}});
    h.descriptor = 0x30;
    cases.push_back({"top-down, right to left", tga(h, kBgr), 2, 2, false, {kP2, kP1, kP4, kP3}});

    TgaHeader id = h;
    id.idLength = 3;
    id.descriptor = 0x20;
    Bytes withId = {'a', 'b', 'c'};
    withId.insert(withId.end(), kBgr.begin(), kBgr.end());
    cases.push_back({"id field skipped", tga(id, withId), 2, 2, false, {kP1, kP2, kP3, kP4}});

    // The descriptor stays 0 and so declares no alpha bits, yet the fourth byte is expected back
    // as alpha: the depth of 32 decides.
    TgaHeader alpha;
    alpha.width = 2;
    alpha.height = 1;
    alpha.depth = 32;
    cases.push_back({"32-bit",
                     tga(alpha, {3, 2, 1, 0, 6, 5, 4, 200}),
                     2,
                     1,
                     true,
                     {rgba(1, 2, 3, 0), rgba(4, 5, 6, 200)}});

    // Two little-endian bytes hold five bits per channel, blue lowest. FF 7F is 0x7FFF, three
    // times 31, and 31 x 8 = 248, so the low bits are not filled up to 255. In 1F 80 the top bit
    // is set but yields no alpha.
    TgaHeader word = alpha;
    word.depth = 16;
    cases.push_back(
        {"16-bit", tga(word, {0xFF, 0x7F, 0x1F, 0x80}), 2, 1, false, {rgba(248, 248, 248), rgba(0, 0, 248)}});
    word.depth = 15;
    cases.push_back(
        {"15-bit", tga(word, {0x00, 0x7C, 0xE0, 0x03}), 2, 1, false, {rgba(248, 0, 0), rgba(0, 248, 0)}});

    // The body is two map entries in B, G, R order, then the indices 1, 0, 5. Index 5 lies outside
    // the two-entry map and must give black.
    TgaHeader mapped;
    mapped.mapType = 1;
    mapped.imageType = 1;
    mapped.mapLength = 2;
    mapped.mapEntryBits = 24;
    mapped.width = 3;
    mapped.height = 1;
    mapped.depth = 8;
    cases.push_back({"colour-mapped",
                     tga(mapped, {30, 20, 10, 60, 50, 40, 1, 0, 5}),
                     3,
                     1,
                     false,
                     {rgba(40, 50, 60), rgba(10, 20, 30), rgba(0, 0, 0)}});

    // Copied from the mapped header for its 3 x 1 size and 8-bit depth, so the map fields have to
    // be cleared or the pixels would be read as a map.
    TgaHeader grey = mapped;
    grey.mapType = 0;
    grey.imageType = 3;
    grey.mapLength = 0;
    grey.mapEntryBits = 0;
    cases.push_back({"grey",
                     tga(grey, {0, 77, 255}),
                     3,
                     1,
                     false,
                     {rgba(0, 0, 0), rgba(77, 77, 77), rgba(255, 255, 255)}});

    // In a packet byte the high bit marks a run and the low seven bits hold the count minus one:
    // 0x82 repeats one pixel three times, 0x00 is followed by one raw pixel. No packet here
    // crosses a row.
    TgaHeader rle;
    rle.imageType = 10;
    rle.width = 3;
    rle.descriptor = 0x20;
    // Row 0: a run of three; row 1: one raw pixel, then a run of two.
    cases.push_back({"run-length",
                     tga(rle, {0x82, 3, 2, 1, 0x00, 6, 5, 4, 0x81, 9, 8, 7}),
                     3,
                     2,
                     false,
                     {kP1, kP1, kP1, kP2, kP3, kP3}});
    return cases;
}

} // namespace

TEST(KImageHandlerTga, DecodesEveryDepthAndLayout) {
    for (const TgaCase& c : tgaCases()) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(KImage::kTypeTga, c.file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.hasAlpha, c.hasAlpha);
        EXPECT_EQ(d.pixels, c.expected);
        EXPECT_NO_THROW(expectCleanOnDamage(KImage::kTypeTga, c.file));
    }
}

TEST(KImageHandlerTga, BrokenFilesFailWithTheirMessage) {
    TgaHeader h;
    // Each header is a copy with one thing broken. The id claims 40 bytes where the body has 12,
    // and shortMap claims 100 x 3 = 300.
    TgaHeader id = h;
    id.idLength = 40;
    TgaHeader map16 = h;
    map16.mapType = 1, map16.mapLength = 2, map16.mapEntryBits = 16;
    TgaHeader shortMap = map16;
    shortMap.mapEntryBits = 24, shortMap.mapLength = 100;
    TgaHeader depth12 = h;
    depth12.depth = 12;
    TgaHeader rle = h;
    rle.imageType = 10;
    TgaHeader huge = h;
    // Run-length type is used because the length of compressed data cannot be told from the
    // header, so the size itself has to be refused.
    huge.width = huge.height = 60000, huge.imageType = 10;
    const struct {
        const char* name;
        Bytes file;
        const char* message;
    } cases[] = {
        {"header cut", Bytes(10, 0), "TGA: file is too short"},
        {"id beyond the end", tga(id, kBgr), "TGA: file is too short"},
        {"16-bit map", tga(map16, kBgr), "TGA: unsupported color map entry size of 16 bits"},
        {"map beyond the end", tga(shortMap, kBgr), "TGA: file is too short"},
        {"depth 12", tga(depth12, kBgr), "TGA: unsupported pixel depth of 12"},
        {"pixels beyond the end", tga(h, Bytes(kBgr.begin(), kBgr.end() - 1)), "TGA: file is too short"},
        {"run crossing its row", tga(rle, {0x00, 3, 2, 1, 0x81, 6, 5, 4}),
         "TGA: decompressing past the end of the current scanline at 1,0; length was 2"},
        {"run-length data cut", tga(rle, {0x81, 3, 2, 1, 0x81}), "TGA: end of file met while decompressing"},
        {"run value cut", tga(rle, {0x81, 3, 2}), "TGA: end of file met while decompressing"},
        {"huge picture", tga(huge, {0xFF, 1, 2, 3}), "TGA: image of 60000 x 60000 is too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture per case, so a message left by an earlier case cannot satisfy this one.
        LogCapture log;
        Decoded d = decode(KImage::kTypeTga, c.file);
        EXPECT_FALSE(d.ok);
        EXPECT_EQ(d.width, 0);
        EXPECT_TRUE(log.contains(c.message)) << log.text();
    }
}

TEST(KImageHandlerTga, EncodedFilesDecodeToTheSamePixels) {
    // All bytes differ, so swapped channels, pixels or rows would show in the comparison.
    const std::vector<uint32_t> pixels = {rgba(1, 2, 3, 4),     rgba(5, 6, 7, 8),     rgba(9, 10, 11, 12),
                                          rgba(13, 14, 15, 16), rgba(17, 18, 19, 20), rgba(21, 22, 23, 24)};
    for (bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "32-bit" : "24-bit");
        bool ok = false;
        Bytes file = encode(KImage::kTypeTga, 3, 2, alpha, pixels, &ok);
        ASSERT_TRUE(ok);
        // An 18-byte header and six pixels, so 42 bytes with alpha and 36 without; nothing may
        // follow the pixels.
        ASSERT_EQ(file.size(), 18u + 6 * (alpha ? 4 : 3));
        EXPECT_EQ(file[2], 2);
        EXPECT_EQ(file[16], alpha ? 32 : 24);
        EXPECT_EQ(file[17], 0);
        // Bottom-up: the file starts with the last image row.
        EXPECT_EQ(file[18], 15);
        Decoded d = decode(KImage::kTypeTga, file);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.hasAlpha, alpha);
        std::vector<uint32_t> expected = pixels;
        if (!alpha) {
            for (uint32_t& p : expected)
                p |= 0xFF000000u;
        }
        EXPECT_EQ(d.pixels, expected);
    }
}
