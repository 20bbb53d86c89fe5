/*
 * Plays through the choice of renderer with different modules kept from loading. Each case sets
 * the environment variable and opens a fresh log before any window is created, then tries the
 * renderers in turn until one makes its window. That window draws a rectangle and saves a picture,
 * from which one pixel is checked. The log is read only after the window is destroyed and the log
 * closed.
 */
#include "engine/graphics/KGraphic.h"
#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// The renderers in the order the game tries them (Direct3D 9, else Direct3D 8, else OpenGL),
// with the modules named in KELVARA_DISABLE_MODULES failing to load, as the same setting makes
// them fail on either system: the first whose window is made draws, and the log names each
// renderer tried.
TEST(RendererOrder, Direct3D9ElseDirect3D8ElseOpenGL) {
    struct Case {
        const char* disabled;
        int32_t kind;
        const char* created;
        const char* refused; // the log lines of the renderers passed over
    };
    // The last case mixes upper and lower case and puts a space after the comma, so the module
    // list has to be matched despite both.
    const Case cases[] = {
        {"", K_RENDERER_D3D9, "D3D9: game window successfully created", nullptr},
        {"d3d9.dll", K_RENDERER_D3D8, "D3D8: game window successfully created", "D3D9: couldn't open d3d9.dll, ERROR"},
        {"D3D9.DLL, d3d8.dll", K_RENDERER_OPENGL, "OpenGL: game window successfully created",
         "D3D8: couldn't open d3d8.dll, ERROR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disabled);
        setenv("KELVARA_DISABLE_MODULES", c.disabled, 1);
        testsupport::TempDir temp;
        const std::string logPath = temp.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
        int32_t chosen = K_RENDERER_NONE;
        {
            std::unique_ptr<KWindow> window;
            for (int32_t kind : {K_RENDERER_D3D9, K_RENDERER_D3D8, K_RENDERER_OPENGL}) {
                window.reset(KRendererFactory::createWindow(kind, false));
                if (window && window->createGameWindow(640, 480, 32, true, "Kelvara order")) {
                    chosen = kind;
                    break;
                }
                // Destroys a window that could not be opened before the next renderer is created,
                // and leaves the pointer null if all of them fail.
                window.reset();
            }
            ASSERT_TRUE(window);
            EXPECT_EQ(KRendererFactory::getRendererType(), c.kind);
            // The chosen renderer draws.
            std::unique_ptr<KGraphic> picture(KRendererFactory::createGraphic());
            window->setClearColor(0, 0, 0, 1);
            window->setWorldView(0, 0, 0, 1, true);
            picture->fillRect(10, 10, 50, 50, 1, 0.5f, 0, 1);
            const std::string shot = temp.file("shot.png");
            ASSERT_TRUE(window->saveBackBuffer(shot.c_str(), KImage::kTypePng, 0, 0));
            const std::string bytes = testsupport::readFile(shot);
            KImage image;
            ASSERT_TRUE(image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                                          bytes.size()));
            ASSERT_EQ(image.getWidth(), 640);
            // Pixel 30,30 is index 30 * 640 + 30 = 19230, well inside the rectangle. Red sits in
            // the lowest byte; green of 0.5 is 127.5 of 255, so both 127 and 128 pass.
            const uint32_t pixel = image.getPixels()[30 * 640 + 30];
            EXPECT_EQ(pixel & 0xFF, 0xFFu);
            EXPECT_NEAR(double((pixel >> 8) & 0xFF), 127.5, 1);
            EXPECT_EQ((pixel >> 16) & 0xFF, 0u);
        }
        KMiscTools::closeLog();
        unsetenv("KELVARA_DISABLE_MODULES");
        EXPECT_EQ(chosen, c.kind);
        const std::string log = testsupport::readFile(logPath);
        EXPECT_NE(log.find(c.created), std::string::npos) << log;
        if (c.refused)
            EXPECT_NE(log.find(c.refused), std::string::npos) << log;
        // Searching backwards from position 0 can only match at the start, so this skips the
        // chosen renderer's own line and requires the others to be absent.
        for (const char* other : {"D3D9: game window successfully", "D3D8: game window successfully",
                                  "OpenGL: game window successfully"})
            if (std::string(c.created).rfind(other, 0) != 0)
                EXPECT_EQ(log.find(other), std::string::npos) << other;
    }
}

} // namespace
