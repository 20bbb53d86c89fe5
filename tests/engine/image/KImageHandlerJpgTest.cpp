/*
 * Checks JPEG decoding and encoding against files that libjpeg writes and reads by itself, so a
 * mistake made the same way in both directions still shows. Packed samples go through writeJpeg
 * and come back through decode as pixels with red in the lowest byte; encoded pixels take the
 * opposite road through readWithLibjpeg, then through decode too. Because JPEG is lossy,
 * comparisons allow a distance per channel, and those on the four-quarter picture skip pixels near
 * its inner borders. The cut file and the bulk damage run in a child process, which reports back
 * through its exit code and output.
 */
#include "engine/image/KImage.h"
#include "tests/engine/image/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

using namespace imagetest;

namespace {

// libjpeg knows just the address of pub, and jumpOut casts that address back to Jump, so pub must
// stay the first member.
struct Jump {
    jpeg_error_mgr pub;
    jmp_buf recovery;
};

// Replaces libjpeg's default error_exit, which ends the process. libjpeg does not expect this hook
// to return, so it jumps back to the setjmp of the calling helper, which then cleans up.
void jumpOut(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<Jump*>(cinfo->err)->recovery, 1);
}

// Writes a fixture with libjpeg alone.
Bytes writeJpeg(int width, int height, int components, J_COLOR_SPACE space, const Bytes& samples,
                int quality = 100, bool progressive = false) {
    // Zeroed so that the error path can destroy it even if jpeg_create_compress fails before the
    // memory manager exists.
    jpeg_compress_struct cinfo{};
    Jump errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jumpOut;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Must come before the first libjpeg call that can fail, since jumpOut needs a filled recovery
    // buffer. On failure the test is marked failed and the caller gets empty bytes.
    if (setjmp(errors.recovery)) {
        jpeg_destroy_compress(&cinfo);
        free(buffer);
        ADD_FAILURE() << "fixture could not be written";
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    // Derives the file's colour space and sampling from in_color_space, so that field has to be
    // set first. Quality and progression come afterwards because this call would reset them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes non-const rows but reads them only. The rows are packed without padding:
        // for a 16-pixel RGB picture, row 2 starts at 2 x 16 x 3 = 96.
        JSAMPROW row = const_cast<JSAMPROW>(&samples[size_t(cinfo.next_scanline) * width * components]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated the buffer and leaves it to the caller, so the bytes are copied out
    // before it is freed.
    Bytes file(buffer, buffer + size);
    free(buffer);
    return file;
}

// Reads a file with libjpeg alone, as RGB.
bool readWithLibjpeg(const Bytes& file, int& width, int& height, Bytes& rgb) {
    jpeg_decompress_struct cinfo{};
    Jump errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jumpOut;
    if (setjmp(errors.recovery)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), file.size());
    jpeg_read_header(&cinfo, TRUE);
    // jpeg_read_header picks a default output space, so the override goes after it and before
    // jpeg_start_decompress. It fixes three bytes per pixel, which the size of rgb and the row
    // offsets rely on.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    width = int(cinfo.output_width);
    height = int(cinfo.output_height);
    rgb.assign(size_t(width) * height * 3, 0);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &rgb[size_t(cinfo.output_scanline) * width * 3];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// 16 x 16, four flat 8 x 8 quarters: flat blocks survive JPEG nearly unchanged.
const uint32_t kQuarters[4] = {rgba(200, 30, 40), rgba(20, 180, 60), rgba(30, 40, 220), rgba(240, 240, 240)};

// Quarters are numbered row by row: (12, 3) gives 0 x 2 + 1 = 1, the green one, and (3, 12) gives
// 1 x 2 + 0 = 2, the blue one. Coordinates must lie in 0 to 15.
uint32_t quarterAt(int x, int y) {
    return kQuarters[(y / 8) * 2 + x / 8];
}

// Chroma subsampling blurs colours across the borders of the quarters.
bool nearBorder(int x, int y) {
    return (x >= 6 && x <= 9) || (y >= 6 && y <= 9);
}

// Returns the largest difference in one channel, not the sum, and counts alpha as well. A pixel
// that should be opaque but is not therefore fails the same check as a wrong colour.
int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int d = std::abs(int((a >> shift) & 255) - int((b >> shift) & 255));
        worst = d > worst ? d : worst;
    }
    return worst;
}

// Takes red from the lowest byte of each pixel, then green, then blue, the order JCS_RGB expects.
Bytes colourFixture() {
    Bytes samples;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            uint32_t p = quarterAt(x, y);
            samples.insert(samples.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
        }
    }
    return writeJpeg(16, 16, 3, JCS_RGB, samples);
}

// Largest distance allowed per channel for the colour picture, to absorb the rounding of colour
// conversion and quantisation.
constexpr int kTolerance = 6;

} // namespace

// The colour picture compares 12 x 12 = 144 of its 256 pixels, as nearBorder drops four columns
// and four rows.
TEST(KImageHandlerJpg, DecodesColourAndGreyFiles) {
    Decoded colour = decode(KImage::kTypeJpg, colourFixture());
    ASSERT_TRUE(colour.ok);
    EXPECT_EQ(colour.width, 16);
    EXPECT_EQ(colour.height, 16);
    EXPECT_FALSE(colour.hasAlpha);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (!nearBorder(x, y))
                ASSERT_LE(channelDistance(colour.pixels[y * 16 + x], quarterAt(x, y)), kTolerance)
                    << x << "," << y;
        }
    }

    // 8 x 16 samples make two blocks: the first 64 samples are the upper one at 50, the rest the
    // lower one at 180. With no chroma and no edge inside a block, a distance of 2 is enough.
    Bytes greySamples(8 * 16);
    for (size_t i = 0; i < greySamples.size(); ++i)
        greySamples[i] = i < 64 ? 50 : 180;
    Decoded grey = decode(KImage::kTypeJpg, writeJpeg(8, 16, 1, JCS_GRAYSCALE, greySamples));
    ASSERT_TRUE(grey.ok);
    EXPECT_EQ(grey.width, 8);
    for (size_t i = 0; i < grey.pixels.size(); ++i) {
        uint32_t g = i < 64 ? 50 : 180;
        ASSERT_LE(channelDistance(grey.pixels[i], rgba(g, g, g)), 2) << i;
        // Multiplying the low byte by 0x010101 copies it into three channels, 50 giving 0x323232,
        // so the channels must be exactly equal even where the grey level is slightly off.
        ASSERT_EQ(grey.pixels[i] & 0xFFFFFF, (grey.pixels[i] & 255) * 0x010101u) << "grey must stay grey";
    }
}

// The fixture itself is a valid four-component file, so the logged message shows that the refusal
// is about the component count and not about damage.
TEST(KImageHandlerJpg, CmykIsRefused) {
    LogCapture log;
    Bytes samples(8 * 8 * 4, 100);
    EXPECT_FALSE(decode(KImage::kTypeJpg, writeJpeg(8, 8, 4, JCS_CMYK, samples)).ok);
    EXPECT_TRUE(log.contains("Jpeg: unsupported number of color components (4)"));
}

TEST(KImageHandlerJpg, CutFileStillDecodesWithANote) {
    // A noisy picture, so that the cut falls into the image data rather than the tables.
    Bytes samples(64 * 64 * 3);
    // A fixed seed gives the same picture, and so the same cut position, on each run. Bits 16 to
    // 23 are used because the low bits of such a generator repeat after short periods.
    uint32_t seed = 7;
    for (unsigned char& s : samples) {
        seed = seed * 1103515245u + 12345u;
        s = uint8_t(seed >> 16);
    }
    Bytes file = writeJpeg(64, 64, 3, JCS_RGB, samples, 90);
    Bytes cut(file.begin(), file.begin() + file.size() * 3 / 4);
    testsupport::TempDir folder;
    std::string logPath = folder.file("log.txt");
    // The child's printed output is compared apart from the log file it writes, which the parent
    // reads once the child is done. Exit code 0 stands for a successful decode.
    testsupport::ChildResult child = testsupport::runInChild([&] {
        KMiscTools::enableLog(logPath.c_str(), "image", "test", false);
        KImage image;
        return image.decodeImage(KImage::kTypeJpg, cut.data(), cut.size(), "res/images/cut.jpg") ? 0 : 1;
    });
    ASSERT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("jmem_src: fill_input_buffer: should not be called.\n"), std::string::npos);
    // The library's own warning names the file, in the log rather than on the error stream.
    EXPECT_EQ(child.output.find("Premature end"), std::string::npos) << child.output;
    std::string log = testsupport::readFile(logPath);
    EXPECT_NE(log.find("JPEG: 'res/images/cut.jpg': Premature end of JPEG file, WARNING"), std::string::npos)
        << log;
}

// A progressive file keeps every coefficient of the picture in memory until its last scan, so
// the decoder's memory cap must follow the picture's size: photos of a few megapixels decode.
TEST(KImageHandlerJpg, LargeProgressiveFileDecodes) {
    const int width = 3000, height = 2000;
    Bytes samples(size_t(width) * height * 3);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t((i / 3) % width * 255 / width);
    Bytes file = writeJpeg(width, height, 3, JCS_RGB, samples, 90, true);
    // Stops here if the fixture failed, so that an empty file is not reported as a decoder
    // problem.
    ASSERT_FALSE(file.empty());
    LogCapture log;
    Decoded d = decode(KImage::kTypeJpg, file);
    ASSERT_TRUE(d.ok) << log.text();
    EXPECT_EQ(d.width, width);
    EXPECT_EQ(d.height, height);
    EXPECT_LE(channelDistance(d.pixels[size_t(height / 2) * width + width - 4], rgba(254, 254, 254)), 4);
}

TEST(KImageHandlerJpg, BrokenFilesFailCleanly) {
    LogCapture log;
    Bytes notJpeg = {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'};
    EXPECT_FALSE(decode(KImage::kTypeJpg, notJpeg).ok);
    EXPECT_TRUE(log.contains("JPEG DECODE FAILED: "));
    EXPECT_FALSE(decode(KImage::kTypeJpg, Bytes{}).ok);

    // A header that claims 60000 x 60000 pixels is refused before the pixels are allocated.
    Bytes huge = colourFixture();
    // Looks for the baseline frame header, marker FF C0. Length and precision take three bytes
    // after it, then come height and width, high byte first: 0xEA60 is 60000. The loop bound keeps
    // i + 8 inside the file.
    for (size_t i = 0; i + 9 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0xEA, huge[i + 6] = 0x60, huge[i + 7] = 0xEA, huge[i + 8] = 0x60;
            break;
        }
    }
    EXPECT_FALSE(decode(KImage::kTypeJpg, huge).ok);

    // A crash on a damaged file ends the child and not the whole test run. Exceptions are turned
    // into exit code 1, so the parent's two checks cover both outcomes.
    testsupport::ChildResult child = testsupport::runInChild([] {
        try {
            expectCleanOnDamage(KImage::kTypeJpg, colourFixture());
        } catch (...) {
            return 1;
        }
        return 0;
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.exitCode, 0);
}

TEST(KImageHandlerJpg, EncodedFilesReadBackWithLibjpegAndDropAlpha) {
    std::vector<uint32_t> pixels;
    // Alpha is set to 64 on purpose. The decoded result is later compared with opaque colours, and
    // an alpha that survived would be 191 away, far over the tolerance.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels.push_back((quarterAt(x, y) & 0x00FFFFFFu) | 0x40000000u);
    bool ok = false;
    Bytes file = encode(KImage::kTypeJpg, 16, 16, true, pixels, &ok);
    ASSERT_TRUE(ok);

    int width = 0, height = 0;
    Bytes rgb;
    ASSERT_TRUE(readWithLibjpeg(file, width, height, rgb));
    ASSERT_EQ(width, 16);
    ASSERT_EQ(height, 16);
    for (int i = 0; i < 256; ++i) {
        // This pixel is built from three colour bytes, so the libjpeg comparison covers colour
        // only; the dropped alpha is checked through decode below.
        uint32_t direct = rgba(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
        if (nearBorder(i % 16, i / 16))
            continue;
        ASSERT_LE(channelDistance(direct, quarterAt(i % 16, i / 16)), kTolerance) << i;
    }

    Decoded ours = decode(KImage::kTypeJpg, file);
    ASSERT_TRUE(ours.ok);
    EXPECT_FALSE(ours.hasAlpha);
    for (int i = 0; i < 256; ++i)
        if (!nearBorder(i % 16, i / 16))
            ASSERT_LE(channelDistance(ours.pixels[i], quarterAt(i % 16, i / 16)), kTolerance) << i;
}
