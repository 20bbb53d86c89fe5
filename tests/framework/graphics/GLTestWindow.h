#pragma once

#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// An OpenGL game window made through the renderer factory, so pictures made afterwards belong
// to the OpenGL renderer; the back buffer can be read back.
class GLWindowBase : public ::testing::Test {
  protected:
    bool OpenWindow() {
        logPath = temp.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
        window.reset(KRendererFactory::createWindow(rendererKind, false));
        if (!window || !window->createGameWindow(1024, 768, 32, true, "Kelvara test"))
            return false;
        window->setClearColor(0, 0, 0, 1);
        window->setWorldView(0, 0, 0, 1, true);
        return true;
    }

    void CloseWindow() {
        window.reset();
        KMiscTools::closeLog();
    }

    // The back buffer, top row first, red in the low byte.
    std::vector<uint32_t> Capture() {
        std::string path = temp.file("capture.png");
        EXPECT_TRUE(window->saveBackBuffer(path.c_str(), KImage::kTypePng, 0, 0));
        std::string bytes = testsupport::readFile(path);
        KImage image;
        EXPECT_TRUE(image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size()));
        if (!image.getPixels() || image.getWidth() != 1024 || image.getHeight() != 768)
            return std::vector<uint32_t>(size_t(1024) * 768, 0);
        return std::vector<uint32_t>(image.getPixels(), image.getPixels() + size_t(1024) * 768);
    }

    static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[size_t(y) * 1024 + size_t(x)] & 0x00FFFFFFu;
    }

    testsupport::TempDir temp;
    std::string logPath;
    std::unique_ptr<KWindow> window;
    // The renderer the window is made for; a fixture of another renderer sets it first.
    int32_t rendererKind = K_RENDERER_OPENGL;
};

// The window lives for the whole case.
class GLTestWindow : public GLWindowBase {
  protected:
    void SetUp() override { ASSERT_TRUE(OpenWindow()); }
    void TearDown() override { CloseWindow(); }
};

// Each case runs in a child process with its own window, and the child leaves without the
// exit-time leak check: the display's rasteriser threads may still be winding down then, and
// the checker does not always survive stopping them. Sanitizer errors still fail the child.
class IsolatedGLWindow : public GLWindowBase {
  protected:
    void Isolated(const std::function<void()>& body) {
        testsupport::ChildResult result = testsupport::runInChild([&] {
            if (!OpenWindow()) {
                ADD_FAILURE() << "no OpenGL window";
                return 1;
            }
            body();
            CloseWindow();
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
        EXPECT_TRUE(result.exited) << "ended by signal or exception " << result.signal << "\n" << result.output;
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }
};
