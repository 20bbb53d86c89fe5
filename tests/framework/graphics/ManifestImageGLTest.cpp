#include "DrawRecording.h"

#include "framework/graphics/FontManager.h"
#include "framework/graphics/ImageManager.h"
#include "framework/graphics/PineTriVertex.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/Utils.h"
#include "tests/framework/graphics/GLTestWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Pine::Graphics;
using Pine::PineImage;
using Pine::PineTriVertex;
using Pine::Rect;

// The start-up group holds fonts too.
class FontsApp : public drawtest::TestApp {
  public:
    void SetFontManager(Pine::FontManager* manager) { fontManager = manager; }
    ~FontsApp() override { fontManager = nullptr; }
};

// Pictures as the game loads them: through the demo manifest, so they are spliced into
// textures the way every picture of the game is.
class ManifestImageGL : public GLTestWindow {
  protected:
    void SetUp() override {
        GLTestWindow::SetUp();
        app.SetWindow(window.get());
        app.SetImageManager(&images);
        app.SetResourceManager(&resources);
        app.SetFontManager(&fonts);
        ASSERT_TRUE(resources.ParseResourcesFile(L"res/xml/resources.xml"))
            << NarrowString(resources.GetErrorText());
        for (const wchar_t* group : {L"INIT", L"MAIN_MENU", L"LEVELS_SHARED"})
            ASSERT_TRUE(resources.LoadGroup(group)) << NarrowString(resources.GetErrorText());
    }
    void TearDown() override {
        Graphics::EndRenderTarget();
        for (const wchar_t* group : {L"INIT", L"MAIN_MENU", L"LEVELS_SHARED"})
            resources.UnloadGroup(group);
        images.DeleteUnused(true);
        app.SetResourceManager(nullptr);
        app.SetFontManager(nullptr);
        app.SetImageManager(nullptr);
        app.SetWindow(nullptr);
        GLTestWindow::TearDown();
    }

    PineImage* Image(const wchar_t* id) { return resources.GetImage(id).GetObject(); }

    // Two triangles covering the picture's first cel at (x, y), at its own size.
    static void DrawAsTriangles(Graphics& g, PineImage* image, float x, float y) {
        const float w = float(image->GetCelWidth()), h = float(image->GetCelHeight());
        const float u = w / float(image->GetWidth()), v = h / float(image->GetHeight());
        const PineTriVertex tl{x, y, 0, 0, 0xFFFFFFFF}, tr{x + w, y, u, 0, 0xFFFFFFFF};
        const PineTriVertex bl{x, y + h, 0, v, 0xFFFFFFFF}, br{x + w, y + h, u, v, 0xFFFFFFFF};
        const PineTriVertex triangles[6] = {tl, tr, bl, bl, tr, br};
        g.DrawTrianglesTex(image, triangles, 2);
    }

    // How many sampled pixels of the block at (x, y) differ from the block at (refX, refY).
    static int Differences(const std::vector<uint32_t>& screen, int refX, int refY, int x, int y, int w,
                           int h) {
        int differing = 0;
        for (int dy = 0; dy < h; dy += 3)
            for (int dx = 0; dx < w; dx += 3) {
                uint32_t a = At(screen, refX + dx, refY + dy), b = At(screen, x + dx, y + dy);
                for (int c = 0; c < 24; c += 8)
                    if (std::abs(int((a >> c) & 0xFF) - int((b >> c) & 0xFF)) > 8) {
                        differing++;
                        break;
                    }
            }
        return differing;
    }

    Pine::ImageManager images;
    Pine::FontManager fonts;
    Pine::ResourceManager resources;
    FontsApp app;
};

// The nine-part box at the picture's own size and the triangle draw show the picture exactly
// as the plain draw does: a dialog background and the cursor (whole in one texture, at an offset)
// and a picture wider than a texture (across textures).
TEST_F(ManifestImageGL, BoxesAndTrianglesShowLoadedPicturesLikeThePlainDraw) {
    for (const wchar_t* id : {L"IMAGE_DLG_POPUP_BG", L"IMAGE_CURSOR", L"IMAGE_MAIN_FRONT"}) {
        SCOPED_TRACE(NarrowString(id));
        PineImage* image = Image(id);
        ASSERT_NE(image, nullptr);
        const int w = image->GetCelWidth(), h = image->GetCelHeight();
        // Side by side when two fit across the window, else one under the other.
        const bool across = 2 * w <= 1024;
        const int boxX = across ? w : 0, boxY = across ? 0 : h, triangleY = across ? h : 2 * h;
        ASSERT_LE(triangleY + h, 768);
        window->setWorldView(0, 0, 0, 1, true);
        {
            Graphics g(nullptr);
            g.SetLinearFilter(false);
            g.DrawImage(image, 0, 0);
            g.DrawImageBox(Rect(boxX, boxY, w, h), image);
            DrawAsTriangles(g, image, 0, float(triangleY));
            Graphics::EndRenderTarget();
        }
        auto screen = Capture();
        int lit = 0;
        for (int y = 0; y < h; y += 3)
            for (int x = 0; x < w; x += 3)
                lit += At(screen, x, y) != 0;
        EXPECT_GT(lit, w * h / 9 / 10) << "the plain draw shows the picture";
        EXPECT_EQ(Differences(screen, 0, 0, boxX, boxY, w, h), 0) << "box";
        EXPECT_EQ(Differences(screen, 0, 0, 0, triangleY, w, h), 0) << "triangles";
    }
}

} // namespace
