/*
 * Checks the visual effects by feeding them time steps in milliseconds and reading their fields
 * afterwards. For drawing, a subclass replaces DrawImage and records the state of the graphics
 * context at that moment, so no picture is compared. Draw must set up the context, call DrawImage
 * and put the context back, and the fixture checks that last part against the values it set at the
 * start. Blink and SignEffect are tested alone first and then together, as an extra pass over the
 * sign.
 */
#include "framework/effects/BaseEffect.h"
#include "framework/effects/Blink.h"
#include "framework/effects/SignEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Pine::BaseEffect;
using Pine::Blink;
using Pine::Color;
using Pine::Graphics;
using Pine::SignEffect;

// What the context looked like when the picture was drawn.
struct DrawSeen {
    Color color;
    int alpha;
    bool colorize;
    uint32_t drawMode;
    float x, y;
};

// Stands in for the drawing step of the effect it derives from. The explicit this is needed
// because the base is a template parameter, whose members are not found by their bare names.
template <typename Effect> class Recording : public Effect {
  public:
    using Effect::Effect;
    void DrawImage(Graphics& g, float drawX, float drawY) override {
        seen.push_back({g.GetColor(), g.GetAlpha(), g.GetColorizeImages(), g.GetDrawMode(),
                        this->offsetX + this->x + drawX, this->offsetY + this->y + drawY});
    }
    std::vector<DrawSeen> seen;
};

class EffectDraw : public ::testing::Test {
  protected:
    // Values unlike those Draw sets, so that a missing restore shows up. The fourth part of the
    // colour becomes the alpha, and expectContextUntouched repeats these numbers, so change both
    // together.
    EffectDraw() : g(nullptr) {
        image.Create(8, 30);
        g.SetColor(Color(10, 20, 30, 99));
        g.SetDrawMode(1);
    }
    void expectContextUntouched() {
        EXPECT_EQ(g.GetColor().red, 10);
        EXPECT_EQ(g.GetColor().green, 20);
        EXPECT_EQ(g.GetColor().blue, 30);
        EXPECT_EQ(g.GetAlpha(), 99);
        EXPECT_EQ(g.GetDrawMode(), 1u);
        EXPECT_FALSE(g.GetColorizeImages());
    }
    Graphics g;
    Pine::PineImage image;
};

TEST_F(EffectDraw, HiddenOrWithoutImageDrawsNothing) {
    Recording<BaseEffect> effect;
    // The three draws lack, in turn, both conditions, the image, and being shown.
    effect.Draw(g, 0, 0);
    effect.Show();
    effect.Draw(g, 0, 0);
    effect.SetImage(&image);
    effect.Hide();
    effect.Draw(g, 0, 0);
    EXPECT_TRUE(effect.seen.empty());
    expectContextUntouched();
}

TEST_F(EffectDraw, DrawsWhiteColorizedWithTruncatedAlphaAndRestores) {
    Recording<BaseEffect> effect;
    effect.SetImage(&image);
    effect.Show();
    // Cutting off the fraction gives 254, where rounding would give 255.
    effect.alpha = 254.9f;
    effect.x = 5;
    effect.offsetX = 1;
    effect.y = -2;
    effect.Draw(g, 100, 200);
    ASSERT_EQ(effect.seen.size(), 1u);
    const DrawSeen& seen = effect.seen[0];
    EXPECT_EQ(seen.color.red, 255);
    EXPECT_EQ(seen.color.green, 255);
    EXPECT_EQ(seen.color.blue, 255);
    EXPECT_EQ(seen.alpha, 254);
    EXPECT_TRUE(seen.colorize);
    // The recorder adds up offset, own position and draw position: 1 + 5 + 100 = 106, and 0 - 2 +
    // 200 = 198.
    EXPECT_FLOAT_EQ(seen.x, 106);
    EXPECT_FLOAT_EQ(seen.y, 198);
    expectContextUntouched();
}

TEST(BaseEffect, TweensRunOnlyWhileActiveAndTheClockOnlyWhileAnimated) {
    BaseEffect effect;
    tween::TweenerParam move(100, tween::LINEAR, tween::EASE_IN);
    // The tween writes through this pointer, so the effect must outlive it.
    move.addProperty(&effect.x, 100);
    effect.tweener.addTween(move);
    // Not shown yet, so these 50 ms do not count towards the tween's 100.
    effect.Update(50);
    EXPECT_EQ(effect.x, 0);
    effect.Show();
    effect.Update(50);
    EXPECT_NEAR(effect.x, 50, 0.01);
    effect.Hide();
    effect.Update(50);
    EXPECT_NEAR(effect.x, 50, 0.01);
    // Hide keeps the tween: showing again continues it.
    effect.ShowIfInactive();
    effect.Update(50);
    EXPECT_FLOAT_EQ(effect.x, 100);
    EXPECT_EQ(effect.clock, 0);
    effect.animated = true;
    effect.Update(30);
    // Just the last step counts, as the clock stood still before animated was set.
    EXPECT_EQ(effect.clock, 30);
}

TEST(BaseEffect, LastCel) {
    BaseEffect effect;
    Pine::PineImage image;
    image.Create(40, 30);
    image.SetNumRows(3);
    image.SetNumCols(2);
    effect.SetImage(&image);
    effect.SetLastCel();
    // 3 rows of 2 columns make 6 cels, and counting from 0 the last is 5.
    EXPECT_EQ(effect.cel, 5);
}

TEST(Blink, RangeAndSwing) {
    Blink blink;
    EXPECT_FLOAT_EQ(blink.centre, 80);
    EXPECT_FLOAT_EQ(blink.amplitude, 80);
    int lowest = 255, highest = 0;
    for (int i = 0; i < 410; ++i) {
        blink.Update(10, true);
        lowest = std::min(lowest, blink.alpha);
        highest = std::max(highest, blink.alpha);
    }
    EXPECT_EQ(lowest, 0);
    EXPECT_EQ(highest, 160);
    // 4.1 s at 3pi/2 per second is a little over three whole periods.
    EXPECT_EQ(blink.periods, 3);

    struct Case {
        float min, max, centre, amplitude;
    } cases[] = {{200, 300, 250, 5}, {0, 160, 80, 80}, {-40, 20, -10, -10}, {100, 100, 100, 0}};
    for (const Case& c : cases) {
        // The centre is the middle of the range. The amplitude fits the smallest of half the
        // range, 255 less the centre, and the centre: for 200..300 that is the smallest of 50, 5
        // and 250, so 5.
        blink.SetRange(c.min, c.max);
        EXPECT_FLOAT_EQ(blink.centre, c.centre) << c.min << ".." << c.max;
        EXPECT_FLOAT_EQ(blink.amplitude, c.amplitude) << c.min << ".." << c.max;
    }
}

TEST(Blink, FadesOutWhenInactiveAndRestartsFromTheCentre) {
    Blink blink;
    blink.alpha = 3;
    blink.phase = 1.0f;
    // While inactive, each of these updates lowers alpha by 1 and leaves the phase alone until
    // alpha reaches 0.
    blink.Update(10, false);
    EXPECT_EQ(blink.alpha, 2);
    EXPECT_FLOAT_EQ(blink.phase, 1.0f);
    blink.Update(10, false);
    EXPECT_EQ(blink.alpha, 1);
    // An alpha of 1 already counts as invisible.
    EXPECT_FALSE(blink.IsVisible());
    blink.Update(10, false);
    EXPECT_EQ(blink.alpha, 0);
    EXPECT_FLOAT_EQ(blink.phase, 3.1415927f);
    // From pi the sine goes negative: the swing starts downwards from the centre.
    blink.Update(100, true);
    // 0.1 s adds about 0.47 to the phase. The sine of that point is about -0.45, so alpha lands
    // near 80 - 36 = 44.
    EXPECT_LT(blink.alpha, 80);
    EXPECT_GT(blink.alpha, 0);
}

TEST(Blink, PreAndPostDrawSwapTheContextState) {
    Graphics g(nullptr);
    g.SetColor(Color(1, 2, 3, 4));
    g.SetDrawMode(1);
    Blink blink;
    blink.alpha = 77;
    blink.PreDraw(g);
    EXPECT_EQ(g.GetColor().red, 255);
    EXPECT_EQ(g.GetAlpha(), 77);
    // An additive blink switches to draw mode 0; with additive off, below, the mode in use stays.
    EXPECT_EQ(g.GetDrawMode(), 0u);
    blink.PostDraw(g);
    EXPECT_EQ(g.GetColor().red, 1);
    EXPECT_EQ(g.GetAlpha(), 4);
    EXPECT_EQ(g.GetDrawMode(), 1u);
    blink.additive = false;
    blink.PreDraw(g);
    EXPECT_EQ(g.GetDrawMode(), 1u);
    blink.PostDraw(g);
}

TEST(SignEffect, BobsBetweenPlusAndMinusAmplitude) {
    SignEffect sign(6.0f);
    Pine::PineImage image;
    image.Create(10, 31);
    sign.SetImage(&image);
    // Half the image height with the fraction dropped: 31 / 2 gives 15.
    EXPECT_FLOAT_EQ(sign.offsetY, -15);
    sign.Show();
    EXPECT_FLOAT_EQ(sign.y, 6);
    float lowest = 100, highest = -100;
    int lowAt = -1, highAt = -1;
    for (int t = 10; t <= 3000; t += 10) {
        sign.Update(10);
        // The strict comparison keeps the time at which the extreme was first reached, although
        // later swings reach it again.
        if (sign.y < lowest) {
            lowest = sign.y;
            lowAt = t;
        }
        // The sign starts at its highest point, so the first 800 ms are left out to catch the
        // return instead.
        if (t > 800 && sign.y > highest) {
            highest = sign.y;
            highAt = t;
        }
    }
    EXPECT_FLOAT_EQ(lowest, -6);
    EXPECT_FLOAT_EQ(highest, 6);
    // Each half takes 700 ms plus the step that completes it.
    EXPECT_NEAR(lowAt, 700, 20);
    EXPECT_NEAR(highAt, 1410, 30);
}

TEST(SignEffect, ShowingTwiceLeavesOneTweenThatHideRemoves) {
    SignEffect sign(5.0f);
    sign.Show();
    sign.Update(350);
    sign.Show();
    sign.Hide();
    float before = sign.y;
    sign.ShowIfInactive();
    // Show again restarts from +a with a single tween.
    EXPECT_FLOAT_EQ(sign.y, 5);
    sign.Hide();
    // Set directly, because Show would add a tween and reset y. Update now runs the tweener, and y
    // would move if a tween were left.
    sign.active = true;
    sign.Update(100);
    EXPECT_FLOAT_EQ(sign.y, 5) << "a tween survived Hide; before: " << before;
}

TEST_F(EffectDraw, SignDrawsABlinkPassWhenEnabled) {
    Recording<SignEffect> sign(4.0f);
    sign.SetImage(&image);
    sign.Show();
    sign.Draw(g, 0, 0);
    EXPECT_EQ(sign.seen.size(), 1u);
    sign.blinkEnabled = true;
    sign.blink.alpha = 120;
    sign.seen.clear();
    sign.Draw(g, 0, 0);
    ASSERT_EQ(sign.seen.size(), 2u);
    // The second pass uses the blink's alpha and additive mode instead of the sign's own.
    EXPECT_EQ(sign.seen[1].alpha, 120);
    EXPECT_EQ(sign.seen[1].drawMode, 0u);
    EXPECT_TRUE(sign.seen[1].colorize);
    expectContextUntouched();
}

} // namespace
