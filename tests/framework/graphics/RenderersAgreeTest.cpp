/*
 * Draws the same two pages through OpenGL, Direct3D 9 and Direct3D 8 and compares the captured
 * frames. DrawThrough opens a window for one renderer, draws and captures both pages, and takes
 * everything down again before the next renderer starts. OpenGL and Direct3D 9 are compared on
 * averaged blocks, since their rasterising differs slightly, while the two Direct3D versions must
 * match almost pixel for pixel.
 */
#include "DrawRecording.h"

#include "engine/graphics/KBatch.h"
#include "engine/graphics/KGraphic.h"
#include "framework/graphics/ImageManager.h"
#include "framework/graphics/PineFont.h"
#include "tests/framework/graphics/GLTestWindow.h"
#include "tools/drawing-demo/DemoScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pine::Color;
using Pine::Graphics;
using Pine::Rect;

// Two pages drawn through each renderer in turn: the drawing demo's scene, then a page of
// text, a spliced picture wider than the screen, a picture drawn into and a batch of sprites.
class RenderersAgree : public GLWindowBase {
  protected:
    struct Frames {
        drawdemo::Picture demo, page;
    };

    // Returns the frames as constructed, with a failure recorded, when the window does not open,
    // so the other renderers still get their turn.
    Frames DrawThrough(int32_t kind) {
        Frames frames;
        // Has to be set before OpenWindow, which opens the window for this renderer.
        rendererKind = kind;
        if (!OpenWindow()) {
            ADD_FAILURE() << "no window for renderer " << kind;
            return frames;
        }
        Pine::ImageManager images;
        drawtest::TestApp app;
        app.SetWindow(window.get());
        app.SetImageManager(&images);
        {
            // The assets live in an inner scope so that they are gone before the image manager is
            // emptied and the window closes.
            drawdemo::DemoAssets assets;
            app.SetResourceManager(&assets.resources);
            {
                Graphics g(nullptr);
                drawdemo::DrawScene(g, assets);
                // Drawing has to be finished before the capture reads the screen.
                Graphics::EndRenderTarget();
            }
            frames.demo = drawdemo::Picture{1024, 768, Capture()};
            window->flipBackBuffer(false);
            // Puts the view back to its plain position, so the page does not depend on what the
            // demo scene left behind.
            window->setWorldView(0, 0, 0, 1, true);
            DrawPage(assets);
            frames.page = drawdemo::Picture{1024, 768, Capture()};
            // The app must let go of the manager before the assets that own it are destroyed at
            // the end of this scope.
            app.SetResourceManager(nullptr);
        }
        Graphics::EndRenderTarget();
        // Pictures are released while their renderer still exists; after CloseWindow there would
        // be none to release them from.
        images.DeleteUnused(true);
        app.SetWindow(nullptr);
        CloseWindow();
        return frames;
    }

    static void DrawPage(drawdemo::DemoAssets& assets) {
        Graphics g(nullptr);
        g.SetFont(assets.font.get());
        g.SetColor(Color(240, 240, 220, 255));
        g.DrawStringWordWrapped(Rect(20, 20, 480, 0),
                                L"A page of text: the renderers lay out the same glyphs from the same "
                                L"font pages, line after line, so every word lands on the same pixels "
                                L"whichever of them draws it. Kerning, spaces and the wrap at the "
                                L"right edge come from the engine, not from the renderer.");

        // Wider than the screen and than one texture piece: drawn from its splices.
        auto wide = std::make_unique<Pine::PineImage>(true);
        // Blue steps up every 5 columns, green follows the row, and red alternates in squares of
        // 20. A piece drawn at the wrong place or from the wrong texture therefore changes colour
        // visibly.
        std::vector<uint32_t> pixels(size_t(1300) * 200);
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 1300; x++)
                pixels[size_t(y) * 1300 + size_t(x)] = 0xFF000000u | uint32_t((x / 5) & 0xFF) |
                                                       (uint32_t(y & 0xFF) << 8) |
                                                       (((x / 20 + y / 20) % 2) ? 0xC00000u : 0x400000u);
        wide->SetBits(pixels.data(), 1300, 200);
        EXPECT_TRUE(wide->GetSplice());
        // Starting at -100, the 1024 columns of the screen show picture columns 100 to 1123, so
        // both ends are clipped.
        g.DrawImage(wide.get(), -100, 300);

        // A picture drawn into, then shown twice, once turned.
        auto target = std::make_unique<Pine::PineImage>(false);
        target->Create(64, 64);
        {
            Graphics into(target.get(), false, true);
            into.SetColor(Color(0, 0, 200, 255));
            into.FillRect(0, 0, 64, 64);
            into.SetColor(Color(255, 255, 0, 255));
            into.FillRect(8, 8, 24, 24);
            // Ends drawing into the picture before it is used as a source below.
            Graphics::EndRenderTarget();
        }
        g.DrawImage(target.get(), 560, 20);
        g.DrawImageRotatedCenter(target.get(), 700, 20, 45, 0, 0);

        // Sprites through the renderer's own batch.
        std::unique_ptr<KBatch> batch(KRendererFactory::createBatch());
        ASSERT_NE(batch, nullptr);
        // Room for 64 sprites; the 13 drawn below stay within it.
        ASSERT_TRUE(batch->allocateBuffer(64));
        KGraphic* sprite = assets.frame->GetKGraphic();
        ASSERT_NE(sprite, nullptr);
        batch->beginBatch(sprite);
        // The sprites stand 40 apart and step down by 0, 8 and 16 in turn, so the last begins at
        // (460, 576).
        for (int i = 0; i < 12; i++)
            batch->blitRect(0, 0, 30, 30, float(20 + 40 * i), float(560 + 8 * (i % 3)));
        batch->blitAlphaRectTransformed(0, 0, 30, 30, 560, 620, 30, 1.5f, 0.5f);
        batch->endBatch();
        // The buffer may go only once endBatch has finished with it.
        batch->freeBuffer();
        Graphics::EndRenderTarget();
    }

    // Blocks of 16x16 pixels averaged, as the OpenGL renderer's own test compares its frame.
    static void ExpectAlike(const drawdemo::Picture& a, const drawdemo::Picture& b, const char* what,
                            const std::set<std::pair<int, int>>& edgeLines) {
        SCOPED_TRACE(what);
        // The loops index both pictures by the same positions, so a difference in size has to stop
        // the comparison here.
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        // Blocks of 16 turn 1024 x 768 into 64 x 48, the bounds of the loops below.
        drawdemo::Picture sa = drawdemo::Shrink(a, 16), sb = drawdemo::Shrink(b, 16);
        int failures = 0;
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 64; x++) {
                uint32_t p = sa.pixels[size_t(y) * 64 + size_t(x)], q = sb.pixels[size_t(y) * 64 + size_t(x)];
                int tolerance = edgeLines.count({x, y}) ? 12 : 6;
                for (int c = 0; c < 3; c++) {
                    int diff = std::abs(int((p >> (8 * c)) & 0xFF) - int((q >> (8 * c)) & 0xFF));
                    // The count rises only for a block out of tolerance, and reports stop after
                    // ten to keep the output readable.
                    if (diff > tolerance && failures++ < 10)
                        ADD_FAILURE()
                            << "block " << x << "," << y << " channel " << c << " differs by " << diff;
                }
            }
    }

    // Pixel for pixel, with a little room for rounding.
    static void ExpectSame(const drawdemo::Picture& a, const drawdemo::Picture& b, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        int differing = 0;
        for (size_t i = 0; i < a.pixels.size(); i++)
            for (int c = 0; c < 3; c++)
                if (std::abs(int((a.pixels[i] >> (8 * c)) & 0xFF) - int((b.pixels[i] >> (8 * c)) & 0xFF)) >
                    2) {
                    if (differing++ < 10)
                        ADD_FAILURE() << "pixel " << i % 1024 << "," << i / 1024 << " differs";
                    // One bad channel is enough; leaving the loop counts each pixel once.
                    break;
                }
    }
};

TEST_F(RenderersAgree, OpenGLDirect3D9AndDirect3D8ShowTheSamePixels) {
    Frames gl = DrawThrough(K_RENDERER_OPENGL);
    Frames d3d9 = DrawThrough(K_RENDERER_D3D9);
    Frames d3d8 = DrawThrough(K_RENDERER_D3D8);
    // With the variable set, its value becomes the start of the file names for the OpenGL and
    // Direct3D 9 pages.
    if (const char* keep = std::getenv("KELVARA_KEEP_CAPTURE")) {
        drawdemo::WritePng(std::string(keep) + "-gl-page.png", gl.page);
        drawdemo::WritePng(std::string(keep) + "-d3d9-page.png", d3d9.page);
    }
    // Direct3D puts pixel centres on whole coordinates, so its one-pixel lines from whole points
    // light the pixels they name, where OpenGL's run along pixel edges and fall to one side or
    // vanish: the demo's line fan and outlined square get a wider tolerance.
    const std::set<std::pair<int, int>> demoLines = {{8, 15}, {8, 16}, {4, 31}, {4, 32}};
    ExpectAlike(gl.demo, d3d9.demo, "demo scene, OpenGL and Direct3D 9", demoLines);
    ExpectAlike(gl.page, d3d9.page, "page, OpenGL and Direct3D 9", {});
    // Direct3D 8 is not compared with OpenGL directly; matching Direct3D 9 this closely ties it to
    // the comparison above.
    ExpectSame(d3d9.demo, d3d8.demo, "demo scene, Direct3D 9 and 8");
    ExpectSame(d3d9.page, d3d8.page, "page, Direct3D 9 and 8");
}

} // namespace
