#include "DrawRecording.h"

#include "framework/graphics/ImageManager.h"
#include "tests/framework/graphics/GLTestWindow.h"
#include "tests/support/TestSupport.h"
#include "tools/drawing-demo/DemoScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

namespace {

// The drawing demo's frame through the Direct3D 9 renderer, against the reference the OpenGL
// renderer's frame was taken from: both renderers show the same pixels.
class DemoSceneD3D9 : public GLTestWindow {
  protected:
    DemoSceneD3D9() { rendererKind = K_RENDERER_D3D9; }
    void SetUp() override {
        GLTestWindow::SetUp();
        app.SetWindow(window.get());
        app.SetImageManager(&images);
    }
    void TearDown() override {
        Pine::Graphics::EndRenderTarget();
        images.DeleteUnused(true);
        app.SetWindow(nullptr);
        GLTestWindow::TearDown();
    }

    Pine::ImageManager images;
    drawtest::TestApp app;
};

TEST_F(DemoSceneD3D9, MatchesTheOpenGLReference) {
    drawdemo::DemoAssets assets;
    app.SetResourceManager(&assets.resources);
    {
        Pine::Graphics g(nullptr);
        drawdemo::DrawScene(g, assets);
        Pine::Graphics::EndRenderTarget();
    }
    app.SetResourceManager(nullptr);
    drawdemo::Picture frame{1024, 768, Capture()};
    if (const char* keep = std::getenv("KELVARA_KEEP_CAPTURE"))
        drawdemo::WritePng(keep, frame);
    drawdemo::Picture shrunk = drawdemo::Shrink(frame, 16);
    drawdemo::Picture reference;
    ASSERT_TRUE(drawdemo::ReadPng(
        testsupport::sourceDir() + "/tests/framework/graphics/drawing_demo_reference.png", &reference));
    ASSERT_EQ(reference.width, 64);
    ASSERT_EQ(reference.height, 48);
    // Direct3D puts pixel centres on whole coordinates, so its one-pixel lines from whole points
    // light the pixels they name; the OpenGL renderer's run along pixel edges and fall to one
    // side or vanish (the outlined square loses its left and bottom edges). The four blocks of
    // such lines get a wider tolerance; everything else matches as closely as OpenGL's own test.
    const std::set<std::pair<int, int>> edgeLines = {{8, 15}, {8, 16}, {4, 31}, {4, 32}};
    int failures = 0;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            uint32_t a = shrunk.pixels[size_t(y) * 64 + size_t(x)],
                     b = reference.pixels[size_t(y) * 64 + size_t(x)];
            int tolerance = edgeLines.count({x, y}) ? 12 : 6;
            for (int c = 0; c < 3; c++) {
                int diff = std::abs(int((a >> (8 * c)) & 0xFF) - int((b >> (8 * c)) & 0xFF));
                if (diff > tolerance && failures++ < 10)
                    ADD_FAILURE() << "block " << x << "," << y << " channel " << c << " differs by " << diff;
            }
        }
    // The outlined square at (130, 230) keeps all four edges.
    for (auto [x, y] : {std::pair{130, 250}, {170, 250}, {150, 230}, {150, 270}})
        EXPECT_NE(frame.pixels[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF, 0u) << x << "," << y;
}

} // namespace
