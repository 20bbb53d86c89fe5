/*
 * Draws three kinds of bar into a recorder and compares the text of the logged calls, so
 * placement, source rectangles and triangle counts are checked without a screen. The images are
 * blank sheets whose size and grid fix the expected numbers: a picture is centred on the point
 * given to Draw, and rows or columns select a cel. The pulsing button is also stepped through time
 * in 10 ms updates and its scale compared with the tween curves. A last test checks a fast vector
 * normalisation against the exact square root.
 */
#include "game/road/NormalizeFast.h"
#include "game/items/ProgressButtonBar.h"
#include "game/items/RoundBar.h"
#include "game/creatures/SimpleProgressBar.h"

#include "tests/game/board/BoardTestSupport.h"

#include <cmath>

namespace {

using boardtest::RecordingGraphics;
using boardtest::Sized;

// The bar keeps raw pointers, so the fixture owns the images and declares them before the bar,
// which makes them outlive it. The names given to the recorder are the labels that appear in the
// expected calls.
class RoundBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g.names = {{a.get(), "A"}, {b.get(), "B"}, {c.get(), "C"}, {texture.get(), "T"}};
        bar.imageA = a.get();
        bar.rowA = 0;
        bar.imageB = b.get();
        bar.rowB = 1;
        bar.imageC = c.get();
        bar.rowC = 2;
        bar.progressTexture = texture.get();
    }
    // Three rows make the cels of A and B 40x40 and those of C 20x20. Centred on 100,50 they land
    // at 80,30 and 90,40.
    std::unique_ptr<Pine::PineImage> a = Sized(40, 120, 3), b = Sized(40, 120, 3), c = Sized(20, 60, 3),
                                     texture = Sized(36, 36);
    RecordingGraphics g;
    Pine::RoundBar bar;
};

TEST_F(RoundBarTest, EachStateDrawsItsRingsAndSector) {
    // A full circle is 64 triangles and the count is cut down to a whole number: 0.999 gives 63.9,
    // so 63, and only 1.0 gives 64. At zero progress the ring is drawn but no triangle call is
    // made. States 0 and 6 draw nothing.
    struct Case {
        int state;
        float progress;
        std::vector<std::string> calls;
    } cases[] = {
        {0, 0.5f, {}},
        {1, 0.5f, {"cel B 80,30 c0 r1"}},
        {2, 0.5f, {"cel A 80,30 c0 r0"}},
        {3, 0.5f, {"cel A 80,30 c0 r0", "triangles T 32"}},
        {3, 0.0f, {"cel A 80,30 c0 r0"}},
        {3, 0.999f, {"cel A 80,30 c0 r0", "triangles T 63"}},
        {3, 1.0f, {"cel A 80,30 c0 r0", "triangles T 64"}},
        {4, 0.25f, {"cel B 80,30 c0 r1", "triangles T 16"}},
        {5, 0.5f, {"cel A 80,30 c0 r0", "cel C 90,40 c0 r2"}},
        {6, 0.5f, {}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(testing::Message() << "state " << item.state << " progress " << item.progress);
        g.calls.clear();
        bar.state = item.state;
        bar.progress = item.progress;
        bar.Draw(&g, 100, 50);
        EXPECT_EQ(g.calls, item.calls);
    }
    // Progress is still 0.5 from the last case, so state 3 would add 32 triangles if image C were
    // set.
    g.calls.clear();
    bar.imageC = nullptr;
    bar.state = 3;
    bar.Draw(&g, 100, 50);
    EXPECT_EQ(g.calls, (std::vector<std::string>{"cel A 80,30 c0 r0"})) << "no sector without image C";
}

// Half full: a fan from 12 o'clock clockwise over the right half, textured from the same circle.
TEST_F(RoundBarTest, TheSectorFansClockwiseFromTwelveOClock) {
    bar.state = 3;
    bar.progress = 0.5f;
    bar.Draw(&g, 100, 50);
    // 32 separate triangles of three vertices, with no vertices shared between them.
    ASSERT_EQ(g.triangles.size(), 96u);
    const float step = 3.14159265f / 32;
    for (int i = 0; i < 32; ++i) {
        const Pine::PineTriVertex* v = &g.triangles[size_t(i) * 3];
        EXPECT_FLOAT_EQ(v[0].x, 100);
        EXPECT_FLOAT_EQ(v[0].y, 50);
        EXPECT_FLOAT_EQ(v[0].u, 0.5f);
        EXPECT_FLOAT_EQ(v[0].v, 0.5f);
        for (int corner = 1; corner <= 2; ++corner) {
            // Corner 1 lies at i steps and corner 2 at i + 1, so neighbouring triangles meet
            // without a gap. The first edge is at angle 0, the point 100,32, because y grows
            // downwards and the cosine is subtracted.
            const float angle = (i + corner - 1) * step;
            // The radius 18 is half the 36 pixel texture.
            EXPECT_NEAR(v[corner].x, 100 + 18 * std::sin(angle), 1e-3);
            EXPECT_NEAR(v[corner].y, 50 - 18 * std::cos(angle), 1e-3);
            EXPECT_NEAR(v[corner].u, 0.5f + 0.5f * std::sin(angle), 1e-5);
            EXPECT_NEAR(v[corner].v, 0.5f - 0.5f * std::cos(angle), 1e-5);
        }
        for (int corner = 0; corner < 3; ++corner)
            EXPECT_EQ(v[corner].color, 0xFFFFFFFFu);
    }
    // The last edge points straight down.
    EXPECT_NEAR(g.triangles.back().x, 100, 1e-3);
    EXPECT_NEAR(g.triangles.back().y, 68, 1e-3);
}

TEST(SimpleProgressBar, FillsAcrossOrFromTheBottomUp) {
    auto background = Sized(12, 96, 2), fill = Sized(12, 96, 2);
    RecordingGraphics g;
    g.names = {{background.get(), "bg"}, {fill.get(), "fill"}};
    Pine::SimpleProgressBar bar;
    bar.background = background.get();
    bar.backgroundRow = 0;
    bar.fill = fill.get();
    bar.fillRow = 1;
    // Cels are 12x48, so centring on 50,100 gives 44,76, and the fill's row 1 starts at source y
    // 48. A vertical bar at 0.25 shows the lowest 12 pixels: 36 are skipped both on screen (76 +
    // 36 = 112) and in the source (48 + 36 = 84). At zero or below even the background is left
    // out.
    struct Case {
        bool vertical;
        float value;
        std::vector<std::string> calls;
    } cases[] = {
        {false, 0.0f, {}},
        {true, -0.5f, {}},
        {false, 0.5f, {"cel bg 44,76 c0 r0", "src fill 44,76 0,48,6,48"}},
        {false, 1.0f, {"cel bg 44,76 c0 r0", "src fill 44,76 0,48,12,48"}},
        {true, 0.25f, {"cel bg 44,76 c0 r0", "src fill 44,112 0,84,12,12"}},
        {true, 1.0f, {"cel bg 44,76 c0 r0", "src fill 44,76 0,48,12,48"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(testing::Message() << (item.vertical ? "vertical " : "across ") << item.value);
        g.calls.clear();
        bar.vertical = item.vertical;
        bar.value = item.value;
        bar.Draw(&g, 50, 100);
        EXPECT_EQ(g.calls, item.calls);
    }
}

TEST(ProgressButtonBar, AButtonThatPulsesOrABarThatFills) {
    // Button cels are 48x48, so state 1 in row 2 starts at 48,96. Bar cels are 64x12, and a fill
    // of 0.25 is 16 pixels wide.
    auto buttons = Sized(144, 144, 3, 3), bar = Sized(64, 24, 2);
    RecordingGraphics g;
    g.names = {{buttons.get(), "buttons"}, {bar.get(), "bar"}};
    Pine::ProgressButtonBar button;
    button.buttonImage = buttons.get();
    button.buttonRow = 2;
    button.barBackground = bar.get();
    button.barBackgroundCel = 0;
    button.barFill = bar.get();
    button.barFillRow = 1;
    button.fillValue = 0.25f;

    button.Draw(&g, 100, 100);
    EXPECT_TRUE(g.calls.empty()) << "hidden";
    button.mode = Pine::ProgressButtonBar::MODE_BUTTON;
    button.buttonState = 1;
    button.Draw(&g, 100, 100);
    button.mode = Pine::ProgressButtonBar::MODE_PROGRESS;
    button.Draw(&g, 100, 100);
    // The log is not cleared between the two draws, so the button's call comes first and the bar's
    // two follow.
    EXPECT_EQ(g.calls, (std::vector<std::string>{"transform buttons 100,100 48,96,48,48", "cel bar 68,94 #0",
                                                 "src bar 68,94 0,12,16,12"}));

    // The pulse: shrink 500 ms, grow 500 ms, a 40 ms pause. The kit completes a tween on the
    // step after it reaches its target, so at 10 ms steps each phase starts 10 ms after the last
    // one ended: a cycle of 1070 ms.
    button.StartPulse();
    // Elapsed time counts from the start of the phase, not of the pulse.
    auto shrink = [](float elapsed) {
        return boardtest::Tweened(tween::SINE, tween::EASE_IN_OUT, 1.0f, 0.8f, elapsed, 500);
    };
    auto grow = [](float elapsed) {
        return boardtest::Tweened(tween::SINE, tween::EASE_IN_OUT, 0.8f, 1.0f, elapsed, 500);
    };
    // Growing starts at 510, so 770 is 260 ms into it and 1010 its end. The pause runs from 1020,
    // and the next shrink starts at 1070, which makes 1080 its first 10 ms.
    struct Row {
        int time;
        float scale;
    } rows[] = {
        {0, 1.0f},    {250, shrink(250)}, {500, 0.8f},        {510, 0.8f},  {520, grow(10)}, {770, grow(260)},
        {1010, 1.0f}, {1070, 1.0f},       {1080, shrink(10)}, {1570, 0.8f}, {1580, 0.8f},    {1590, grow(10)},
    };
    int time = 0;
    for (const Row& row : rows) {
        // Time carries over from row to row, so the rows must be in ascending order and in
        // multiples of 10.
        for (; time < row.time; time += 10)
            button.Update(10);
        EXPECT_NEAR(button.scale, row.scale, 1e-4) << row.time;
    }
}

// The inputs cover negative parts, a zero part, very short and very long vectors, and one already
// of unit length. For 3,4 the length is 5 and the result must be within 0.002 of 0.6,0.8.
TEST(NormalizeFast, UnitLengthWithinTheFastRootsError) {
    struct Case {
        float x, y;
    } cases[] = {{3, 4}, {-5, 0}, {0, 0.001f}, {1e6f, -1e6f}, {0.6f, 0.8f}, {-2, -7}};
    for (const Case& c : cases) {
        float x = c.x, y = c.y;
        Pine::NormalizeFast(x, y);
        const float length = std::sqrt(c.x * c.x + c.y * c.y);
        EXPECT_NEAR(x, c.x / length, 2e-3) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.y / length, 2e-3) << c.x << "," << c.y;
    }
    // The zero vector has no direction and would make the expected value above a division by zero,
    // so it is checked apart: it must stay exactly zero.
    float x = 0, y = 0;
    Pine::NormalizeFast(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
}

} // namespace
