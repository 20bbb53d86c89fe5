/*
 * Tests the OpenGL window from capability detection up to full-screen drawing. Detection is fed
 * plain strings and a fake entry point lookup, so it needs no window. The other tests open a
 * window, draw a little, read the back buffer and compare single pixels on both sides of an
 * expected edge, or read the log for the expected messages. A window's last message is written
 * when it is destroyed, so tests that look for it reset the window before they read the log.
 */
#include "engine/graphics/KBatchGL.h"
#include "engine/system/KInputPoll.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindowGL.h"
#include "platform/window/Window.h"
#include "tests/engine/graphics/GLWindowFixture.h"

#include <sstream>

namespace {

// Stands in for a driver that has every function: whatever the name, the result is a non-null
// address. It points at an int, so it is good for null checks but must not be called.
void* findEverything(const char*) {
    static int marker;
    return &marker;
}

// The opposite driver, where each lookup fails.
void* findNothing(const char*) {
    return nullptr;
}

// The first four fields are the driver strings fed in, the last three the results expected. In the
// table below, edgeClamp is 0 without support, 1 for the SGIS extension and 2 for the EXT
// extension or a 2.1 driver that lists neither.
struct CapabilityCase {
    const char* version;
    const char* vendor;
    const char* renderer;
    const char* extensions;
    bool accelerated;
    bool softwareLine;
    int32_t edgeClamp;
};

TEST(KWindowGLCapabilities, DriverAndVersionRules) {
    // Case does not matter in the vendor and renderer names. A "GDI Generic" renderer is what
    // denies acceleration; Microsoft as vendor only sets softwareLine, as the third row shows with
    // accelerated still true. The fifth row has the extension's name as a mere prefix of a longer
    // word, which must not count.
    const CapabilityCase cases[] = {
        {"1.1.0", "Microsoft Corporation", "GDI Generic", "", false, true, 0},
        {"1.1.0", "Someone", "gDi GeNeRiC renderer", "", false, true, 0},
        {"1.1.0", "MICROSOFT CORPORATION", "Direct3D wrapper", "GL_EXT_texture_edge_clamp", true, true, 2},
        {"1.1", "Vendor", "Card", "GL_SGIS_texture_edge_clamp", true, false, 1},
        {"1.1", "Vendor", "Card", "GL_EXT_texture_edge_clamp_not", true, false, 0},
        {"2.1 Mesa", "Vendor", "Card", "", true, false, 2},
        {"", "Vendor", "Card", "", true, false, 0},
    };
    for (const CapabilityCase& c : cases) {
        KGLCapabilities caps =
            KWindowGL::detectCapabilities(c.version, c.vendor, c.renderer, c.extensions, "", &findEverything);
        EXPECT_EQ(caps.accelerated, c.accelerated) << c.renderer;
        EXPECT_EQ(caps.softwareLine, c.softwareLine) << c.renderer;
        EXPECT_EQ(caps.edgeClamp, c.edgeClamp) << c.version << " " << c.extensions;
    }
    // Only the leading number of the version string counts, and an empty string falls back to 1.0.
    EXPECT_DOUBLE_EQ(
        KWindowGL::detectCapabilities("4.5 (Compatibility Profile)", "", "", "", "", &findNothing).version,
        4.5);
    EXPECT_DOUBLE_EQ(KWindowGL::detectCapabilities("", "", "", "", "", &findNothing).version, 1.0);
}

// The same extension strings are tried with both lookups. A feature that needs functions is
// reported only when its name is listed and its functions are found.
TEST(KWindowGLCapabilities, ExtensionsNeedTheirEntryPoints) {
    const char* gl = "GL_ARB_multitexture GL_NV_texture_rectangle GL_ARB_vertex_buffer_object";
    const char* ws = "WGL_EXT_swap_control WGL_ARB_pixel_format WGL_ARB_pbuffer WGL_ARB_render_texture";
    KGLCapabilities with = KWindowGL::detectCapabilities("2.0", "", "", gl, ws, &findEverything);
    EXPECT_TRUE(with.multitexture);
    EXPECT_TRUE(with.textureRectangles);
    EXPECT_TRUE(with.vertexBuffers);
    EXPECT_TRUE(with.pixelBuffers);
    EXPECT_TRUE(with.swapControl);
    // The lookup would find its functions, but no extension string names it.
    EXPECT_FALSE(with.fragmentPrograms);
    KGLCapabilities without = KWindowGL::detectCapabilities("2.0", "", "", gl, ws, &findNothing);
    EXPECT_FALSE(without.multitexture);
    EXPECT_TRUE(without.textureRectangles); // no entry point needed
    EXPECT_FALSE(without.vertexBuffers);
    EXPECT_FALSE(without.pixelBuffers);
    EXPECT_FALSE(without.swapControl);
    // Names must match whole words.
    EXPECT_FALSE(KWindowGL::detectCapabilities("2.0", "", "", "GL_ARB_multitexture_x", "", &findEverything)
                     .multitexture);
}

std::vector<std::string> glMessages(const std::string& log) {
    // Each line is "hh:mm:ss: message".
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    // The time stamp and its separator take ten characters, so "12:34:56: OpenGL: cleaned up"
    // becomes "OpenGL: cleaned up". A line of ten characters or fewer is kept whole.
    while (std::getline(in, line))
        out.push_back(line.size() > 10 ? line.substr(10) : line);
    return out;
}

TEST_F(GLWindowTest, LogsItsCreationAndCleanup) {
    int32_t w = 0, h = 0;
    ASSERT_TRUE(window->getMaxTextureSize(w, h));
    EXPECT_GE(w, 512);
    EXPECT_EQ(window->getActualWindowWidth(), 1024);
    EXPECT_EQ(window->getActualWindowHeight(), 768);
    char adapter[256];
    // The name has to be fetched while the window exists; it is searched for in the log after the
    // window is gone.
    window->getAdapterName(adapter, sizeof(adapter));
    window.reset();
    std::vector<std::string> lines = glMessages(testsupport::readFile(logPath));
    char texturesLine[128];
    // The width is printed twice, so the message is expected to give a square limit.
    snprintf(texturesLine, sizeof(texturesLine), "OpenGL: display adapter supports %dx%d textures", w, w);
    const std::vector<std::string> expected = {
        "OpenGL: creating 1024x768 game window (windowed mode)",
        "OpenGL: game window successfully created, actual size is 1024x768",
        "OpenGL: system supports version 4.5",
        texturesLine,
        "OpenGL: non-square textures are supported",
        "OpenGL: wait for vertical blank is supported",
        "OpenGL: multitexturing is supported",
        "OpenGL: clamp to edge is supported",
        "OpenGL: render targets are supported",
        "OpenGL: VBOs are supported",
        "OpenGL: pixel shaders are supported",
        "OpenGL: cleaned up",
    };
    // Walks the log once and moves on to the next expected line at each match. Other lines may
    // stand in between, but a missing or misplaced one stops the count, and the failure message
    // then names it.
    size_t at = 0;
    for (const std::string& line : lines)
        if (at < expected.size() && line == expected[at])
            at++;
    EXPECT_EQ(at, expected.size()) << "missing or out of order: "
                                   << (at < expected.size() ? expected[at] : "");
    // Checked apart from the list, because the adapter's name differs between machines.
    bool adapterLine = false;
    for (const std::string& line : lines)
        if (line.rfind("OpenGL: display adapter is '", 0) == 0 && line.find(adapter) != std::string::npos)
            adapterLine = true;
    EXPECT_TRUE(adapterLine);
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

// Asks twice and expects the same answer, then draws and captures: if the probe had left another
// context current, the green clear would not show up in this window's back buffer.
TEST_F(GLWindowTest, AccelerationProbeRunsOnceAndKeepsOurContext) {
    bool first = window->isAccelerated();
    EXPECT_EQ(window->isAccelerated(), first);
    // Drawing still reaches this window's back buffer.
    window->setClearColor(0, 1, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
    std::vector<uint32_t> pixels = captureBackBuffer();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x00FF00u);
    std::string log = testsupport::readFile(logPath);
    EXPECT_EQ(log.find("_dezud_test_opengl_acceleration"), std::string::npos);
    size_t creating = 0;
    // Stepping one past each hit keeps the search from finding the same place again. One hit means
    // that only the fixture's own window has logged its creation.
    for (size_t at = 0; (at = log.find("OpenGL: creating", at)) != std::string::npos; at++)
        creating++;
    EXPECT_EQ(creating, 1u);
}

TEST_F(GLWindowTest, ClipRectScissorsTheGameArea) {
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
    KGraphicGL picture;
    // The last two numbers are the right and bottom edges, not a size, and both lie outside the
    // area: column 199 and row 79 are still drawn, column 200 and row 80 are not.
    window->setClipRect(true, 100, 50, 200, 80);
    picture.fillRect(0, 0, 1024, 768, 1, 1, 1, 1);
    window->setClipRect(false, 0, 0, 0, 0);
    std::vector<uint32_t> pixels = captureBackBuffer();
    ASSERT_FALSE(pixels.empty());
    auto at = [&](int x, int y) { return pixels[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF; };
    EXPECT_EQ(at(100, 50), 0xFFFFFFu);
    EXPECT_EQ(at(199, 79), 0xFFFFFFu);
    EXPECT_EQ(at(99, 50), 0u);
    EXPECT_EQ(at(200, 79), 0u);
    EXPECT_EQ(at(100, 49), 0u);
    EXPECT_EQ(at(100, 80), 0u);
}

TEST_F(GLWindowTest, WorldViewMovesTurnsAndZoomsTheGame) {
    KGraphicGL picture;
    auto white = [&](const std::vector<uint32_t>& p, int x, int y) {
        return (p[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF) == 0xFFFFFF;
    };
    window->setClearColor(0, 0, 0, 1);
    // The 10x10 square at the origin moves right by 10 and up by 5, so it covers columns 10 to 19
    // and rows -5 to 4. Only its lower five rows are on screen.
    window->setWorldView(10, 5, 0, 1, true);
    picture.fillRect(0, 0, 10, 10, 1, 1, 1, 1);
    std::vector<uint32_t> moved = captureBackBuffer();
    ASSERT_FALSE(moved.empty());
    // Positive y moves the game up.
    EXPECT_TRUE(white(moved, 10, 0));
    EXPECT_TRUE(white(moved, 19, 4));
    EXPECT_FALSE(white(moved, 9, 2));
    EXPECT_FALSE(white(moved, 15, 5));

    // Half a turn about the centre of the screen sends column x to 1023 - x and row y to 767 - y,
    // so the square lands in the bottom right corner, columns 1014 to 1023 and rows 758 to 767.
    window->setWorldView(0, 0, 180, 1, true);
    picture.fillRect(0, 0, 10, 10, 1, 1, 1, 1);
    std::vector<uint32_t> turned = captureBackBuffer();
    EXPECT_TRUE(white(turned, 1014, 758));
    EXPECT_TRUE(white(turned, 1023, 767));
    EXPECT_FALSE(white(turned, 5, 5));

    // Zoom keeps the centre (512, 384) in place. The left edge at 507 is 5 away from it and ends
    // 10 away, at 502; the right edge goes from 517 to 522, so column 521 is the last one lit.
    window->setWorldView(0, 0, 0, 2, true);
    picture.fillRect(507, 379, 517, 389, 1, 1, 1, 1);
    std::vector<uint32_t> zoomed = captureBackBuffer();
    EXPECT_TRUE(white(zoomed, 502, 374));
    EXPECT_TRUE(white(zoomed, 521, 393));
    EXPECT_FALSE(white(zoomed, 501, 384));
    EXPECT_FALSE(white(zoomed, 522, 384));
    window->resetWorldView();
}

// Opens only the log. Each test makes its own window, because how creation ends, with which mode,
// size or requirements, is part of what is tested.
class GLFullScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        logPath = temp.file("log.txt");
        KMiscTools::enableLog(logPath.c_str(), "test", "1", false);
    }
    void TearDown() override { KMiscTools::closeLog(); }
    // The cases that go full screen at the desktop's own mode are made for the off-screen
    // display's 1024x768 desktop; the Windows tests' virtual display is larger and has no other
    // mode to switch to.
    static bool desktopIs1024x768() {
        return platform::desktopWidth() == 1024 && platform::desktopHeight() == 768;
    }
    testsupport::TempDir temp;
    std::string logPath;
};

TEST_F(GLFullScreenTest, ARefusedModeContinuesWindowed) {
    // The off-screen display has one mode, its desktop's; 800x600 is refused.
    auto window = std::make_unique<KWindowGL>(false);
    // Creation succeeds even though full screen is refused; the game carries on in a window of the
    // size it asked for.
    ASSERT_TRUE(window->createGameWindow(800, 600, 32, false, "full"));
    EXPECT_EQ(window->getActualWindowWidth(), 800);
    // The same refusal, met by a later toggle, is reported to the caller.
    EXPECT_FALSE(window->toggleFullScreen(true));
    window.reset();
    std::string log = testsupport::readFile(logPath);
    EXPECT_NE(log.find("OpenGL: creating 800x600 game window (fullscreen mode)"), std::string::npos);
    EXPECT_NE(log.find("OpenGL: failed to switch to fullscreen, continuing in windowed mode"),
              std::string::npos);
    EXPECT_NE(log.find("OpenGL: game window successfully created, actual size is 800x600"),
              std::string::npos);
    EXPECT_NE(log.find("OpenGL: toggling display mode to fullscreen"), std::string::npos);
}

TEST_F(GLFullScreenTest, TogglesBetweenFullScreenAndWindowed) {
    if (!desktopIs1024x768())
        GTEST_SKIP() << "needs a 1024x768 desktop";
    auto window = std::make_unique<KWindowGL>(false);
    ASSERT_TRUE(window->createGameWindow(1024, 768, 32, false, "full"));
    EXPECT_TRUE(window->toggleFullScreen(false));
    EXPECT_TRUE(window->toggleFullScreen(false));
    EXPECT_TRUE(window->toggleFullScreen(true));
    window.reset();
    std::string log = testsupport::readFile(logPath);
    size_t at = 0;
    for (const char* line :
         {"OpenGL: switched to fullscreen mode, 1024x768x32", "OpenGL: toggling to windowed mode",
          "OpenGL: toggling display mode to fullscreen", "OpenGL: toggled to fullscreen mode, 1024x768x32",
          "OpenGL: switched back to windowed mode", "OpenGL: cleaned up"}) {
        // Each search starts at the previous hit, so the messages must come in this order. After a
        // miss the position stays where it was, and the remaining messages are still checked.
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << line;
        if (found != std::string::npos)
            at = found;
    }
}

} // namespace

namespace {

TEST_F(GLFullScreenTest, UnmetMinimumRequirementsFailAndLeaveNothingBehind) {
    auto window = std::make_unique<KWindowGL>(false);
    // 1 << 30 asks for textures 1073741824 pixels wide, more than the driver offers, so creation
    // has to fail at the requirements check.
    window->setMinimumRequirements(1 << 30, 0, 0);
    EXPECT_FALSE(window->createGameWindow(640, 480, 32, true, "too small"));
    // Both are checked while the failed window object still exists: createGameWindow itself must
    // have withdrawn the registrations, not the destructor.
    EXPECT_EQ(KGraphicGL::stateCache.window, nullptr);
    EXPECT_EQ(KMiscTools::getCurrentWindow(), nullptr);
    window.reset();
    std::string log = testsupport::readFile(logPath);
    EXPECT_NE(log.find("OpenGL: minimum requirement of 1073741824x1073741824 textures not met, ERROR"),
              std::string::npos);
    EXPECT_NE(log.find("OpenGL: cleaned up"), std::string::npos);

    // The next window works as if the failed one had never been.
    auto next = std::make_unique<KWindowGL>(false);
    next->setMinimumRequirements(512, 0, 1);
    ASSERT_TRUE(next->createGameWindow(640, 480, 32, true, "next"));
    EXPECT_EQ(KGraphicGL::stateCache.window, next.get());
}

} // namespace

namespace {

TEST_F(GLFullScreenTest, TheFactoryMakesTheOpenGLRendererAndItsCursorDraws) {
    std::unique_ptr<KWindow> window(KRendererFactory::createWindow(K_RENDERER_OPENGL, false));
    ASSERT_NE(dynamic_cast<KWindowGL*>(window.get()), nullptr);
    ASSERT_TRUE(window->createGameWindow(1024, 768, 32, true, "factory"));
    // Neither call names a renderer; the factory goes by the one recorded when the window was
    // created.
    std::unique_ptr<KGraphic> picture(KRendererFactory::createGraphic());
    std::unique_ptr<KBatch> batch(KRendererFactory::createBatch());
    EXPECT_NE(dynamic_cast<KGraphicGL*>(picture.get()), nullptr);
    EXPECT_NE(dynamic_cast<KBatchGL*>(batch.get()), nullptr);

    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
    KInputPoll::setMousePosition(200, 100);
    KInputPoll::drawSoftwareCursor();
    std::string shot = temp.file("cursor.png");
    ASSERT_TRUE(window->saveBackBuffer(shot.c_str(), KImage::kTypePng, 0, 0));
    std::string bytes = testsupport::readFile(shot);
    KImage image;
    ASSERT_TRUE(image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size()));
    // Counts lit pixels in the 35x35 square from (195, 95), which surrounds the pointer at (200,
    // 100). The cursor's exact shape is left open; more than 20 lit pixels are enough, while the
    // far corner must stay black.
    int lit = 0;
    for (int y = 95; y < 130; y++)
        for (int x = 195; x < 230; x++)
            if (image.getPixels()[size_t(y) * 1024 + size_t(x)] & 0xFFFFFF)
                lit++;
    EXPECT_GT(lit, 20);
    EXPECT_EQ(image.getPixels()[0] & 0xFFFFFF, 0u);
    window->setSoftwareCursor(true);
    window->flipBackBuffer(false);
    // The picture and the batch are released while the window they were used with still exists.
    picture.reset();
    batch.reset();
    window.reset();
    EXPECT_EQ(testsupport::readFile(logPath).find("software cursor could not be loaded"), std::string::npos);
}

} // namespace

namespace {

TEST_F(GLFullScreenTest, LetterboxedFullScreenDrawsTheGameBetweenBars) {
    if (!desktopIs1024x768())
        GTEST_SKIP() << "needs a 1024x768 desktop";
    auto window = std::make_unique<KWindowGL>(false);
    // Has to be set before the window is created, since the drawn size is settled there.
    window->setAspectCorrection(true);
    // 640x400 is wider than the 4:3 desktop: bars above and below.
    ASSERT_TRUE(window->createGameWindow(640, 400, 32, false, "letterbox"));
    // The game is scaled by 1024 / 640 = 1.6, which makes its 400 rows 640 high. The remaining 128
    // rows are split into two bars of 64, so the game covers rows 64 to 703.
    EXPECT_EQ(window->getActualWindowWidth(), 1024);
    EXPECT_EQ(window->getActualWindowHeight(), 640);
    window->flipBackBuffer(false); // draws the bars

    KGraphicGL picture;
    window->setClearColor(1, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true); // clears the game area only
    // A quarter of the game area: 320x200 becomes 512x320 on screen, columns 0 to 511 and rows 64
    // to 383.
    picture.fillRect(0, 0, 320, 200, 0, 0, 1, 1);
    std::vector<uint8_t> rgb(size_t(1024) * 768 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    // Reads the whole screen straight from OpenGL, because saveBackBuffer returns the game's area
    // without the bars.
    glReadPixels(0, 0, 1024, 768, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    auto at = [&](int x, int y) { // y from the top
        // OpenGL stores the bottom row first, so row 0 from the top is row 767 in the buffer.
        const uint8_t* p = rgb.data() + (size_t(767 - y) * 1024 + size_t(x)) * 3;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    };
    const uint32_t red = rgba(255, 0, 0) & 0xFFFFFF, blue = rgba(0, 0, 255) & 0xFFFFFF;
    // Rows 63 and 704 are the bar rows that touch the game; the checks after them take the game's
    // own first and last rows.
    EXPECT_EQ(at(500, 63), 0u);
    EXPECT_EQ(at(500, 704), 0u);
    EXPECT_EQ(at(600, 64), red);
    EXPECT_EQ(at(1023, 703), red);
    EXPECT_EQ(at(0, 64), blue);
    EXPECT_EQ(at(511, 383), blue);
    EXPECT_EQ(at(512, 383), red);
    EXPECT_EQ(at(511, 384), red);

    // Captures come back at the game's size.
    std::string path = temp.file("game.png");
    ASSERT_TRUE(window->saveBackBuffer(path.c_str(), KImage::kTypePng, 0, 0));
    std::string bytes = testsupport::readFile(path);
    KImage image;
    ASSERT_TRUE(image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                                  bytes.size()));
    EXPECT_EQ(image.getWidth(), 640);
    EXPECT_EQ(image.getHeight(), 400);
    // In game coordinates, (100, 100) lies inside the blue 320x200 quarter and (500, 300) outside
    // it.
    EXPECT_EQ(image.getPixels()[size_t(100) * 640 + 100] & 0xFFFFFF, blue);
    EXPECT_EQ(image.getPixels()[size_t(300) * 640 + 500] & 0xFFFFFF, red);
    window.reset();
    std::string log = testsupport::readFile(logPath);
    EXPECT_NE(log.find("OpenGL: enabling 4:3 aspect correction, actual game window resized to 1024x640"),
              std::string::npos);
    EXPECT_NE(log.find("OpenGL: switched to fullscreen mode, 1024x768x32"), std::string::npos);
}

} // namespace
