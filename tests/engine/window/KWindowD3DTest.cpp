#include "engine/graphics/KGraphicD3D.h"
#include "engine/graphics/KGraphicD3D9.h"
#include "engine/image/KImage.h"
#include "engine/system/KMiscTools.h"
#include "engine/window/KWindowD3D.h"
#include "engine/window/KWindowD3D9.h"
#include "platform/direct3d/Direct3D9.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> messages(const std::string& log) {
    // Each line is "hh:mm:ss: message".
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line.size() > 10 ? line.substr(10) : line);
    return out;
}

bool startsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

// One Direct3D game window of 1024x768 for a test, logging into a file of its own.
template <class Window> class D3DWindowTest : public ::testing::Test {
  protected:
    using Graphic = typename Window::DeviceTraits::Graphic;

    void SetUp() override {
        logPath = temp.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
        window = std::make_unique<Window>(false);
        ASSERT_TRUE(window->createGameWindow(1024, 768, 32, true, "Kelvara test"));
    }
    void TearDown() override {
        window.reset();
        KMiscTools::closeLog();
    }

    std::string line(const char* text) const { return std::string(Window::DeviceTraits::kPrefix) + text; }

    // The back buffer as 32-bit pixels (red in the low byte), top row first.
    std::vector<uint32_t> capture() {
        KImage image;
        EXPECT_TRUE(window->getBackBufferAsImage(1024, 768, image));
        if (!image.getPixels())
            return {};
        return std::vector<uint32_t>(image.getPixels(), image.getPixels() + size_t(1024) * 768);
    }
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF;
    }

    testsupport::TempDir temp;
    std::string logPath;
    std::unique_ptr<Window> window;
};

using Windows = ::testing::Types<KWindowD3D9, KWindowD3D>;
TYPED_TEST_SUITE(D3DWindowTest, Windows);

TYPED_TEST(D3DWindowTest, LogsItsCreationCapabilitiesAndCleanup) {
    int32_t w = 0, h = 0;
    ASSERT_TRUE(this->window->getMaxTextureSize(w, h));
    EXPECT_GE(w, 512);
    this->window.reset();
    std::vector<std::string> lines = messages(testsupport::readFile(this->logPath));
    char textures[96];
    std::snprintf(textures, sizeof(textures), "display adapter supports %dx%d textures", w, h);
    // Full lines, and the starts of the lines that carry the machine's own figures, in order.
    std::vector<std::pair<std::string, bool>> expected = {
        {this->line("creating 1024x768 game window (windowed mode)"), true},
        {this->line("display adapter is '"), false},
        {this->line("display driver is '"), false},
        {this->line("device created successfully"), true},
        {this->line("display adapter uses "), false},
        {this->line("non-square textures are supported"), true},
        {this->line(textures), true},
        {this->line(""), false}, // the VRAM line, checked below
    };
    const char* formats[] = {"X1R5G5B5", "R5G6B5", "A1R5G5B5", "A4R4G4B4", "R8G8B8", "X8R8G8B8", "A8R8G8B8"};
    for (const char* format : formats)
        expected.push_back({this->line(format) + " textures are ", false});
    for (const char* format : formats)
        expected.push_back({this->line(format) + " render targets are ", false});
    expected.push_back({this->line("game window successfully created, actual size is 1024x768"), true});
    expected.push_back({this->line("cleaned up"), true});
    size_t next = 0;
    for (const std::string& text : lines) {
        if (next == 7) {
            unsigned bytes = 0, megabytes = 0;
            if (std::sscanf(text.c_str() + this->line("").size(), "%u bytes (%u MB) of VRAM available",
                            &bytes, &megabytes) == 2 &&
                startsWith(text, this->line(""))) {
                EXPECT_GT(bytes, 0u);
                EXPECT_EQ(megabytes, (bytes + 1048575u) / 1048576u);
                next++;
            }
            continue;
        }
        if (next < expected.size() &&
            (expected[next].second ? text == expected[next].first : startsWith(text, expected[next].first)))
            next++;
    }
    EXPECT_EQ(next, expected.size()) << "missing or out of order: "
                                     << (next < expected.size() ? expected[next].first : "");
    for (const std::string& text : lines)
        EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    // Formats the renderer draws with must be there.
    for (const char* needed : {"A8R8G8B8 textures are supported", "X8R8G8B8 textures are supported",
                               "A8R8G8B8 render targets are supported"}) {
        bool found = false;
        for (const std::string& text : lines)
            found = found || text == this->line(needed);
        EXPECT_TRUE(found) << needed;
    }
}

// A device lost in the middle of a frame: a draw into it draws nothing and marks the window,
// the flip resets the device, logs it and leaves the back buffer black, and the next frame draws
// as before. Lost between frames, the flip keeps it lost once and resets it on the next one.
TYPED_TEST(D3DWindowTest, ForcedLossDuringAFrameResetsAndClearsToBlack) {
    KWindow& window = *this->window;
    typename TestFixture::Graphic picture;
    auto drawFrame = [&] {
        window.setClearColor(0, 1, 0, 1);
        window.setWorldView(0, 0, 0, 1, true);
        picture.fillRect(100, 100, 200, 200, 1, 0, 0, 1);
        std::vector<uint32_t> pixels = this->capture();
        EXPECT_EQ(this->at(pixels, 150, 150), 0x0000FFu);
        EXPECT_EQ(this->at(pixels, 50, 50), 0x00FF00u);
    };
    // The windowed devices discard their back buffer at every present: what the system's device
    // holds after the reset's last present is the system's to choose (Wine's Direct3D 8 shows an
    // older frame), so there only the frames drawn after the reset are compared.
    auto expectBlack = [&] {
        if (platform::kSystemDirect3D)
            return;
        std::vector<uint32_t> cleared = this->capture();
        for (auto [x, y] : {std::pair{50, 50}, {150, 150}, {350, 350}, {1023, 767}})
            EXPECT_EQ(this->at(cleared, x, y), 0u) << x << "," << y;
    };
    drawFrame();

    platform::loseDirect3DDevices();
    picture.fillRect(300, 300, 400, 400, 0, 0, 1, 1);
    EXPECT_TRUE(this->window->isDeviceLost());
    window.flipBackBuffer(false);
    EXPECT_FALSE(this->window->isDeviceLost());
    expectBlack();
    window.flipBackBuffer(false);
    drawFrame();

    window.flipBackBuffer(false);
    platform::loseDirect3DDevices();
    window.flipBackBuffer(false);
    EXPECT_TRUE(this->window->isDeviceLost());
    window.flipBackBuffer(false);
    EXPECT_FALSE(this->window->isDeviceLost());
    expectBlack();
    window.flipBackBuffer(false);
    drawFrame();

    std::vector<std::string> lines = messages(testsupport::readFile(this->logPath));
    int resets = 0;
    for (const std::string& text : lines) {
        resets += text == this->line("device lost, resetting");
        EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
    }
    EXPECT_EQ(resets, 2);
}

} // namespace
