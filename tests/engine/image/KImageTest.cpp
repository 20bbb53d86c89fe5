/*
 * Checks KImage on small in-memory pictures: which codec number a path selects, how unsupported
 * numbers fail, and what resampling and freeing do to the pixel array. Arrays made with new[] are
 * handed to setPixels and not deleted by the tests, so the image owns them from then on. Expected
 * averages are computed channel by channel from the source, which pins the rounding as well as the
 * sample positions.
 */
#include "engine/image/KImage.h"
#include "tests/engine/image/ImageTestUtil.h"

#include <gtest/gtest.h>

using namespace imagetest;

TEST(KImage, ChoosesTheCodecByTheLoweredExtension) {
    const struct {
        const char* path;
        int32_t type;
    } cases[] = {
        {"PICTURE.PNG", 3}, {"a.bmp", 0},   {"dir/x.Jpg", 1},    {"x.tga", 2},      {"x.gif", 4},
        {"a.b/c", -1},      {"x.jpeg", -1}, {"noextension", -1}, {"x.png.bak", -1}, {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KImage::getTypeByExtension(c.path), c.type) << c.path;

    // Only the first 259 characters count.
    std::string longName(255, 'a');
    // 255 + 4 characters fill the limit exactly; one more pushes the final "g" out, and the ".pn"
    // that remains matches no codec.
    EXPECT_EQ(KImage::getTypeByExtension((longName + ".png").c_str()), 3);
    EXPECT_EQ(KImage::getTypeByExtension((longName + "a.png").c_str()), -1);
}

TEST(KImage, UnknownTypesFailWithoutTouchingTheImage) {
    const unsigned char bytes[4] = {1, 2, 3, 4};
    KImage image;
    EXPECT_FALSE(image.decodeImage(7, bytes, sizeof(bytes)));
    EXPECT_FALSE(image.decodeImage(-1, bytes, sizeof(bytes)));
    EXPECT_EQ(image.getPixels(), nullptr);
    EXPECT_EQ(image.getWidth(), 0);
}

TEST(KImage, GifCannotBeEncodedAndUnknownTypesFailSilently) {
    LogCapture log;
    bool ok = true;
    encode(4, 1, 1, false, {rgba(1, 2, 3)}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.contains("GIF: encoding isn't supported"));

    // The GIF message is already logged, so silence is checked by comparing the whole text before
    // and after.
    std::string before = log.text();
    encode(7, 1, 1, false, {rgba(1, 2, 3)}, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(log.text(), before);
}

TEST(KImage, ResampleAveragesFourSamples) {
    std::vector<uint32_t> source(16);
    for (uint32_t i = 0; i < 16; ++i)
        source[i] = rgba(i * 16, 255 - i * 8, i, 200 + i);
    KImage image;
    uint32_t* copy = new uint32_t[16];
    std::copy(source.begin(), source.end(), copy);
    image.setPixels(4, 4, true, copy);
    image.resample(2, 2);
    ASSERT_EQ(image.getWidth(), 2);
    ASSERT_EQ(image.getHeight(), 2);
    EXPECT_TRUE(image.hasAlphaChannel());
    const uint32_t* out = image.getPixels();
    // (0,0): three samples fall outside and are replaced by source (0,0).
    EXPECT_EQ(out[0], source[0]);
    // (1,1): the average of source (1,1), (2,1), (1,2), (2,2), per channel, alpha included.
    const int at[4] = {5, 6, 9, 10};
    uint32_t expected = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t sum = 0;
        for (int i : at)
            sum += (source[i] >> shift) & 255;
        // The shift drops the remainder: the alpha samples 205, 206, 209 and 210 sum to 830 and
        // give 207, not 208.
        expected |= (sum >> 2) << shift;
    }
    EXPECT_EQ(out[3], expected);
}

TEST(KImage, ResampleKeepsTheArrayForTheSameSizeAndCopiesUpwards) {
    KImage same;
    uint32_t* pixels = new uint32_t[4]{1, 2, 3, 4};
    same.setPixels(2, 2, false, pixels);
    same.resample(2, 2);
    EXPECT_EQ(same.getPixels(), pixels);
    // A zero width leaves the image as it was, still holding the same array.
    same.resample(0, 3);
    EXPECT_EQ(same.getPixels(), pixels);

    KImage one;
    one.setPixels(1, 1, false, new uint32_t[1]{rgba(10, 20, 30, 40)});
    one.resample(3, 3);
    ASSERT_EQ(one.getWidth(), 3);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(one.getPixels()[i], rgba(10, 20, 30, 40)) << i;
}

TEST(KImage, ResampleOfWideImagesDoesNotOverflow) {
    // 40000 x 65536 overflows 32 bits; the steps must still be right.
    const int32_t width = 40000;
    KImage image;
    uint32_t* pixels = new uint32_t[width];
    for (int32_t x = 0; x < width; ++x)
        pixels[x] = x < width / 2 ? rgba(0, 0, 0) : rgba(200, 200, 200);
    image.setPixels(width, 1, false, pixels);
    // 40000 * 65536 is 2,621,440,000, beyond the signed 32-bit maximum of 2,147,483,647. Each
    // output pixel spans 10000 source pixels, so pixel 1 samples near x = 10000 in the black half
    // and pixel 3 near 30000 in the grey half. Pixel 2 falls on the border at 20000 and is left
    // unchecked.
    image.resample(4, 1);
    ASSERT_EQ(image.getWidth(), 4);
    EXPECT_EQ(image.getPixels()[1], rgba(0, 0, 0));
    EXPECT_EQ(image.getPixels()[3], rgba(200, 200, 200));
}

TEST(KImage, FreePixelsKeepsTheSize) {
    KImage image;
    image.setPixels(2, 1, true, new uint32_t[2]{1, 2});
    image.freePixels();
    EXPECT_EQ(image.getPixels(), nullptr);
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_TRUE(image.hasAlphaChannel());
    // A second call must cope with pixels that are already gone.
    image.freePixels();
}
