/*
 * Gives OpenGL tests a fresh window with its own log, and reads back what was drawn by saving the
 * back buffer as a PNG and decoding it again. The log opens before the window and closes after it
 * is destroyed, so messages from the window's whole life can reach logPath. The free helpers pack
 * and unpack pixels with red in the low byte, the order captures are compared in.
 */
#pragma once

#include "engine/graphics/KGraphicGL.h"
#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"
#include "engine/window/KWindowGL.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// One OpenGL game window of 1024x768 for a test, logging into a file of its own.
class GLWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logPath = temp.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
        window = std::make_unique<KWindowGL>(false);
        ASSERT_TRUE(window->createGameWindow(1024, 768, 32, true, "Kelvara test"));
    }

    void TearDown() override {
        window.reset();
        KMiscTools::closeLog();
    }

    // The back buffer as 32-bit pixels, top row first, through the window's own capture.
    std::vector<uint32_t> captureBackBuffer() {
        std::string path = temp.file("capture.png");
        EXPECT_TRUE(window->saveBackBuffer(path.c_str(), KImage::kTypePng, 0, 0));
        std::string bytes = testsupport::readFile(path);
        KImage image;
        EXPECT_TRUE(image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size()));
        EXPECT_EQ(image.getWidth(), 1024);
        EXPECT_EQ(image.getHeight(), 768);
        // EXPECT does not stop the test, so a failed decode ends here as an empty vector; callers
        // test for that before indexing.
        if (!image.getPixels())
            return {};
        return std::vector<uint32_t>(image.getPixels(), image.getPixels() + size_t(1024) * 768);
    }

    testsupport::TempDir temp;
    std::string logPath;
    std::unique_ptr<KWindowGL> window;
};

// For example rgba(1, 2, 3) is 0xFF030201.
inline uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16) | ((a & 0xFF) << 24);
}

inline uint32_t channel(uint32_t pixel, int index) {
    return (pixel >> (8 * index)) & 0xFF;
}
