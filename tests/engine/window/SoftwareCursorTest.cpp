#include "engine/system/KInputPoll.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindow.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct Pixel {
    int r, g, b;
};

Pixel readPixel(int x, int y, int height) {
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

// The arrow is drawn with its tip on the pointer: black outline, white inside, clear around.
TEST(SoftwareCursor, DrawnWithItsTipOnThePointer) {
    std::unique_ptr<KWindow> window(KRendererFactory::createWindow(K_RENDERER_OPENGL, false));
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->createGameWindow(64, 64, 32, true, "cursor"));
    platform::warpPointer(window->getWindowHandle(), 20, 10);
    window->setClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    window->setWorldView(0, 0, 0, 1.0f, true);
    KInputPoll::drawSoftwareCursor();
    glFinish();

    struct Probe {
        int x, y;
        Pixel want;
    };
    const Probe probes[] = {
        {20, 10, {0, 0, 0}},       // the tip
        {23, 17, {255, 255, 255}}, // inside the arrow
        {24, 10, {0, 255, 0}},     // beside the tip
        {19, 9, {0, 255, 0}},      // the clear border of the picture
        {40, 40, {0, 255, 0}},     // away from the cursor
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.x << "," << probe.y);
        Pixel got = readPixel(probe.x, probe.y, 64);
        EXPECT_NEAR(got.r, probe.want.r, 48);
        EXPECT_NEAR(got.g, probe.want.g, 48);
        EXPECT_NEAR(got.b, probe.want.b, 48);
    }
}

} // namespace
