#include "engine/graphics/KBatchD3D.h"
#include "engine/graphics/KBatchD3D9.h"
#include "engine/graphics/KGraphicD3D.h"
#include "engine/graphics/KGraphicD3D9.h"
#include "engine/graphics/KPixelShaderD3D.h"
#include "engine/graphics/KPixelShaderD3D9.h"
#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"
#include "engine/window/KWindowD3D.h"
#include "engine/window/KWindowD3D9.h"
#include "platform/direct3d/Direct3D9.h"
#include "tests/support/TestSupport.h"
#include "tests/engine/graphics/TintedTriangles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The renderer's classes, named by its window.
template <class WindowT> struct Renderer {
    using Window = WindowT;
    using Traits = typename Window::DeviceTraits;
    using Graphic = typename Traits::Graphic;
    using Batch = typename Traits::Batch;
    using Shader = typename Traits::PixelShader;
};

// Pixels as pictures take them: red in the low byte.
constexpr uint32_t kRed = 0xFF0000FFu, kBlue = 0xFFFF0000u;

template <class R> class D3DPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logPath = temp.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
        window = std::make_unique<typename R::Window>(false);
        ASSERT_TRUE(window->createGameWindow(1024, 768, 32, true, "Kelvara test"));
    }
    void TearDown() override {
        window.reset();
        KMiscTools::closeLog();
    }

    static std::unique_ptr<typename R::Graphic> Solid(uint32_t argb) {
        std::vector<uint32_t> pixels(32 * 32, argb);
        auto picture = std::make_unique<typename R::Graphic>();
        EXPECT_TRUE(picture->makePictureFromArray(pixels.data(), 32, 32, true, true, false, nullptr));
        return picture;
    }
    // The back buffer as 32-bit pixels, red in the low byte, top row first.
    std::vector<uint32_t> Capture() {
        KImage image;
        EXPECT_TRUE(window->getBackBufferAsImage(1024, 768, image));
        if (!image.getPixels())
            return {};
        return std::vector<uint32_t>(image.getPixels(), image.getPixels() + size_t(1024) * 768);
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF;
    }

    testsupport::TempDir temp;
    std::string logPath;
    std::unique_ptr<typename R::Window> window;
};

using Renderers = ::testing::Types<Renderer<KWindowD3D9>, Renderer<KWindowD3D>>;
TYPED_TEST_SUITE(D3DPictureTest, Renderers);

// Pictures, a render target, a batch and a pixel shader, with the device lost in the middle of
// the scene: after the reset the managed pictures, the batch and the shader draw again at once,
// and the render target reports its loss once and comes back empty, to be drawn anew.
TYPED_TEST(D3DPictureTest, EverythingDrawsAgainAfterADeviceLossInTheMiddleOfAScene) {
    KWindow& window = *this->window;
    auto red = this->Solid(kRed), blue = this->Solid(kBlue);
    typename TypeParam::Graphic target;
    ASSERT_TRUE(target.makeRenderTarget(64, 64, true, true, false));
    typename TypeParam::Batch batch;
    ASSERT_TRUE(batch.allocateBuffer(16));
    typename TypeParam::Shader shader;
    // Every texel becomes the colour of constant 0 (ps 1.1: mov r0, c0), byte code with zero bytes
    // in it, kept whole for the device reset.
    const uint32_t constantColour[] = {0xFFFF0101u, 0x00000001u, 0x800F0000u, 0xA0E40000u, 0x0000FFFFu};
    ASSERT_TRUE(shader.loadProgram(constantColour));
    const float yellow[4] = {1, 1, 0, 1};

    auto fillTarget = [&] {
        target.beginRenderToTarget();
        red->fillRect(0, 0, 64, 64, 0, 1, 0, 1);
        target.endRenderToTarget();
    };
    auto drawScene = [&] {
        window.setClearColor(0.5f, 0.5f, 0.5f, 1);
        window.setWorldView(0, 0, 0, 1, true);
        red->blitAlphaRectF(0, 0, 32, 32, 100, 100);
        target.blitAlphaRectF(0, 0, 64, 64, 200, 100);
        batch.beginBatch(blue.get());
        batch.blitRect(0, 0, 32, 32, 300, 100);
        batch.blitRect(0, 0, 32, 32, 340, 100);
        batch.endBatch();
        window.setPixelShader(&shader);
        shader.setConstant(0, yellow);
        red->blitAlphaRectF(0, 0, 32, 32, 400, 100);
        window.setPixelShader(nullptr);
        blue->blitAlphaRectF(0, 0, 32, 32, 500, 100);
    };
    auto expectScene = [&](uint32_t targetColour) {
        std::vector<uint32_t> shown = this->Capture();
        EXPECT_EQ(this->At(shown, 116, 116), 0x0000FFu); // red
        EXPECT_EQ(this->At(shown, 232, 132), targetColour);
        EXPECT_EQ(this->At(shown, 316, 116), 0xFF0000u); // blue, batched
        EXPECT_EQ(this->At(shown, 356, 116), 0xFF0000u);
        EXPECT_EQ(this->At(shown, 416, 116), 0x00FFFFu); // yellow, shaded
        EXPECT_EQ(this->At(shown, 516, 116), 0xFF0000u); // blue, after the shader
        EXPECT_EQ(this->At(shown, 50, 50), 0x7F7F7Fu);
    };
    fillTarget();
    drawScene();
    expectScene(0x00FF00u);
    EXPECT_FALSE(target.isRenderTargetLost());
    window.flipBackBuffer(false);

    window.setWorldView(0, 0, 0, 1, true);
    red->blitAlphaRectF(0, 0, 32, 32, 100, 100);
    platform::loseDirect3DDevices();
    blue->blitAlphaRectF(0, 0, 32, 32, 500, 100); // into the lost device: nothing
    window.flipBackBuffer(false);
    EXPECT_FALSE(this->window->isDeviceLost());
    EXPECT_NE(shader.getHandle(), nullptr);
    // Told once, for owners of static buffers to fill them again; quads are refilled each batch.
    EXPECT_TRUE(batch.isBufferLost());
    EXPECT_FALSE(batch.isBufferLost());

    // The render target lost its content once: drawn unchanged it shows nothing.
    EXPECT_TRUE(target.isRenderTargetLost());
    EXPECT_FALSE(target.isRenderTargetLost());
    drawScene();
    expectScene(0x7F7F7Fu);
    window.flipBackBuffer(false);
    // Drawn into again, only what is drawn shows: the old content does not come back.
    target.beginRenderToTarget();
    red->fillRect(0, 0, 16, 16, 1, 1, 1, 1);
    target.endRenderToTarget();
    drawScene();
    std::vector<uint32_t> shown = this->Capture();
    EXPECT_EQ(this->At(shown, 208, 108), 0xFFFFFFu);
    EXPECT_EQ(this->At(shown, 232, 132), 0x7F7F7Fu);
    window.flipBackBuffer(false);
    fillTarget();
    drawScene();
    expectScene(0x00FF00u);

    for (const std::string& line : {std::string("device lost, resetting")}) {
        std::string log = testsupport::readFile(this->logPath);
        EXPECT_NE(log.find(std::string(TypeParam::Traits::kPrefix) + line), std::string::npos) << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    }
}

// The batch's device buffer is a ring that each flush appends to until it wraps: flushes that
// append behind each other, one that fills the ring to its end and one that wraps to the start,
// in one frame and again in the next, all show their sprites where they were put.
TYPED_TEST(D3DPictureTest, BatchFlushesAppendingToTheRingAndWrappingShowEverySprite) {
    KWindow& window = *this->window;
    auto red = this->Solid(kRed), blue = this->Solid(kBlue);
    typename TypeParam::Batch batch;
    ASSERT_TRUE(batch.allocateBuffer(3));
    // Per group: the picture and how many sprites, each group one beginBatch..endBatch.
    const struct {
        typename TypeParam::Graphic* picture;
        int sprites;
    } groups[] = {{blue.get(), 1}, {red.get(), 1}, {blue.get(), 1}, {red.get(), 2}, {blue.get(), 4}};
    for (int frame = 0; frame < 2; frame++) {
        window.setClearColor(0.5f, 0.5f, 0.5f, 1);
        window.setWorldView(0, 0, 0, 1, true);
        std::vector<std::pair<int, uint32_t>> expected; // x of each sprite and its colour
        int x = 10;
        for (const auto& group : groups) {
            batch.beginBatch(group.picture);
            for (int i = 0; i < group.sprites; i++, x += 40) {
                batch.blitRect(0, 0, 32, 32, float(x), 100);
                expected.emplace_back(x, group.picture == blue.get() ? 0xFF0000u : 0x0000FFu);
            }
            batch.endBatch();
        }
        std::vector<uint32_t> shown = this->Capture();
        for (const auto& [left, colour] : expected) {
            EXPECT_EQ(this->At(shown, left + 16, 116), colour) << "frame " << frame << ", sprite at " << left;
            EXPECT_EQ(this->At(shown, left + 36, 116), 0x7F7F7Fu) << "frame " << frame << ", right of " << left;
        }
        window.flipBackBuffer(false);
    }
}

// A run of triangles handed over at once draws what the same triangles drew one call each, across
// the flushes and wraps of a ring too small for the run, and leaves the picture's blit colour as
// they did.
TYPED_TEST(D3DPictureTest, ARunOfTintedTrianglesDrawsAsOneTriangleAtATime) {
    KWindow& window = *this->window;
    const std::vector<uint32_t> texels = tintedtriangles::Texels();
    typename TypeParam::Graphic picture;
    ASSERT_TRUE(picture.makePictureFromArray(texels.data(), 4, 4, true, true, false, nullptr));
    const std::vector<KBatchTriangle> run = tintedtriangles::Run(150);
    typename TypeParam::Batch batch;
    ASSERT_TRUE(batch.allocateVertexBuffer(30, K_BATCH_DYNTL));
    const tintedtriangles::BothWays drawn = tintedtriangles::DrawBothWays(
        batch, picture, run,
        [&] {
            window.setClearColor(0.2f, 0.3f, 0.4f, 1);
            window.setWorldView(0, 0, 0, 1, true);
        },
        [&] {
            std::vector<uint32_t> shot = this->Capture();
            window.flipBackBuffer(false);
            return shot;
        });
    const auto& shots = drawn.shots;
    const auto& blitColors = drawn.blitColors;
    ASSERT_FALSE(shots[0].empty());
    EXPECT_NE(this->At(shots[0], 30, 30), this->At(shots[0], 0, 0)) << "the triangles show";
    EXPECT_TRUE(shots[0] == shots[1]);
    EXPECT_EQ(std::memcmp(blitColors[0], blitColors[1], sizeof blitColors[0]), 0);
}

} // namespace
