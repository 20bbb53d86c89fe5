#include "engine/graphics/KGraphic.h"
#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A picture drawn through a mask, as the level's water background draws its picture a second
// time: where the mask is opaque the picture shows as it is, where it is clear only what was
// there before. The same in each renderer, for a picture in one texture and for one spliced over
// several (which the renderers draw piece by piece).

namespace {

constexpr int32_t kWidth = 1024, kHeight = 128;
// The mask's clear square, where the water shows.
constexpr int32_t kSquareX = 600, kSquareY = 40, kSquareSize = 48;

// Pixels as pictures take them: red in the low byte.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u | r | (g << 8) | (b << 16);
}
const uint32_t kStripes[4] = {Rgb(220, 30, 30), Rgb(30, 200, 30), Rgb(230, 230, 60), Rgb(200, 40, 200)};
const uint32_t kWater = Rgb(20, 40, 230);

uint32_t StripeAt(int32_t x) {
    return kStripes[x / (kWidth / 4)];
}

class MaskedDraw : public ::testing::TestWithParam<int32_t> {
  protected:
    void SetUp() override {
        logPath = temp.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
        window.reset(KRendererFactory::createWindow(GetParam(), false));
        ASSERT_TRUE(window && window->createGameWindow(1024, 768, 32, true, "Kelvara test"));
    }
    void TearDown() override {
        window.reset();
        KMiscTools::closeLog();
    }

    // The back buffer, top row first, red in the low byte.
    std::vector<uint32_t> Capture() {
        const std::string path = temp.file("capture.png");
        EXPECT_TRUE(window->saveBackBuffer(path.c_str(), KImage::kTypePng, 0, 0));
        const std::string bytes = testsupport::readFile(path);
        KImage image;
        EXPECT_TRUE(image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size()));
        if (!image.getPixels() || image.getWidth() != 1024 || image.getHeight() != 768)
            return std::vector<uint32_t>(size_t(1024) * 768, 0);
        return std::vector<uint32_t>(image.getPixels(), image.getPixels() + size_t(1024) * 768);
    }

    testsupport::TempDir temp;
    std::string logPath;
    std::unique_ptr<KWindow> window;
};

// Into an off-screen target filled with the water, the striped picture through a mask that is
// opaque but for a small square: outside the square every pixel is the picture's own, inside
// it only the water.
TEST_P(MaskedDraw, OutsideTheMasksClearSquareOnlyThePictureShows) {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int32_t y = 0; y < kHeight; y++)
        for (int32_t x = 0; x < kWidth; x++)
            pixels[size_t(y) * kWidth + size_t(x)] = StripeAt(x);
    std::vector<uint32_t> maskPixels(size_t(kWidth) * kHeight, 0xFF000000u);
    for (int32_t y = kSquareY; y < kSquareY + kSquareSize; y++)
        for (int32_t x = kSquareX; x < kSquareX + kSquareSize; x++)
            maskPixels[size_t(y) * kWidth + size_t(x)] = 0;
    std::unique_ptr<KGraphic> mask(KRendererFactory::createGraphic());
    ASSERT_TRUE(mask->makePictureFromArray(maskPixels.data(), kWidth, kHeight, true, true, false, nullptr));
    mask->setTextureFiltering(false);

    for (bool spliced : {false, true}) {
        SCOPED_TRACE(spliced ? "spliced picture" : "picture in one texture");
        std::unique_ptr<KGraphic> picture(KRendererFactory::createGraphic());
        ASSERT_TRUE(
            picture->makePictureFromArray(pixels.data(), kWidth, kHeight, true, true, spliced, nullptr));
        picture->setTextureFiltering(false);
        EXPECT_EQ(picture->hasMultipleSplices(), spliced);
        std::unique_ptr<KGraphic> target(KRendererFactory::createGraphic());
        ASSERT_TRUE(target->makeRenderTarget(kWidth, kHeight, true, true, false));

        target->beginRenderToTarget();
        picture->fillRect(0, 0, float(kWidth), float(kHeight), 20 / 255.0f, 40 / 255.0f, 230 / 255.0f, 1);
        picture->stretchRectWithMask(0, 0, float(kWidth), float(kHeight), mask.get(), 0, 0, float(kWidth),
                                     float(kHeight), 0, 0, float(kWidth), float(kHeight), false, false);
        target->endRenderToTarget();

        window->setClearColor(0, 0, 0, 1);
        window->setWorldView(0, 0, 0, 1, true);
        target->blitRectF(0, 0, float(kWidth), float(kHeight), 0, 100, false, false);
        const std::vector<uint32_t> shown = Capture();
        int wrong = 0;
        for (int32_t y = 0; y < kHeight; y += 3)
            for (int32_t x = 0; x < kWidth; x += 3) {
                const bool clear = x >= kSquareX && x < kSquareX + kSquareSize && y >= kSquareY &&
                                   y < kSquareY + kSquareSize;
                const uint32_t expected = (clear ? kWater : StripeAt(x)) & 0xFFFFFFu;
                const uint32_t got = shown[size_t(y + 100) * 1024 + size_t(x)] & 0xFFFFFFu;
                if (got != expected && wrong++ < 8)
                    ADD_FAILURE() << std::hex << "pixel " << std::dec << x << "," << y << ": " << std::hex
                                  << got << " instead of " << expected;
            }
        EXPECT_EQ(wrong, 0);
        window->flipBackBuffer(false);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRenderer, MaskedDraw,
                         ::testing::Values(K_RENDERER_D3D9, K_RENDERER_D3D8, K_RENDERER_OPENGL),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return info.param == K_RENDERER_D3D9   ? std::string("Direct3D9")
                                    : info.param == K_RENDERER_D3D8 ? std::string("Direct3D8")
                                                                    : std::string("OpenGL");
                         });

} // namespace
