#include "FakeWindow.h"

#include "engine/window/KWindow.h"

#include "platform/window/Window.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <SDL.h>
#endif

#include <cstring>

namespace {

struct AspectCase {
    int32_t w, h, desktopW, desktopH;
    bool letterboxed, widescreen;
    float zoom;
    int32_t actualW, actualH, offsetX, offsetY;
};

TEST(AspectCorrection, FullScreenScalesAndCentresTheGame) {
    const std::vector<AspectCase> cases = {
        {800, 600, 1920, 1080, true, true, 1.8f, 1440, 1080, 240, 0},
        {1024, 768, 1280, 1024, true, false, 1.25f, 1280, 960, 0, 32},
        {800, 600, 1600, 1200, true, true, 2.0f, 1600, 1200, 0, 0},
        {800, 600, 2560, 1080, false, false, 1.0f, 800, 600, 0, 0},
        // single precision: 1.28 x 800 must come out as 1024, not 1023
        {800, 600, 1024, 800, true, false, 1.28f, 1024, 768, 0, 16},
        // a desktop a hair narrower than the game keeps the game's own size
        {800, 600, 1330, 1000, false, false, 1.0f, 800, 600, 0, 0},
    };
    for (const AspectCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " on " << c.desktopW << "x" << c.desktopH);
        KAspectResult r = KWindow::computeAspectCorrection(c.w, c.h, false, true, c.desktopW, c.desktopH);
        EXPECT_EQ(r.letterboxed, c.letterboxed);
        EXPECT_EQ(r.widescreen, c.widescreen);
        EXPECT_FLOAT_EQ(r.zoom, c.zoom);
        EXPECT_EQ(r.actualWidth, c.actualW);
        EXPECT_EQ(r.actualHeight, c.actualH);
        EXPECT_EQ(r.offsetX, c.offsetX);
        EXPECT_EQ(r.offsetY, c.offsetY);
        EXPECT_EQ(r.backBufferWidth, c.letterboxed ? c.desktopW : c.w);
        EXPECT_EQ(r.backBufferHeight, c.letterboxed ? c.desktopH : c.h);
    }
    // Windowed, or without aspect correction, nothing changes.
    for (bool windowed : {true, false}) {
        KAspectResult r =
            KWindow::computeAspectCorrection(800, 600, windowed, !windowed ? false : true, 1920, 1080);
        EXPECT_FALSE(r.letterboxed);
        EXPECT_EQ(r.actualWidth, 800);
        EXPECT_EQ(r.backBufferWidth, 800);
    }
}

TEST(AspectCorrection, PointerClipAndLetterbox) {
    KAspectResult wide = KWindow::computeAspectCorrection(800, 600, false, true, 1920, 1080);
    KPointerClip shown = KWindow::computePointerClip(800, 600, wide);
    EXPECT_EQ(shown.x1, 240);
    EXPECT_EQ(shown.y1, 0);
    EXPECT_EQ(shown.x2, 240 + 1440 - 1);
    EXPECT_EQ(shown.y2, 1079);
    EXPECT_EQ(shown.letterboxX, 240);
    EXPECT_FLOAT_EQ(shown.letterboxZoom, 600.0f / 1080.0f);

    KAspectResult none = KWindow::computeAspectCorrection(800, 600, true, true, 1920, 1080);
    KPointerClip windowed = KWindow::computePointerClip(800, 600, none);
    EXPECT_EQ(windowed.x2, 799);
    EXPECT_FLOAT_EQ(windowed.letterboxZoom, 1.0f);
}

// A 1024 x 768 game in full screen with the 4:3 correction: where the pointer is on the screen
// becomes a game position with the letterbox's offsets and zoom taken out once, whether the
// system pointer shows or the game draws its own cursor. The drawn area's left edge is game x 0,
// its top y 0, its far corner the game's last pixel; the full-screen window sits at the screen's
// corner, so window and screen pixels are one.
TEST(AspectCorrection, ThePointerOnTheScreenBecomesAGamePosition) {
    struct Case {
        int32_t desktopW, desktopH;
        int screenX, screenY;
        int32_t gameX, gameY;
    };
    const Case cases[] = {
        {1280, 800, 107, 0, 0, 0},       // the left bar's inner edge
        {1280, 800, 640, 400, 511, 384}, // the middle of the screen
        {1280, 800, 1172, 799, 1022, 767},
        {1280, 800, 20, 300, -83, 288}, // on the bar: left of the picture
        {1920, 1080, 240, 0, 0, 0},
        {1920, 1080, 1679, 1079, 1023, 767},
        {1280, 1024, 0, 32, 0, 0}, // bars above and below
        {1280, 1024, 640, 512, 512, 384},
        {1024, 768, 500, 300, 500, 300}, // the game's own shape: no letterbox
    };
    FakeWindow window;
    ASSERT_TRUE(window.createGameWindow(1024, 768, 32, false, "letterbox", 0));
    for (bool ownCursor : {false, true}) {
        KMiscTools::setPointerHidden(ownCursor);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.desktopW << "x" << c.desktopH << ", screen " << c.screenX
                                            << "," << c.screenY << (ownCursor ? ", own cursor" : ""));
            KAspectResult aspect =
                KWindow::computeAspectCorrection(1024, 768, false, true, c.desktopW, c.desktopH);
            // Reports a letterbox whenever the pointer must be mapped.
            EXPECT_EQ(window.takeFullScreenAspect(aspect),
                      aspect.offsetX != 0 || aspect.offsetY != 0 || aspect.zoom != 1.0f);
            platform::warpPointer(window.getWindowHandle(), c.screenX, c.screenY);
            EXPECT_EQ(KInputPoll::getMouseX(), c.gameX);
            EXPECT_EQ(KInputPoll::getMouseY(), c.gameY);
        }
    }
    KMiscTools::setPointerHidden(false);
}

// A window going full screen sits at the screen's corner wherever it stood before, also where
// no window manager places it: the pointer put at a place on the screen reaches the window at that
// same place. Needs a real display (SDL_VIDEODRIVER=x11, for example on Xvfb without a window
// manager); the off-screen driver used by CI has no screen to be off.
TEST(FullScreenWindow, SitsAtTheScreensCornerWhereverItStood) {
#ifdef _WIN32
    GTEST_SKIP() << "moves SDL's pointer on an X11 display of the Linux layer";
#else
    FakeWindow window(true);
    ASSERT_TRUE(window.createGameWindow(1024, 768, 32, true, "corner", 0)) << SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        GTEST_SKIP() << "needs a real display, not '" << (driver ? driver : "none") << "'";
    struct Case {
        int windowX, windowY;
        int screenX, screenY;
    };
    const Case cases[] = {{128, 16, 200, 300}, {300, 200, 10, 10}, {0, 0, 640, 400}};
    platform::WindowHandle handle = window.getWindowHandle();
    auto settle = [&] {
        for (int i = 0; i < 30; ++i) {
            window.processEvents();
            SDL_Delay(10);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window at " << c.windowX << "," << c.windowY);
        platform::setWindowFullScreen(handle, false);
        platform::setWindowPosition(handle, c.windowX, c.windowY);
        settle();
        platform::setWindowClientSize(handle, platform::desktopWidth(), platform::desktopHeight());
        ASSERT_TRUE(platform::setWindowFullScreen(handle, true));
        settle();
        SDL_WarpMouseGlobal(c.screenX, c.screenY);
        settle();
        int x = -1, y = -1;
        ASSERT_TRUE(platform::getPointerPosition(handle, x, y));
        EXPECT_EQ(x, c.screenX);
        EXPECT_EQ(y, c.screenY);
    }
#endif
}

struct PointerCase {
    int32_t offsetX, offsetY;
    float zoom;
    int clientX, clientY;
    int32_t mouseX, mouseY, cursorX, cursorY;
};

TEST(PointerMapping, ClientToGameThroughTheLetterbox) {
    FakeWindow window;
    ASSERT_TRUE(window.createGameWindow(800, 600, 32, true, "pointer", 0));
    const std::vector<PointerCase> cases = {
        {0, 48, 1.0f, 10, 48, 10, 0, 10, 0},
        {0, 48, 1.0f, 10, 40, 10, -8, 10, -7}, // above the picture: negative, not clamped
        {0, 0, 2.0f, 10, 10, 20, 20, 21, 21},
        {0, 0, 0.5f, 3, 3, 1, 1, 1, 1},
        {240, 0, 600.0f / 1080.0f, 240 + 540, 540, 300, 300, 300, 300},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clientX << "," << c.clientY << " zoom " << c.zoom);
        KInputPoll::setLetterbox(c.offsetX, c.offsetY, c.zoom);
        platform::warpPointer(window.getWindowHandle(), c.clientX, c.clientY);
        EXPECT_EQ(KInputPoll::getMouseX(), c.mouseX);
        EXPECT_EQ(KInputPoll::getMouseY(), c.mouseY);
        EXPECT_EQ(KInputPoll::getCursorX(), c.cursorX);
        EXPECT_EQ(KInputPoll::getCursorY(), c.cursorY);
    }

    EXPECT_FALSE(KInputPoll::setLetterbox(240, 0, 600.0f / 1080.0f));
    EXPECT_TRUE(KInputPoll::setLetterbox(240, 0, 1.0f));
    EXPECT_TRUE(KInputPoll::setLetterbox(0, 0, 1.0f));

    KInputPoll::setMousePosition(123, 45);
    EXPECT_EQ(KInputPoll::getMouseX(), 123);
    EXPECT_EQ(KInputPoll::getMouseY(), 45);

    // Without a window every pointer query is 0.
    KInputPoll::releaseWindow();
    EXPECT_EQ(KInputPoll::getMouseX(), 0);
    EXPECT_EQ(KInputPoll::getCursorY(), 0);
}

TEST(PointerMapping, ShowAndHideDriveTheDisplayCountToItsThreshold) {
    KInputPoll::hidePointer();
    KInputPoll::hidePointer();
    EXPECT_TRUE(KMiscTools::isPointerHidden());
    EXPECT_LT(platform::pointerDisplayCount(), 0);
    KInputPoll::showPointer();
    EXPECT_FALSE(KMiscTools::isPointerHidden());
    EXPECT_GE(platform::pointerDisplayCount(), 0);
}

} // namespace
