/*
 * Plays short Ogg movies through KVideo on an OpenGL window and checks the pixels that reach the
 * back buffer. A manual clock says which frame is due, updateUntil keeps updating the video until
 * the decoder thread has delivered it, and the tests then blit the video's picture at the top left
 * of the screen. The screen comes back through a PNG file and is compared with the same frame
 * painted directly by moviemaker. Comparisons carry tolerances, because decoded frames only come
 * close to the painted ones.
 */
#include "engine/graphics/KGraphic.h"
#include "engine/image/KImage.h"
#include "engine/system/KRendererFactory.h"
#include "engine/window/KWindowGL.h"
#include "tests/engine/video/VideoFixture.h"
#include "tools/movies/MovieMaker.h"

#include <cstdlib>
#include <memory>

namespace {

// Kept after the headless cases (sources run in name order): once a renderer is recorded,
// every video opened in this process makes an OpenGL picture.
class KVideoGL : public VideoTest {
  protected:
    // The base SetUp opens the log before the window is made, so messages from creating the window
    // have a file to go to.
    void SetUp() override {
        VideoTest::SetUp();
        window.reset(static_cast<KWindowGL*>(KRendererFactory::createWindow(K_RENDERER_OPENGL, false)));
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->createGameWindow(1024, 768, 32, true, "Kelvara video"));
    }
    // The window goes first, while the log is still open. Videos and pictures local to a test body
    // are already destroyed by now, so they never outlive the window they draw with.
    void TearDown() override {
        window.reset();
        VideoTest::TearDown();
    }

    // Saves the back buffer as a PNG in the test's folder and decodes it again. The result is
    // 1024x768 pixels, top row first, or empty when the image is missing or has another size;
    // callers index with a fixed stride of 1024, so they must check for empty first.
    std::vector<uint32_t> capture() {
        std::string path = dir.file("capture.png");
        EXPECT_TRUE(window->saveBackBuffer(path.c_str(), KImage::kTypePng, 0, 0));
        std::string bytes = testsupport::readFile(path);
        KImage image;
        EXPECT_TRUE(image.decodeImage(KImage::kTypePng, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size()));
        if (!image.getPixels() || image.getWidth() != 1024 || image.getHeight() != 768)
            return {};
        return std::vector<uint32_t>(image.getPixels(), image.getPixels() + size_t(1024) * 768);
    }

    std::unique_ptr<KWindowGL> window;
};

// Index 0 is the lowest byte: for 0x00FF00, index 1 gives 255 and indexes 0 and 2 give 0.
int channelOf(uint32_t pixel, int index) {
    return int((pixel >> (8 * index)) & 0xFF);
}

// Mean absolute channel difference of the top-left width x height of the screen against a frame.
double meanDifference(const std::vector<uint32_t>& screen, const std::vector<uint32_t>& frame, int width,
                      int height, int* outliers) {
    double sum = 0;
    *outliers = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The two buffers have different row lengths: with a frame 160 wide, the pixel at x 3,
            // y 2 is screen[2051] but frame[323].
            uint32_t got = screen[size_t(y) * 1024 + size_t(x)];
            uint32_t want = frame[size_t(y) * size_t(width) + size_t(x)];
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                int d = std::abs(channelOf(got, c) - channelOf(want, c));
                sum += d;
                worst = std::max(worst, d);
            }
            // A pixel counts once, by its worst channel, so a small area that is far off shows up
            // here even when the mean hides it.
            if (worst > 24)
                ++*outliers;
        }
    return sum / (3.0 * width * height);
}

TEST_F(KVideoGL, ShownFrameMatchesThePaintedOne) {
    struct Case {
        const char* name;
        int frame;
    } cases[] = {{"plain.ogv", 5}, {"odd.ogv", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const moviemaker::MovieRecipe* recipe = moviemaker::findMovie(c.name);
        ManualClock clock;
        KVideo video;
        std::string path = std::string("res/movies/") + c.name;
        ASSERT_TRUE(video.openStream(path.c_str(), true, nullptr, nullptr, false, false));
        ASSERT_NE(video.getFramePicture(), nullptr);
        EXPECT_FALSE(video.isFrameReady());
        // Frames last 40 ms, and the extra 20 aims at the middle of one: frame 5 is due from 200
        // to 240 ms and the clock stands at 220.
        clock.set(c.frame * 40 + 20);
        ASSERT_TRUE(updateUntil(video, [&] { return video.getCurrentFrame() == c.frame; }));
        ASSERT_TRUE(video.isFrameReady());
        KGraphic* picture = video.getFramePicture();
        EXPECT_EQ(picture->getWidth(), float(recipe->width));
        EXPECT_EQ(picture->getHeight(), float(recipe->height));

        window->setClearColor(0, 0, 0, 1);
        window->setWorldView(0, 0, 0, 1, true);
        picture->blitRect(0, 0, float(recipe->width), float(recipe->height), 0, 0);
        std::vector<uint32_t> screen = capture();
        ASSERT_FALSE(screen.empty());
        window->flipBackBuffer(false);

        int outliers = 0;
        double shown = meanDifference(screen, moviemaker::paintFrame(*recipe, c.frame), recipe->width,
                                      recipe->height, &outliers);
        EXPECT_LT(shown, 3.0);
        // One pixel in fifty may be far off: 409 of the 20480 in a 160x128 frame.
        EXPECT_LE(outliers, recipe->width * recipe->height / 50) << "edges of the moving block may differ";
        int ignored = 0;
        // Neighbouring frames look much alike, so a low difference alone would not prove that the
        // right one is shown; the next frame has to match worse.
        EXPECT_GT(meanDifference(screen, moviemaker::paintFrame(*recipe, c.frame + 1), recipe->width,
                                 recipe->height, &ignored),
                  shown)
            << "the frame after matches worse";
        // Nothing beyond the picture: the row's end and the row below stay clear.
        EXPECT_EQ(screen[size_t(recipe->width)] & 0xFFFFFF, 0u);
        EXPECT_EQ(screen[size_t(recipe->height) * 1024] & 0xFFFFFF, 0u);
    }
}

TEST_F(KVideoGL, MoviePlaysToItsEndAndAgainAfterRewind) {
    ManualClock clock;
    KVideo video;
    ASSERT_TRUE(video.openStream("res/movies/plain.ogv", false, nullptr, nullptr, false, false));
    for (int n = 0; n < 25; ++n) {
        clock.set(n * 40 + 20);
        // Both conditions are needed, since a frame can become the current one without being ready
        // to draw.
        ASSERT_TRUE(updateUntil(video, [&] { return video.getCurrentFrame() == n && video.isFrameReady(); }));
        window->setWorldView(0, 0, 0, 1, true);
        video.getFramePicture()->blitRect(0, 0, 160, 128, 0, 0);
        window->flipBackBuffer(false);
    }
    // The clock still stands at 980 ms, inside frame 24; the end has to be reached by further
    // updates alone.
    EXPECT_TRUE(updateUntil(video, [&] { return video.isEndReached(); }));
    EXPECT_EQ(video.getCurrentFrame(), 24);
    video.rewind();
    EXPECT_FALSE(video.isEndReached());
    EXPECT_TRUE(video.isFrameReady()) << "the last frame stays drawable";
    clock.set(2000);
    // This update takes place at 2000 ms, before the clock moves on, so that the second run counts
    // from there: frame 3 is then due at 2140 ms.
    video.updateFrame();
    clock.set(2000 + 3 * 40 + 20);
    EXPECT_TRUE(updateUntil(video, [&] { return video.getCurrentFrame() == 3; }));
}

// The mask video's red becomes the frame's alpha.
TEST_F(KVideoGL, MaskVideoGivesTheAlpha) {
    ManualClock clock;
    // Declared before the video that is handed a pointer to it, so it is destroyed after that
    // video.
    KVideo mask;
    KVideo video;
    ASSERT_TRUE(mask.openStream("res/movies/mask.ogv", true, nullptr, nullptr, false, false));
    ASSERT_TRUE(video.openStream("res/movies/plain.ogv", true, &mask, nullptr, false, false));
    // A frame whose mask frame is not decoded yet goes by unshown: step on until one is shown.
    int shownAt = -1;
    for (int n = 0; n < 25 && shownAt < 0; ++n) {
        clock.set(n * 40 + 20);
        ASSERT_TRUE(updateUntil(video, [&] { return video.getCurrentFrame() == n; }));
        if (video.isFrameReady())
            shownAt = n;
    }
    ASSERT_GE(shownAt, 0);
    window->setClearColor(0, 0, 0, 1);
    window->setWorldView(0, 0, 0, 1, true);
    // Over a black background, blending leaves the frame's colour scaled by its alpha, so the
    // brightness on screen tells how opaque a pixel is.
    video.getFramePicture()->blitAlphaRect(0, 0, 160, 128, 0, 0);
    std::vector<uint32_t> screen = capture();
    ASSERT_FALSE(screen.empty());
    std::vector<uint32_t> frame = moviemaker::paintFrame(*moviemaker::findMovie("plain.ogv"), shownAt);
    // Left half opaque: the frame itself; far right nearly transparent: nearly black.
    uint32_t left = screen[10 * 1024 + 10], right = screen[10 * 1024 + 158];
    EXPECT_NEAR(channelOf(left, 1), channelOf(frame[10 * 160 + 10], 1), 12);
    EXPECT_LT(channelOf(right, 1), channelOf(frame[10 * 160 + 158], 1) / 2);
}

} // namespace
