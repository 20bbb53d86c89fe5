/*
 * Checks PNG decoding and encoding against libpng and hand-edited files, with exact pixel
 * comparison because the format is lossless. A PngLayout describes a picture in packed samples,
 * writePng turns it into file bytes, and decode must return the expected RGBA pixels; encoded
 * files are read by libpng first and by decode second. CgBI files are made by rebuilding the
 * chunks of an ordinary PNG, so their rows must already hold the swapped, premultiplied samples.
 * The damage cases reuse the first and last entries of the case table, which ties them to its
 * order.
 */
#include "engine/image/KImage.h"
#include "tests/engine/image/ImageTestUtil.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>

using namespace imagetest;

namespace {

// Defaults describe a plain 8-bit RGB picture, so a test sets just what differs. paletteAlpha may
// be shorter than palette, as entries without a value are opaque. With greyKey set, pixels of
// exactly greyKeyValue become transparent.
struct PngLayout {
    int width = 0;
    int height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    bool greyKey = false;
    png_uint_16 greyKeyValue = 0;
    std::vector<Bytes> rows; // packed samples as libpng takes them
};

// Called by libpng for each piece of output. The io pointer is the Bytes object that writePng
// handed to png_set_write_fn, so that object must outlive the writing.
void appendTo(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

Bytes writePng(const PngLayout& layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping here. The caller then gets empty bytes and the test is
    // marked failed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "fixture could not be written";
        return {};
    }
    png_set_write_fn(png, &out, appendTo, nullptr);
    // The header has to be set first, since libpng checks the palette and transparency that follow
    // against its colour type and bit depth.
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), int(layout.palette.size()));
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), int(layout.paletteAlpha.size()), nullptr);
    if (layout.greyKey) {
        png_color_16 key{};
        key.gray = layout.greyKeyValue;
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const Bytes& row : layout.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    // Takes full-width rows even for interlaced output: libpng picks the pixels of each Adam7 pass
    // itself. layout.rows therefore needs one entry per picture row in both modes.
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

struct DirectRead {
    bool ok = false;
    bool hasAlpha = false;
    std::vector<uint32_t> pixels;
};

// Reads a file with libpng alone, to check what our encoder writes.
DirectRead readWithLibpng(const Bytes& file) {
    DirectRead result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
        return result;
    // Must be read before format is overwritten on the next line. Until then it describes the
    // file; afterwards it is the requested output, which has alpha in any case.
    result.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    result.pixels.resize(size_t(image.width) * image.height);
    // A row stride of 0 means tightly packed rows. The bytes arrive as R, G, B, A, which on a
    // little-endian machine is a pixel with red in the lowest byte.
    result.ok = png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr) != 0;
    return result;
}

// PNG stores its numbers high byte first: 00 00 01 02 reads as 258.
uint32_t readBig(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// The length field counts the body alone, while the check value covers type and body. type must
// have at least four characters.
void appendChunk(Bytes& out, const char* type, const Bytes& body) {
    uint32_t length = uint32_t(body.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((length >> shift) & 255);
    // The check value starts at this chunk's type, so its position is kept; out usually holds
    // earlier chunks already.
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    uint32_t crc = uint32_t(crc32(0, out.data() + typeAt, uInt(body.size() + 4)));
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back((crc >> shift) & 255);
}

// Turns an ordinary PNG into the CgBI variant: a CgBI chunk first, the image data as raw
// deflate without zlib header and checksum.
Bytes toCgbi(const Bytes& png, uint32_t cgbiLength = 4) {
    Bytes out(png.begin(), png.begin() + 8);
    appendChunk(out, "CgBI", Bytes(cgbiLength, 0x20));
    Bytes zlibStream;
    size_t position = 8;
    bool idatWritten = false;
    // A chunk takes 12 bytes besides its body: length, type and check value at four each. A tail
    // shorter than that ends the loop.
    while (position + 12 <= png.size()) {
        uint32_t length = readBig(&png[position]);
        std::string type(reinterpret_cast<const char*>(&png[position + 4]), 4);
        if (type == "IDAT") {
            // One zlib stream may be spread over several IDAT chunks, so the pieces are joined
            // first; header and checksum occur once per stream, not once per chunk.
            zlibStream.insert(zlibStream.end(), png.begin() + position + 8,
                              png.begin() + position + 8 + length);
        } else {
            if (type == "IEND" && !idatWritten) {
                // Drops the 2-byte zlib header and the 4-byte checksum. Writing just before IEND
                // puts the data after the header, palette and transparency chunks, as PNG
                // requires, and appendChunk computes a fresh check value for the shortened body.
                appendChunk(out, "IDAT", Bytes(zlibStream.begin() + 2, zlibStream.end() - 4));
                idatWritten = true;
            }
            out.insert(out.end(), png.begin() + position, png.begin() + position + 12 + length);
        }
        position += 12 + length;
    }
    return out;
}

// Packs samples the way PNG stores them, first sample in the highest bits. At 4 bits, 0, 1, 2
// become 0x01, 0x20; at 1 bit, 1, 0, 1 become 0xA0. Each sample must fit its depth, since larger
// values would spill into their neighbours.
Bytes packRow(std::initializer_list<int> samples, int bitDepth) {
    Bytes row;
    if (bitDepth == 16) {
        for (int s : samples) {
            row.push_back(s >> 8);
            row.push_back(s & 255);
        }
        return row;
    }
    int bits = 0;
    unsigned current = 0;
    for (int s : samples) {
        current = (current << bitDepth) | unsigned(s);
        bits += bitDepth;
        // Depths of 1, 2, 4 and 8 divide a byte evenly, so the count hits 8 exactly and no sample
        // straddles two bytes.
        if (bits == 8) {
            row.push_back(current);
            bits = 0;
            current = 0;
        }
    }
    // An unfinished last byte is shifted up, leaving its unused low bits zero.
    if (bits)
        row.push_back(current << (8 - bits));
    return row;
}

struct PngCase {
    const char* name;
    PngLayout layout;
    bool hasAlpha;
    std::vector<uint32_t> expected;
};

// The order matters to DamagedFilesFailCleanly, which takes the first entry as a small RGB file
// and the last one as the interlaced file.
std::vector<PngCase> pngCases() {
    std::vector<PngCase> cases;
    auto add = [&](const char* name, int colorType, int depth, std::initializer_list<int> samples,
                   bool hasAlpha, std::vector<uint32_t> expected) {
        PngCase c{name, {}, hasAlpha, std::move(expected)};
        // Every case built here is one row high, so its width is the number of expected pixels.
        // The count is read from c because expected has been moved from.
        c.layout.width = int(c.expected.size());
        c.layout.height = 1;
        c.layout.colorType = colorType;
        c.layout.bitDepth = depth;
        c.layout.rows.push_back(packRow(samples, depth));
        cases.push_back(std::move(c));
        // The pointer is good only until the next add, which may move the vector's contents, so
        // callers finish their changes right away.
        return &cases.back();
    };
    add("rgb", PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}, false, {rgba(10, 20, 30), rgba(40, 50, 60)});
    add("rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 0}, true,
        {rgba(1, 2, 3, 4), rgba(5, 6, 7, 0)});
    // Indices 2, 0, 1 differ from the palette order, so a decoder that ignored them would return
    // the wrong colours.
    PngCase* palette = add("palette", PNG_COLOR_TYPE_PALETTE, 8, {2, 0, 1}, false,
                           {rgba(0, 0, 255), rgba(255, 0, 0), rgba(0, 255, 0)});
    palette->layout.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // Two alpha values for three colours: the third entry has none and must come out opaque.
    PngCase* paletteAlpha = add("palette 4-bit with transparency", PNG_COLOR_TYPE_PALETTE, 4, {0, 1, 2}, true,
                                {rgba(255, 0, 0, 0), rgba(0, 255, 0, 128), rgba(0, 0, 255, 255)});
    paletteAlpha->layout.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    paletteAlpha->layout.paletteAlpha = {0, 128};
    add("grey", PNG_COLOR_TYPE_GRAY, 8, {0, 128, 255}, false,
        {rgba(0, 0, 0), rgba(128, 128, 128), rgba(255, 255, 255)});
    add("grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, {1, 0, 1}, false,
        {rgba(255, 255, 255), rgba(0, 0, 0), rgba(255, 255, 255)});
    // Four-bit grey is stretched to the full range by 255 / 15 = 17, so 8 becomes 136 and 15
    // becomes 255.
    add("grey 4-bit", PNG_COLOR_TYPE_GRAY, 4, {0, 15, 8}, false,
        {rgba(0, 0, 0), rgba(255, 255, 255), rgba(136, 136, 136)});
    PngCase* greyKey = add("grey with transparent key", PNG_COLOR_TYPE_GRAY, 8, {128, 64}, true,
                           {rgba(128, 128, 128, 0), rgba(64, 64, 64, 255)});
    greyKey->layout.greyKey = true;
    greyKey->layout.greyKeyValue = 128;
    // Sixteen-bit samples come down to their high byte: 0xABCD gives 0xAB.
    add("rgb 16-bit", PNG_COLOR_TYPE_RGB, 16, {0x1234, 0xABCD, 0xFFFF}, false, {rgba(0x12, 0xAB, 0xFF)});
    add("rgba 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x0100, 0x0200, 0x0300, 0x8000}, true,
        {rgba(1, 2, 3, 128)});

    // Interlaced: a 9 x 9 picture whose every pixel differs, so a misplaced pass shows.
    PngCase interlaced{"interlaced", {}, true, {}};
    // Nine is one more than the 8 x 8 Adam7 pattern, so the passes must also continue correctly
    // into a second, partial tile.
    interlaced.layout.width = interlaced.layout.height = 9;
    interlaced.layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    interlaced.layout.interlaced = true;
    for (int y = 0; y < 9; ++y) {
        Bytes row;
        for (int x = 0; x < 9; ++x) {
            Bytes px = {uint8_t(x * 20), uint8_t(y * 20), uint8_t(x + y), uint8_t(255 - x * y)};
            row.insert(row.end(), px.begin(), px.end());
            interlaced.expected.push_back(rgba(px[0], px[1], px[2], px[3]));
        }
        interlaced.layout.rows.push_back(row);
    }
    cases.push_back(interlaced);
    return cases;
}

} // namespace

TEST(KImageHandlerPng, DecodesEveryColourTypeToRgba) {
    for (const PngCase& c : pngCases()) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(KImage::kTypePng, writePng(c.layout));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, c.layout.width);
        EXPECT_EQ(d.height, c.layout.height);
        EXPECT_EQ(d.hasAlpha, c.hasAlpha);
        EXPECT_EQ(d.pixels, c.expected);
    }
}

// The file is valid for libpng, so the test pins down the decoder's own refusal: no size is
// reported and the log names the channel count.
TEST(KImageHandlerPng, GreyWithAlphaIsRefused) {
    LogCapture log;
    PngLayout layout;
    layout.width = 1;
    layout.height = 1;
    layout.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    layout.rows.push_back({100, 200});
    Decoded d = decode(KImage::kTypePng, writePng(layout));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.width, 0);
    EXPECT_TRUE(log.contains("PNG: unsupported number of channels (2)"));
}

TEST(KImageHandlerPng, EncodedFilesReadBackExactlyWithLibpng) {
    std::vector<uint32_t> pixels;
    // With i up to 14 the values stay within a byte. Pixel 0 is fully transparent but green, so an
    // encoder that clears or premultiplies colours under low alpha would be caught.
    for (int i = 0; i < 5 * 3; ++i)
        pixels.push_back(rgba(i * 17, 255 - i * 3, i * i, i * 16));
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha ? "rgba" : "rgb");
        bool ok = false;
        Bytes file = encode(KImage::kTypePng, 5, 3, alpha, pixels, &ok);
        ASSERT_TRUE(ok);
        std::vector<uint32_t> expected = pixels;
        if (!alpha) {
            // Without alpha the file stores three channels, and both readers must fill in 255.
            for (uint32_t& p : expected)
                p |= 0xFF000000u;
        }
        DirectRead direct = readWithLibpng(file);
        ASSERT_TRUE(direct.ok);
        EXPECT_EQ(direct.hasAlpha, alpha);
        EXPECT_EQ(direct.pixels, expected);
        Decoded ours = decode(KImage::kTypePng, file);
        ASSERT_TRUE(ours.ok);
        EXPECT_EQ(ours.hasAlpha, alpha);
        EXPECT_EQ(ours.pixels, expected);
    }
}

TEST(KImageHandlerPng, DamagedFilesFailCleanly) {
    PngCase c = pngCases().back();
    Bytes file = writePng(c.layout);
    {
        LogCapture log;
        Bytes cut(file.begin(), file.begin() + file.size() / 2);
        EXPECT_FALSE(decode(KImage::kTypePng, cut).ok);
        EXPECT_TRUE(log.contains("PNG: library error: "));
    }
    Bytes badCrc = file;
    badCrc[29] ^= 1; // last byte of the header chunk's check value
    EXPECT_FALSE(decode(KImage::kTypePng, badCrc).ok);

    // A header claiming a huge picture is refused before anything is allocated for it.
    Bytes huge = writePng(pngCases()[0].layout);
    huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x00, huge[19] = 0x00; // width 65536
    // The header chunk's type and 13-byte body fill bytes 12 to 28, and the check value follows at
    // 29 to 32. It is recomputed because a mismatch would make the file fail as badCrc does,
    // without testing the width.
    uint32_t crc = uint32_t(crc32(0, &huge[12], 17));
    for (int i = 0; i < 4; ++i)
        huge[29 + i] = (crc >> (24 - 8 * i)) & 255;
    EXPECT_FALSE(decode(KImage::kTypePng, huge).ok);

    EXPECT_NO_THROW(expectCleanOnDamage(KImage::kTypePng, file));
}

TEST(KImageHandlerPng, ReadsCgbiFilesSwappedAndUnpremultiplied) {
    // Stored blue, green, red, alpha with the colours premultiplied.
    PngLayout layout;
    layout.width = 4;
    layout.height = 2;
    layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    // The third pixel has alpha 0, where dividing by alpha has no result, and is expected back as
    // zeros. The opaque pixels show the plain swap: 30, 20, 10 stored becomes red 10, green 20,
    // blue 30.
    layout.rows = {{30, 20, 10, 255, 0, 64, 128, 128, 0, 0, 0, 0, 0, 0, 200, 100},
                 {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}};
    Decoded d = decode(KImage::kTypePng, toCgbi(writePng(layout)));
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.hasAlpha);
    // 64 x 255 / 128 = 127; a colour above its alpha (a damaged file) is held at 255.
    std::vector<uint32_t> expected = {rgba(10, 20, 30, 255), rgba(255, 127, 0, 128), rgba(0, 0, 0, 0),
                                      rgba(255, 0, 0, 100),  rgba(3, 2, 1, 255),     rgba(6, 5, 4, 255),
                                      rgba(9, 8, 7, 255),    rgba(12, 11, 10, 255)};
    EXPECT_EQ(d.pixels, expected);

    // Three-channel data has no alpha to divide by, so only the swap of blue and red is expected.
    PngLayout rgb;
    rgb.width = 2;
    rgb.height = 1;
    rgb.rows = {{30, 20, 10, 3, 2, 1}};
    Decoded opaque = decode(KImage::kTypePng, toCgbi(writePng(rgb)));
    ASSERT_TRUE(opaque.ok);
    EXPECT_FALSE(opaque.hasAlpha);
    EXPECT_EQ(opaque.pixels, (std::vector<uint32_t>{rgba(10, 20, 30), rgba(1, 2, 3)}));

    LogCapture log;
    // The extra byte is covered by a correct length field and check value, so the chunk size is
    // the one thing left to object to.
    EXPECT_FALSE(decode(KImage::kTypePng, toCgbi(writePng(layout), 5)).ok);
    EXPECT_TRUE(log.contains("PNG: library error: Incorrect CgBI chunk length"));

    EXPECT_NO_THROW(expectCleanOnDamage(KImage::kTypePng, toCgbi(writePng(layout))));
}
