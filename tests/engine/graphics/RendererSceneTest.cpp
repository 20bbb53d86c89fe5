#include "engine/graphics/KBatch.h"
#include "engine/graphics/KGraphic.h"
#include "engine/graphics/KPixelShaderD3D.h"
#include "engine/graphics/KPixelShaderD3D9.h"
#include "engine/graphics/KPixelShaderGL.h"
#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/text/KTrueText.h"
#include "engine/window/KWindow.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// One scene of every kind of drawing the game does, drawn by each renderer: pictures with alpha,
// a blended batch, a render target drawn back, text, a line, a masked picture and a pixel shader.
// The renderers agree with each other, and with the picture the OpenGL renderer draws on Linux
// (kept beside this test), within a small tolerance.

namespace {

constexpr int32_t kSceneWidth = 256, kSceneHeight = 160;
// A channel may differ by this much (the Direct3D renderers pack the clear colour and blit
// colours as floor(c * 255), OpenGL rounds them)...
constexpr int kTolerance = 2;
// ...and this many pixels by more: a line's two end pixels, which Direct3D and OpenGL take apart
// (one leaves out the first pixel and draws the last, the other the reverse).
constexpr size_t kOutliers = 4;

constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | (g << 8) | (b << 16) | (a << 24);
}

// The renderer's own pixel shader multiplying the texture by constant 0: an ARB fragment
// program for OpenGL, the devices' byte code (ps 1.1: tex t0; mul r0, t0, c0) for Direct3D.
std::unique_ptr<KPixelShader> TintShader(int32_t kind) {
    static const uint32_t tokens[] = {0xFFFF0101u, 0x00000042u, 0xB00F0000u, 0x00000005u,
                                      0x800F0000u, 0xB0E40000u, 0xA0E40000u, 0x0000FFFFu};
    static const char* text = "!!ARBfp1.0\nTEMP t;\nTEX t, fragment.texcoord[0], texture[0], 2D;\n"
                              "MUL result.color, t, program.local[0];\nEND\n";
    std::unique_ptr<KPixelShader> shader;
    if (kind == K_RENDERER_OPENGL)
        shader = std::make_unique<KPixelShaderGL>();
    else if (kind == K_RENDERER_D3D9)
        shader = std::make_unique<KPixelShaderD3D9>();
    else
        shader = std::make_unique<KPixelShaderD3D>();
    const void* program = kind == K_RENDERER_OPENGL ? static_cast<const void*>(text) : tokens;
    EXPECT_TRUE(shader->loadProgram(program));
    return shader;
}

using Scene = std::vector<uint32_t>; // kSceneWidth x kSceneHeight, red in the low byte

// Draws the scene with the renderer and reads it back; empty when the renderer is not there.
Scene DrawScene(int32_t kind, std::string& log) {
    testsupport::TempDir temp;
    const std::string logPath = temp.file("log.txt");
    KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
    Scene scene;
    {
        std::unique_ptr<KWindow> window(KRendererFactory::createWindow(kind, false));
        if (!window || !window->createGameWindow(1024, 768, 32, true, "Kelvara scene")) {
            KMiscTools::closeLog();
            log = testsupport::readFile(logPath);
            return scene;
        }
        // A picture with an alpha ramp across and colour down; a checked one; a mask transparent but for
        // a disc.
        std::vector<uint32_t> ramp(32 * 32), checks(32 * 32), mask(32 * 32);
        for (uint32_t y = 0; y < 32; y++)
            for (uint32_t x = 0; x < 32; x++) {
                ramp[y * 32 + x] = Rgba(250 - y * 6, 40 + y * 6, 120, x * 8 + 7);
                checks[y * 32 + x] = ((x / 4 + y / 4) % 2) ? Rgba(240, 200, 40) : Rgba(30, 90, 200);
                int dx = int(x) - 16, dy = int(y) - 16;
                mask[y * 32 + x] = dx * dx + dy * dy < 144 ? Rgba(255, 255, 255) : Rgba(0, 0, 0, 0);
            }
        auto picture = [&](std::vector<uint32_t>& pixels) {
            std::unique_ptr<KGraphic> made(KRendererFactory::createGraphic());
            EXPECT_TRUE(made->makePictureFromArray(pixels.data(), 32, 32, true, true, false, nullptr));
            made->setTextureFiltering(false);
            return made;
        };
        std::unique_ptr<KGraphic> alpha = picture(ramp), checked = picture(checks), disc = picture(mask);
        std::unique_ptr<KGraphic> target(KRendererFactory::createGraphic());
        EXPECT_TRUE(target->makeRenderTarget(64, 64, true, true, false));
        target->setTextureFiltering(false);
        std::unique_ptr<KBatch> batch(KRendererFactory::createBatch());
        EXPECT_TRUE(batch->allocateBuffer(16));
        std::unique_ptr<KPixelShader> tint = TintShader(kind);
        KTrueText font("res/fonts/DejaVuSans.ttf");
        font.setHeightPix(18);
        font.setColor(1, 1, 0.8f, 1);

        // The render target: the checked picture under a translucent fill.
        target->beginRenderToTarget();
        checked->blitRectF(0, 0, 32, 32, 0, 0);
        checked->blitRectF(0, 0, 32, 32, 32, 32);
        checked->fillRect(16, 16, 48, 48, 1, 0.2f, 0.2f, 0.5f);
        target->endRenderToTarget();

        window->setClearColor(0.2f, 0.25f, 0.3f, 1);
        window->setWorldView(0, 0, 0, 1, true);
        alpha->blitAlphaRectF(0, 0, 32, 32, 8, 8);
        alpha->blitAlphaRectF(0, 0, 32, 32, 24, 16); // over the first
        // A batch of overlapping half-transparent quads, added together.
        checked->setBlendMode(0);
        batch->beginBatch(checked.get());
        for (int i = 0; i < 4; i++)
            batch->blitAlphaRectZoomed(0, 0, 32, 32, 64 + 12 * float(i), 8 + 4 * float(i), 1, 0.5f);
        batch->endBatch();
        checked->setBlendMode(1);
        target->blitAlphaRectF(0, 0, 64, 64, 140, 8);
        font.drawString("Kelvara 62", 8, 80);
        checked->drawLine(8.5f, 120.5f, 200.5f, 120.5f, 1, 1, 1, 1);
        checked->drawLine(210.5f, 84.5f, 210.5f, 150.5f, 0, 1, 0.5f, 1);
        checked->stretchRectWithMask(0, 0, 32, 32, disc.get(), 0, 0, 32, 32, 8, 124, 40, 156);
        window->setPixelShader(tint.get());
        const float orange[4] = {1, 0.5f, 0.25f, 1};
        tint->setConstant(0, orange);
        checked->blitRectF(0, 0, 32, 32, 60, 124);
        window->setPixelShader(nullptr);

        const std::string path = temp.file("scene.png");
        EXPECT_TRUE(window->saveBackBuffer(path.c_str(), KImage::kTypePng, 0, 0));
        window->flipBackBuffer(false);
        std::string bytes = testsupport::readFile(path);
        KImage image;
        if (image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                              bytes.size()) &&
            image.getWidth() == 1024 && image.getHeight() == 768)
            for (int32_t y = 0; y < kSceneHeight; y++)
                for (int32_t x = 0; x < kSceneWidth; x++)
                    scene.push_back(image.getPixels()[size_t(y) * 1024 + size_t(x)] | 0xFF000000u);
    }
    KMiscTools::closeLog();
    log = testsupport::readFile(logPath);
    return scene;
}

// Pixels apart by more than the tolerance in any channel; the first few named in where.
size_t CountApart(const Scene& a, const Scene& b, std::string& where) {
    size_t apart = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); i++) {
        int worst = 0;
        for (int c = 0; c < 3; c++)
            worst = std::max(worst, std::abs(int((a[i] >> (8 * c)) & 0xFF) - int((b[i] >> (8 * c)) & 0xFF)));
        if (worst > kTolerance && apart++ < 6) {
            char text[64];
            std::snprintf(text, sizeof(text), " (%zu,%zu) %06X/%06X", i % kSceneWidth, i / kSceneWidth,
                          unsigned(a[i] & 0xFFFFFF), unsigned(b[i] & 0xFFFFFF));
            where += text;
        }
    }
    return apart;
}

const char* Name(int32_t kind) {
    return kind == K_RENDERER_D3D9 ? "Direct3D 9" : kind == K_RENDERER_D3D8 ? "Direct3D 8" : "OpenGL";
}

TEST(RendererScene, EveryRendererDrawsTheSceneAsLinuxOpenGLDoes) {
    const std::string reference = testsupport::sourceDir() + "/tests/engine/graphics/renderer_scene_reference.png";
    std::vector<std::pair<int32_t, Scene>> drawn;
    for (int32_t kind : {K_RENDERER_D3D9, K_RENDERER_D3D8, K_RENDERER_OPENGL}) {
        std::string log;
        Scene scene = DrawScene(kind, log);
        ASSERT_EQ(scene.size(), size_t(kSceneWidth) * kSceneHeight) << Name(kind) << "\n" << log;
        EXPECT_EQ(log.find("ERROR"), std::string::npos) << Name(kind) << "\n" << log;
        drawn.push_back({kind, std::move(scene)});
    }
    for (size_t i = 0; i < drawn.size(); i++)
        for (size_t j = i + 1; j < drawn.size(); j++) {
            std::string where;
            size_t apart = CountApart(drawn[i].second, drawn[j].second, where);
            std::printf("%s against %s: %zu pixels apart by more than %d\n", Name(drawn[i].first),
                        Name(drawn[j].first), apart, kTolerance);
            EXPECT_LE(apart, kOutliers) << Name(drawn[i].first) << " against " << Name(drawn[j].first) << ":"
                                        << where;
        }
#ifndef _WIN32
    if (std::getenv("KELVARA_WRITE_REFERENCE")) {
        auto* pixels = new uint32_t[drawn.back().second.size()];
        std::copy(drawn.back().second.begin(), drawn.back().second.end(), pixels);
        KImage image;
        image.setPixels(kSceneWidth, kSceneHeight, true, pixels);
        unsigned char* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(image.encodeImage(KImage::kTypePng, &data, &size));
        testsupport::writeFile(reference, std::string(reinterpret_cast<char*>(data), size));
        delete[] data;
    }
#endif
    std::string bytes = testsupport::readFile(reference);
    KImage image;
    ASSERT_TRUE(image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size()))
        << reference;
    ASSERT_EQ(image.getWidth(), kSceneWidth);
    ASSERT_EQ(image.getHeight(), kSceneHeight);
    Scene kept(image.getPixels(), image.getPixels() + size_t(kSceneWidth) * kSceneHeight);
    for (uint32_t& pixel : kept)
        pixel |= 0xFF000000u;
    for (const auto& [kind, scene] : drawn) {
        std::string where;
        size_t apart = CountApart(scene, kept, where);
        std::printf("%s against the kept picture: %zu pixels apart by more than %d\n", Name(kind), apart,
                    kTolerance);
        EXPECT_LE(apart, kOutliers) << Name(kind) << " against the kept picture:" << where;
    }
}

} // namespace
