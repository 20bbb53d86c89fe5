/*
 * Checks ease(), which maps a transition, an equation and a fraction of elapsed time to a fraction
 * of progress. Two tests sweep the shared table of curves, one for exact end points and one for
 * steady progress. A third compares single points with values worked out by hand and checks
 * overshoot and symmetry.
 */
#include "platform/tween/Easing.h"

#include <gtest/gtest.h>

#include <string>

using namespace tween;

namespace {

// The monotonic flag is false for curves that overshoot or bounce, and the steady progress test
// skips those.
struct Curve {
    short transition;
    const char* name;
    bool monotonic;
};

const Curve curves[] = {
    {LINEAR, "linear", true}, {SINE, "sine", true},      {QUINT, "quint", true},      {QUART, "quart", true},
    {QUAD, "quad", true},     {EXPO, "expo", true},      {ELASTIC, "elastic", false}, {CUBIC, "cubic", true},
    {CIRC, "circ", true},     {BOUNCE, "bounce", false}, {BACK, "back", false},
};
// Together with the 11 curves these give 33 combinations.
const short equations[] = {EASE_IN, EASE_OUT, EASE_IN_OUT};

TEST(Easing, EveryEquationHitsItsEndPointsAndApproachesThemSmoothly) {
    for (const Curve& curve : curves) {
        for (short equation : equations) {
            SCOPED_TRACE(std::string(curve.name) + " equation " + std::to_string(equation));
            // The ends are compared exactly, so that a finished movement lands on its target
            // without a rounding error.
            EXPECT_EQ(ease(curve.transition, equation, 0.0f), 0.0f);
            EXPECT_EQ(ease(curve.transition, equation, 1.0f), 1.0f);
            // Out of range fractions are held at the ends.
            EXPECT_EQ(ease(curve.transition, equation, -0.5f), 0.0f);
            EXPECT_EQ(ease(curve.transition, equation, 1.5f), 1.0f);
            // No jump at either end: the curve itself arrives there.
            EXPECT_NEAR(ease(curve.transition, equation, 0.000001f), 0.0f, 0.01f);
            // The tolerance is far wider than the distance from the end because circ is very steep
            // there: 0.000001 before the end, its ease-in is still about 0.0014 short.
            EXPECT_NEAR(ease(curve.transition, equation, 0.999999f), 1.0f, 0.01f);
        }
    }
}

TEST(Easing, CurvesWithoutOvershootNeverTurnBackNorLeaveTheRange) {
    for (const Curve& curve : curves) {
        if (!curve.monotonic)
            continue;
        for (short equation : equations) {
            SCOPED_TRACE(std::string(curve.name) + " equation " + std::to_string(equation));
            float previous = 0.0f;
            for (int i = 1; i <= 1000; ++i) {
                // Dividing the counter each time avoids adding up rounding errors, and the last
                // sample is exactly 1.
                const float value = ease(curve.transition, equation, static_cast<float>(i) / 1000.0f);
                ASSERT_GE(value, previous) << "at " << i;
                ASSERT_LE(value, 1.0f);
                previous = value;
            }
        }
    }
}

TEST(Easing, ShapesOfTheCurves) {
    struct Case {
        short transition;
        short equation;
        float fraction;
        float expected;
    };
    // Quad ease-out at 0.5 is 1 - 0.5 * 0.5 = 0.75. Quad in-out at 0.25 runs the ease-in at double
    // speed and half height: 0.5 * 0.5 / 2 = 0.125. Expo gives 2 to the power -5, and 1 / 2.75 is
    // where bounce first touches the end.
    const Case cases[] = {
        {LINEAR, EASE_IN, 0.3f, 0.3f},      {QUAD, EASE_IN, 0.5f, 0.25f},
        {QUAD, EASE_OUT, 0.5f, 0.75f},      {CUBIC, EASE_IN, 0.5f, 0.125f},
        {QUART, EASE_IN, 0.5f, 0.0625f},    {QUINT, EASE_IN, 0.5f, 0.03125f},
        {SINE, EASE_IN_OUT, 0.5f, 0.5f},    {QUAD, EASE_IN_OUT, 0.25f, 0.125f},
        {EXPO, EASE_IN, 0.5f, 0.03125f},    {BOUNCE, EASE_OUT, 1.0f / 2.75f, 1.0f},
        {CIRC, EASE_OUT, 0.5f, 0.8660254f}, {42, EASE_IN, 0.3f, 0.3f}, // unknown transition: linear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.transition) + "/" + std::to_string(c.equation));
        EXPECT_NEAR(ease(c.transition, c.equation, c.fraction), c.expected, 1e-5f);
    }
    // The overshooting curves do leave the range on the way.
    EXPECT_LT(ease(BACK, EASE_IN, 0.2f), 0.0f);
    // Each fraction is picked from the stretch where its curve lies outside 0 to 1.
    EXPECT_GT(ease(BACK, EASE_OUT, 0.8f), 1.0f);
    EXPECT_GT(ease(ELASTIC, EASE_OUT, 0.1f), 1.0f);
    // In-out curves are point-symmetric about the middle.
    for (const Curve& curve : curves)
        EXPECT_NEAR(ease(curve.transition, EASE_IN_OUT, 0.3f) + ease(curve.transition, EASE_IN_OUT, 0.7f),
                    1.0f, 1e-5f)
            << curve.name;
}

} // namespace
