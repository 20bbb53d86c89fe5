#pragma once

#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// An OpenGL game window made through the renderer factory, so pictures made afterwards belong
// to the OpenGL renderer; the back buffer can be read back.
class GLTestWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        logPath = temp.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
        window.reset(KRendererFactory::createWindow(K_RENDERER_OPENGL, false));
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->createGameWindow(1024, 768, 32, true, "Kelvara test"));
        window->setClearColor(0, 0, 0, 1);
        window->setWorldView(0, 0, 0, 1, true);
    }

    void TearDown() override {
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
};
