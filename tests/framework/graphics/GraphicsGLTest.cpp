/*
 * Draws through Graphics into a real OpenGL window and checks single pixels of the picture that
 * comes out. The fixture opens the window, hands it and an image manager to the app object, and
 * takes this apart again after each case. A case draws with a Graphics made on a null target,
 * which stands for the screen, then takes one snapshot with Capture and compares chosen points
 * through Near. The back buffer starts black, so black at a point means untouched background.
 * Where a case draws into an image, it ends that image's render pass before drawing the image or
 * reading the screen.
 */
#include "DrawRecording.h"

#include "engine/graphics/KTextureCount.h"
#include "framework/graphics/ImageManager.h"
#include "framework/graphics/RedrawTarget.h"
#include "tests/framework/graphics/GLTestWindow.h"
#include "tests/support/TestSupport.h"
#include "tools/drawing-demo/DemoScene.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using drawdemo::MakeImage;
using Pine::Color;
using Pine::Graphics;
using Pine::Point;
using Pine::Rect;

// These are 0xAARRGGBB values for making images. A captured pixel has red in its low byte instead,
// so it has to go through Rgb before it is compared: opaque red reads back as 0x0000FF, not
// 0xFF0000.
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

// Drawing through the OpenGL renderer into the back buffer, read back as pixels.
class GraphicsGL : public GLTestWindow {
  protected:
    void SetUp() override {
        GLTestWindow::SetUp();
        app.SetWindow(window.get());
        app.SetImageManager(&images);
    }
    void TearDown() override {
        // The order is the reverse of SetUp: an open pass is closed first, then images are dropped
        // and the app lets go of the window, and the base class destroys the window last.
        Graphics::EndRenderTarget();
        images.DeleteUnused(true);
        app.SetWindow(nullptr);
        GLTestWindow::TearDown();
    }

    // Red, green and blue of a read-back pixel.
    static Color Rgb(const std::vector<uint32_t>& screen, int x, int y) {
        // At has already masked off the top byte. For example 0x003264C8 gives red 0xC8 = 200,
        // green 0x64 = 100 and blue 0x32 = 50.
        uint32_t p = At(screen, x, y);
        return Color(int(p & 0xFF), int((p >> 8) & 0xFF), int((p >> 16) & 0xFF), 255);
    }
    static ::testing::AssertionResult Near(const std::vector<uint32_t>& screen, int x, int y, Color expected,
                                           int tolerance = 3) {
        Color got = Rgb(screen, x, y);
        if (std::abs(got.red - expected.red) <= tolerance &&
            std::abs(got.green - expected.green) <= tolerance &&
            std::abs(got.blue - expected.blue) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << " is (" << got.red << ", " << got.green << ", " << got.blue
               << "), expected (" << expected.red << ", " << expected.green << ", " << expected.blue << ")";
    }
    static std::unique_ptr<Pine::PineImage> Solid(int w, int h, uint32_t argb) {
        return MakeImage(w, h, [argb](int, int) { return argb; });
    }

    Pine::ImageManager images;
    drawtest::TestApp app;
};

TEST_F(GraphicsGL, ImageBlitsWithColourAlphaAndAdditiveModes) {
    auto solid = Solid(20, 20, 0xFFC86432u); // (200, 100, 50)
    auto half = Solid(20, 20, 0x80FFFFFFu);  // white at alpha 128
    Graphics g(nullptr);
    g.DrawImage(solid.get(), 10, 10);
    g.SetColor(Color(255, 128, 0, 255));
    g.DrawImage(solid.get(), 40, 10); // colour ignored while colorize is off
    g.SetColorizeImages(true);
    // Tinting multiplies channel by channel: 200 x 255/255 = 200, 100 x 128/255 = 50 and 50 x 0 =
    // 0, the (200, 50, 0) expected at x 80.
    g.DrawImage(solid.get(), 70, 10);
    g.SetColor(Color(255, 255, 255, 128));
    g.DrawImage(solid.get(), 100, 10);
    g.SetColorizeImages(false);
    g.SetColor(Color(100, 100, 100, 255));
    g.FillRect(130, 10, 20, 20);
    // Mode 0 adds to what is there. On the grey of 100 the sums are 300, 200 and 150, and the
    // first is held at 255. Colorize is off again by now, so the grey set for the rectangle does
    // not tint the image.
    g.SetDrawMode(0);
    g.DrawImage(solid.get(), 130, 10);
    g.SetDrawMode(1);
    g.SetColor(Color(255, 0, 0, 255));
    g.FillRect(160, 10, 20, 20);
    g.DrawImage(half.get(), 160, 10);
    g.TranslateF(200, 0);
    g.DrawImageF(solid.get(), 0, 10);

    auto screen = Capture();
    EXPECT_TRUE(Near(screen, 20, 20, Color(200, 100, 50)));
    EXPECT_TRUE(Near(screen, 50, 20, Color(200, 100, 50)));
    EXPECT_TRUE(Near(screen, 80, 20, Color(200, 50, 0)));
    EXPECT_TRUE(Near(screen, 110, 20, Color(100, 50, 25)));
    EXPECT_TRUE(Near(screen, 140, 20, Color(255, 200, 150))); // additive, clamped
    EXPECT_TRUE(Near(screen, 170, 20, Color(255, 128, 128)));
    EXPECT_TRUE(Near(screen, 210, 20, Color(200, 100, 50)));
    // Whole pixels: nothing bleeds past the edges.
    EXPECT_TRUE(Near(screen, 9, 20, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 30, 20, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 20, 30, Color(0, 0, 0)));
}

TEST_F(GraphicsGL, MaskedImageTakesItsAlphaFromTheMask) {
    auto solid = Solid(32, 32, 0xFFFF0000u);
    // Opaque on the left half, clear on the right; stretched over the image.
    auto mask = MakeImage(8, 8, [](int x, int) { return x < 4 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
    Graphics g(nullptr);
    // Without filtering the mask keeps a hard edge. Its 8 columns are stretched over 32 pixels, so
    // column 4 starts 16 pixels in: x 100 to 115 is opaque, and 116 to 131 lets the blue below
    // show.
    g.SetLinearFilter(false);
    g.SetColor(Color(0, 0, 255, 255));
    g.FillRect(100, 100, 32, 32);
    // Were the blue tint applied, red x 0 would give black on the left half; the red expected at x
    // 105 rules that out.
    g.SetColorizeImages(true); // the mask draw ignores the colour
    g.DrawImageWithMask(solid.get(), mask.get(), 100, 100);
    auto screen = Capture();
    EXPECT_TRUE(Near(screen, 105, 116, Color(255, 0, 0)));
    EXPECT_TRUE(Near(screen, 126, 116, Color(0, 0, 255)));
}

TEST_F(GraphicsGL, CelsOfAnAnimatedImage) {
    drawdemo::DemoAssets assets;
    Graphics g(nullptr);
    g.SetLinearFilter(false);
    for (int i = 0; i < 4; i++)
        g.DrawImageCel(assets.cels.get(), 10 + 20 * i, 10, i);
    // One cel lasts 100 time units and the row starts again after the last: 250, 350, 450 and 550
    // give steps 2, 3, 4 and 5, and the last two wrap to 0 and 1.
    for (int i = 0; i < 4; i++)
        g.DrawImageAnim(assets.cels.get(), 10 + 20 * i, 40, 100 * i + 250); // cels 2, 3, 0, 1
    g.DrawImageCelColRow(assets.cels.get(), 100, 10, 1, 0);
    g.DrawImageCelStretched(assets.cels.get(), Rect(130, 10, 40, 40), 3);
    auto screen = Capture();
    const Color colours[4] = {Color(255, 0, 0), Color(0, 255, 0), Color(0, 0, 255), Color(255, 255, 0)};
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(Near(screen, 18 + 20 * i, 18, colours[i])) << i;
        EXPECT_TRUE(Near(screen, 18 + 20 * i, 48, colours[(i + 2) % 4])) << i;
        EXPECT_TRUE(Near(screen, 27 + 20 * i, 18, Color(0, 0, 0))) << i; // 16 wide
    }
    EXPECT_TRUE(Near(screen, 108, 18, colours[1]));
    EXPECT_TRUE(Near(screen, 132, 12, colours[3]));
    EXPECT_TRUE(Near(screen, 167, 47, colours[3]));
}

TEST_F(GraphicsGL, RotatedAndScaledSprites) {
    auto halves = MakeImage(20, 10, [](int x, int) { return x < 10 ? kRed : kGreen; });
    Graphics g(nullptr);
    g.SetLinearFilter(false);
    // The box from 200 to 219 by 200 to 209 turns to the far side of 200,200. The red half stays
    // next to the pivot, so x 195 is red and x 185 green.
    g.DrawImageRotated(halves.get(), 200, 200, 180);            // about its top-left: up and left
    g.DrawImageRotatedCenter(halves.get(), 300, 300, 90, 0, 0); // about its middle (310, 305)
    Pine::Transform scale;
    scale.Scale(2, 2);
    g.DrawImageTransform(halves.get(), scale, 400, 400); // centred on the point
    g.DrawImageStretched(halves.get(), 500, 400, 60, 30);
    g.DrawImageMirror(halves.get(), 600, 400, true);
    auto screen = Capture();
    EXPECT_TRUE(Near(screen, 185, 195, Color(0, 255, 0)));
    EXPECT_TRUE(Near(screen, 195, 195, Color(255, 0, 0)));
    EXPECT_TRUE(Near(screen, 195, 205, Color(0, 0, 0)));
    // Counter-clockwise on the screen: the right half turns upward.
    EXPECT_TRUE(Near(screen, 310, 298, Color(0, 255, 0)));
    EXPECT_TRUE(Near(screen, 310, 312, Color(255, 0, 0)));
    EXPECT_TRUE(Near(screen, 318, 305, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 385, 395, Color(255, 0, 0)));
    EXPECT_TRUE(Near(screen, 415, 405, Color(0, 255, 0)));
    EXPECT_TRUE(Near(screen, 425, 400, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 510, 425, Color(255, 0, 0)));
    EXPECT_TRUE(Near(screen, 550, 425, Color(0, 255, 0)));
    EXPECT_TRUE(Near(screen, 605, 405, Color(0, 255, 0)));
    EXPECT_TRUE(Near(screen, 615, 405, Color(255, 0, 0)));
}

TEST_F(GraphicsGL, ClippingAndTheStateStack) {
    auto solid = Solid(100, 100, kBlue);
    Graphics g(nullptr);
    g.PushState();
    g.ClipRect(100, 100, 50, 50);
    g.SetColor(Color(255, 255, 255, 255));
    g.FillRect(0, 0, 300, 300);
    g.DrawImage(solid.get(), 120, 120); // the hardware clip cuts images too
    g.PopState();
    g.SetColor(Color(255, 0, 0, 255));
    g.FillRect(400, 100, 10, 10); // the clip is back to the whole screen
    g.PushState();
    g.Translate(600, 100);
    // The clip is taken in translated coordinates at the moment of the call, so it becomes 600,100
    // to 619,119 and stays there when the next Translate moves the origin to 605,105.
    g.ClipRect(0, 0, 20, 20);
    g.Translate(5, 5); // moves draws, not the clip
    g.SetColor(Color(0, 255, 0, 255));
    // This starts at 595,95 on the screen and is cut to the clip. Green at 601,101 shows that the
    // clip did not follow the second Translate to 605,105.
    g.FillRect(-10, -10, 100, 100);
    g.DrawLine(-10, 10, 100, 10);
    g.PopState();
    auto screen = Capture();
    EXPECT_TRUE(Near(screen, 110, 110, Color(255, 255, 255)));
    EXPECT_TRUE(Near(screen, 140, 140, Color(0, 0, 255)));
    EXPECT_TRUE(Near(screen, 155, 140, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 140, 155, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 95, 120, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 405, 105, Color(255, 0, 0)));
    EXPECT_TRUE(Near(screen, 601, 101, Color(0, 255, 0)));
    EXPECT_TRUE(Near(screen, 619, 119, Color(0, 255, 0)));
    EXPECT_TRUE(Near(screen, 621, 110, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 610, 121, Color(0, 0, 0)));
}

TEST_F(GraphicsGL, NinePartBoxes) {
    drawdemo::DemoAssets assets;
    Graphics g(nullptr);
    g.SetLinearFilter(false);
    g.DrawImageBox(Rect(100, 100, 90, 60), assets.frame.get());
    g.DrawImageBox(Rect(300, 100, 200, 30), assets.frame.get());
    auto screen = Capture();
    const Color red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    for (Point corner : {Point{104, 104}, Point{185, 104}, Point{104, 155}, Point{185, 155}})
        EXPECT_TRUE(Near(screen, corner.x, corner.y, red)) << corner.x << "," << corner.y;
    EXPECT_TRUE(Near(screen, 145, 104, green));
    EXPECT_TRUE(Near(screen, 104, 130, green));
    EXPECT_TRUE(Near(screen, 185, 130, green));
    EXPECT_TRUE(Near(screen, 145, 155, green));
    EXPECT_TRUE(Near(screen, 145, 130, blue));
    EXPECT_TRUE(Near(screen, 115, 115, blue)); // the centre stretches both ways
    EXPECT_TRUE(Near(screen, 191, 130, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 495, 125, red));
    EXPECT_TRUE(Near(screen, 400, 115, blue));
}

TEST_F(GraphicsGL, TextWithColourCodesJustificationAndWordWrap) {
    drawdemo::DemoAssets assets;
    Pine::PineFont* font = assets.font.get();
    // The manager belongs to the local assets, while app lives on in the fixture, so the pointer
    // is taken back before the case ends.
    app.SetResourceManager(&assets.resources);
    Graphics g(nullptr);
    g.SetFont(font);
    g.SetColor(Color(255, 255, 255, 255));
    int width = g.DrawColorCodedString(L"^FF0000^HHHH^00FF00^HHHH", 100, 100);
    int half = font->StringWidth(L"HHHH");
    EXPECT_EQ(width, 2 * half);
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawStringJustified(L"HHH", 0, 200, 1024, 0);
    g.DrawStringJustified(L"HHH", 0, 250, 1024, 1);
    // Two words fit with 2 pixels to spare and a third does not, so five words break as 2, 2 and
    // 1.
    int wrapWidth = font->StringWidth(L"HH HH") + 2;
    int height = g.DrawStringWordWrapped(Rect(100, 300, wrapWidth, 0), L"HH HH HH HH HH");
    g.DrawStringWithImages(L"H|icon|H", 100, 500);
    app.SetResourceManager(nullptr);
    auto screen = Capture();

    // Bounds and number of the matching pixels. The bounds start inside out, with minX above maxX,
    // so the first match sets both ends; an area without matches keeps count 0 and maxX -1.
    struct Ink {
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1, count = 0;
    };
    auto inkIn = [&](int x1, int y1, int x2, int y2, auto lit) {
        Ink ink;
        for (int y = y1; y < y2; y++)
            for (int x = x1; x < x2; x++)
                if (lit(Rgb(screen, x, y))) {
                    ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
                    ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
                    ink.count++;
                }
        return ink;
    };
    auto redInk = [](Color c) { return c.red > 128 && c.green < 64; };
    auto greenInk = [](Color c) { return c.green > 128 && c.red < 64; };
    auto anyInk = [](Color c) { return c.red + c.green + c.blue > 384; };
    Ink red = inkIn(0, 90, 1024, 140, redInk), green = inkIn(0, 90, 1024, 140, greenInk);
    ASSERT_GT(red.count, 50);
    ASSERT_GT(green.count, 50);
    EXPECT_LT(red.maxX, 100 + half + 1);
    EXPECT_GE(green.minX, 100 + half - 1);
    EXPECT_LE(green.maxX, 100 + 2 * half + 1);

    Ink centred = inkIn(0, 190, 1024, 240, anyInk), right = inkIn(0, 240, 1024, 290, anyInk);
    EXPECT_NEAR((centred.minX + centred.maxX) / 2.0, 512, 4);
    EXPECT_NEAR(right.maxX, 1023, 4);

    // Two words per line: three lines, the rows between them empty.
    int lines = 0;
    bool inLine = false;
    for (int y = 290; y < 480; y++) {
        // Each row is reduced to lit or dark, and a line is counted at the change from dark to
        // lit. This needs at least one dark row between two lines.
        bool lit = inkIn(100, y, 100 + wrapWidth, y + 1, anyInk).count > 0;
        if (lit && !inLine)
            lines++;
        inLine = lit;
    }
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(inkIn(100 + wrapWidth, 290, 1024, 480, anyInk).count, 0);
    // Three lines take two line heights from the first baseline to the last, plus the ascent less
    // the leading above and the descent below.
    EXPECT_EQ(height,
              font->GetDescent() + (font->GetAscent() - font->GetLeading()) + 2 * font->GetLineHeight());

    // White letters have green at 255, so this picks out the icon alone. The icon has to start
    // after the first H, with 2 pixels of slack.
    auto magenta = [](Color c) { return c.red > 200 && c.blue > 200 && c.green < 64; };
    Ink icon = inkIn(100, 480, 300, 540, magenta);
    EXPECT_GT(icon.count, 40);
    EXPECT_GE(icon.minX, 100 + font->CharWidth(L'H') - 2);
}

TEST_F(GraphicsGL, LinesRectanglesAndFilledPolygons) {
    Graphics g(nullptr);
    g.SetColor(Color(0, 0, 255, 255));
    g.FillRect(10, 10, 20, 20);
    g.SetColor(Color(255, 255, 255, 255));
    g.DrawRect(100, 100, 40, 20);
    g.DrawLine(200, 50, 300, 50);
    g.SetColor(Color(255, 0, 0, 255));
    // The sloping side runs from 500,100 to 400,200, where x + y = 600. Of the samples, 420,120
    // adds up to 540 and 480,110 to 590, both inside; 490,190 gives 680 and is outside.
    const Point triangle[] = {{400, 100}, {500, 100}, {400, 200}};
    g.PolyFill(triangle, 3);
    g.SetColor(Color(0, 255, 0, 255));
    // The corners are listed in an order that makes the sides cross. With odd crossings filled,
    // the middle stays empty while the five points are green.
    const Point star[] = {{600, 100}, {630, 200}, {550, 135}, {650, 135}, {570, 200}};
    g.PolyFill(star, 5);
    auto screen = Capture();
    auto lit = [&](int x, int y) { return Rgb(screen, x, y).red + Rgb(screen, x, y).green > 200; };
    // A line on whole coordinates may be rasterised one row to either side, so a horizontal line
    // is looked for on three rows.
    auto litNear = [&](int x, int y) { return lit(x, y - 1) || lit(x, y) || lit(x, y + 1); };
    EXPECT_TRUE(Near(screen, 15, 15, Color(0, 0, 255)));
    EXPECT_TRUE(Near(screen, 29, 29, Color(0, 0, 255)));
    EXPECT_TRUE(Near(screen, 31, 20, Color(0, 0, 0)));
    EXPECT_TRUE(litNear(120, 100));
    EXPECT_TRUE(litNear(120, 120));
    EXPECT_TRUE(lit(100, 110) || lit(99, 110) || lit(101, 110));
    EXPECT_TRUE(lit(140, 110) || lit(139, 110) || lit(141, 110));
    EXPECT_FALSE(lit(120, 110));
    EXPECT_TRUE(litNear(250, 50));
    EXPECT_FALSE(litNear(250, 60));
    EXPECT_TRUE(Near(screen, 420, 120, Color(255, 0, 0)));
    EXPECT_TRUE(Near(screen, 480, 110, Color(255, 0, 0)));
    EXPECT_TRUE(Near(screen, 490, 190, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 600, 110, Color(0, 255, 0)));
    EXPECT_TRUE(Near(screen, 600, 150, Color(0, 0, 0))); // the star's centre is left open
    EXPECT_TRUE(Near(screen, 560, 137, Color(0, 255, 0)));
}

TEST_F(GraphicsGL, DrawingIntoAnImageAndBack) {
    auto target = std::make_unique<Pine::PineImage>(false);
    target->Create(64, 32);
    auto solid = Solid(16, 16, kRed);
    {
        Graphics into(target.get(), false, true);
        into.SetColor(Color(0, 0, 255, 255));
        into.FillRect(0, 0, 64, 32);
        Graphics screen(nullptr);
        screen.SetColor(Color(0, 255, 0, 255));
        screen.FillRect(500, 500, 10, 10); // ends the image's pass
        // If opening the pass again cleared the image, the blue filled before would be missing at
        // 102,102 and 160,130.
        into.DrawImage(solid.get(), 8, 8); // and opens it again, kept
        // Leaving the scope does not end the pass, so it is ended here, before the image is used
        // as a source.
        Graphics::EndRenderTarget();
    }
    Graphics g(nullptr);
    g.SetLinearFilter(false);
    g.DrawImage(target.get(), 100, 100);
    auto screen = Capture();
    EXPECT_TRUE(Near(screen, 102, 102, Color(0, 0, 255)));
    EXPECT_TRUE(Near(screen, 110, 110, Color(255, 0, 0)));
    EXPECT_TRUE(Near(screen, 160, 130, Color(0, 0, 255)));
    EXPECT_TRUE(Near(screen, 505, 505, Color(0, 255, 0)));
    EXPECT_TRUE(Near(screen, 170, 110, Color(0, 0, 0)));
}

// A picture drawn again into its render target: the first pass makes the target, later ones
// clear the same target (nothing of the last picture is left) and make no texture.
TEST_F(GraphicsGL, RedrawingAnImageReusesItsTarget) {
    auto target = std::make_unique<Pine::PineImage>(false);
    target->Create(64, 32);
    auto solid = Solid(16, 16, kRed);
    // Read after both images are built, so the difference counts what the passes below make.
    const uint64_t before = KTextureCount::made();
    {
        std::unique_ptr<Graphics> into = Pine::RedrawInto(target.get(), true, false);
        into->SetColor(Color(0, 0, 255, 255));
        into->FillRect(0, 0, 64, 32);
    }
    Graphics::EndRenderTarget();
    EXPECT_EQ(KTextureCount::made(), before + 1);
    for (int pass = 0; pass < 3; ++pass) {
        ASSERT_FALSE(target->NeedsReload());
        std::unique_ptr<Graphics> into = Pine::RedrawInto(target.get(), true, true);
        EXPECT_TRUE(into->GetColorCodesEnabled());
        // The square starts at column 8, then 9, then 10. Image column 9 was red in the first two
        // passes but not in the last, so black at 109,110 shows that the last pass cleared the
        // target, and black at 102,102 that the blue of the first pass is gone.
        into->DrawImage(solid.get(), 8 + pass, 8);
        Graphics::EndRenderTarget();
    }
    EXPECT_EQ(KTextureCount::made(), before + 1);
    Graphics g(nullptr);
    g.SetLinearFilter(false);
    g.DrawImage(target.get(), 100, 100);
    auto screen = Capture();
    EXPECT_TRUE(Near(screen, 102, 102, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 109, 110, Color(0, 0, 0)));
    EXPECT_TRUE(Near(screen, 112, 110, Color(255, 0, 0)));
    EXPECT_TRUE(Near(screen, 160, 130, Color(0, 0, 0)));
}

// The demo program's frame, shrunk to 64x48, against the reference it wrote.
TEST_F(GraphicsGL, DemoSceneMatchesItsReference) {
    drawdemo::DemoAssets assets;
    app.SetResourceManager(&assets.resources);
    {
        Graphics g(nullptr);
        drawdemo::DrawScene(g, assets);
        Graphics::EndRenderTarget();
    }
    app.SetResourceManager(nullptr);
    drawdemo::Picture frame{1024, 768, Capture()};
    drawdemo::Picture shrunk = drawdemo::Shrink(frame, 16);
    drawdemo::Picture reference;
    ASSERT_TRUE(drawdemo::ReadPng(
        testsupport::sourceDir() + "/tests/framework/graphics/drawing_demo_reference.png", &reference));
    ASSERT_EQ(reference.width, 64);
    ASSERT_EQ(reference.height, 48);
    int failures = 0;
    for (int y = 0; y < 48; y++)
        for (int x = 0; x < 64; x++) {
            uint32_t a = shrunk.pixels[size_t(y) * 64 + size_t(x)],
                     b = reference.pixels[size_t(y) * 64 + size_t(x)];
            for (int c = 0; c < 3; c++) {
                int diff = std::abs(int((a >> (8 * c)) & 0xFF) - int((b >> (8 * c)) & 0xFF));
                // The counter moves only for a channel that is off by more than 6, and the first
                // ten of these are reported, so a wholly different picture does not flood the
                // output.
                if (diff > 6 && failures++ < 10)
                    ADD_FAILURE() << "block " << x << "," << y << " channel " << c << " differs by " << diff;
            }
        }
}

} // namespace
