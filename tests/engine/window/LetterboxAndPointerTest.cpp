#include "FakeWindow.h"

#include "engine/window/KWindow.h"

#include <gtest/gtest.h>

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
    KPointerClip shown = KWindow::computePointerClip(800, 600, wide, false);
    EXPECT_EQ(shown.x1, 240);
    EXPECT_EQ(shown.y1, 0);
    EXPECT_EQ(shown.x2, 240 + 1440 - 1);
    EXPECT_EQ(shown.y2, 1079);
    EXPECT_EQ(shown.letterboxX, 240);
    EXPECT_FLOAT_EQ(shown.letterboxZoom, 600.0f / 1080.0f);

    // With the software cursor the pointer keeps to the top-left game-sized corner, one to one.
    KPointerClip hidden = KWindow::computePointerClip(800, 600, wide, true);
    EXPECT_EQ(hidden.x1, 0);
    EXPECT_EQ(hidden.y1, 0);
    EXPECT_EQ(hidden.x2, 799);
    EXPECT_EQ(hidden.y2, 599);
    EXPECT_EQ(hidden.letterboxX, 0);
    EXPECT_FLOAT_EQ(hidden.letterboxZoom, 1.0f);

    KAspectResult none = KWindow::computeAspectCorrection(800, 600, true, true, 1920, 1080);
    KPointerClip windowed = KWindow::computePointerClip(800, 600, none, false);
    EXPECT_EQ(windowed.x2, 799);
    EXPECT_FLOAT_EQ(windowed.letterboxZoom, 1.0f);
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
