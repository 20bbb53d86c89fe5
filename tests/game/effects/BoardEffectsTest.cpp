/*
 * Checks the board's overlay effects over time: the cross and the pool that reuses it, the
 * floating gain, the win banner and the click ribbon. The timeline cases show an effect, step it
 * through a table of expected states and compare it at each row, with in-between values computed
 * by Tweened from the time since that tween began. The running time carries over from row to row,
 * so a table's times have to rise. The win banner's case also dispatches the bus, since its end is
 * seen as an event.
 */
#include "game/effects/ClickEffect.h"
#include "game/effects/CrossEffect.h"
#include "game/effects/FloatingUpResEffect.h"
#include "game/board/GameEventId.h"
#include "game/effects/MultiEffects.h"
#include "game/effects/WinEffect.h"

#include "tests/framework/graphics/GLTestWindow.h"
#include "tests/game/board/BoardTestSupport.h"

#include <cmath>
#include <functional>

namespace {

using boardtest::Tweened;

// Every case draws pictures of its own, so it runs with its own OpenGL window and the demo
// data. Time moves in the application's 10 ms steps; the tween kit completes a tween on the step
// after it reaches its target, so a phase that follows another starts 10 ms after that one ended.
class BoardEffects : public IsolatedGLWindow {
  protected:
    // The body is a function of its own, so a failed ASSERT in it returns only from the body and
    // the bus is still cleared.
    void Run(const std::function<void()>& body) {
        Isolated([&] {
            boardtest::DemoApp app(window.get());
            if (!app.LoadDemoData())
                return;
            new Pine::EventsManager();
            body();
            Pine::EventsManager::GetInstance()->Clear();
        });
    }
    // Steps the effect from time until the row's time.
    template <typename Effect> static void StepTo(Effect& effect, int& time, int until) {
        // The caller's time is advanced too, so the next call goes on from there. Times are
        // multiples of 10, as any other would be overstepped; a time already reached makes no
        // update, which lets a row at 0 check the state straight after Show.
        for (; time < until; time += 10)
            effect.Update(10);
    }
};

// The state expected at a time counted from Show. One scale stands for both axes, and rows of
// effects that don't move leave offsetY out.
struct Phase {
    int time;
    bool shown;
    float alpha;
    float scale;
    float offsetY = 0.0f;
};

// Also holds active equal to shown at every row. The alpha runs from 0 to 255, so its tolerance is
// wider than the scale's.
template <typename Effect> void ExpectPhase(const Effect& effect, const Phase& row) {
    SCOPED_TRACE(testing::Message() << "at " << row.time << " ms");
    EXPECT_EQ(effect.shown, row.shown);
    EXPECT_EQ(effect.active, row.shown);
    EXPECT_NEAR(effect.alpha, row.alpha, 0.01);
    EXPECT_NEAR(effect.scaleX, row.scale, 1e-4);
    EXPECT_NEAR(effect.scaleY, row.scale, 1e-4);
    EXPECT_NEAR(effect.offsetY, row.offsetY, 1e-3);
}

TEST_F(BoardEffects, TheCrossPausesThenFadesAndShrinksAway) {
    Run([] {
        Pine::CrossEffect cross;
        ASSERT_NE(cross.image, nullptr);
        EXPECT_EQ(cross.image, GetImageByName("IMG_II_CROSS", true));
        EXPECT_FALSE(cross.shown);
        cross.crossX = 300;
        cross.crossY = 200;
        cross.Show();
        // Elapsed time counts from the start of the fade, not from Show: the row at 510 ms passes
        // 400.
        auto fade = [](float elapsed) { return Tweened(tween::SINE, tween::EASE_OUT, 255, 0, elapsed, 800); };
        auto shrink = [](float elapsed) {
            return Tweened(tween::SINE, tween::EASE_OUT, 1, 0, elapsed, 1000);
        };
        // The 100 ms pause completes on the step at 110, so the first changed values come at 120
        // with 10 ms elapsed. Fade and shrink start together; the fade reaches 0 at 910, but the
        // cross stays shown until the longer shrink has reached 0 at 1110 and completed at 1120.
        const Phase rows[] = {
            {0, true, 255, 1},
            {100, true, 255, 1},
            {110, true, 255, 1},
            {120, true, fade(10), shrink(10)},
            {510, true, fade(400), shrink(400)},
            {910, true, 0, shrink(800)},
            {1110, true, 0, 0},
            {1120, false, 0, 0},
        };
        int time = 0;
        for (const Phase& row : rows) {
            StepTo(cross, time, row.time);
            ExpectPhase(cross, row);
        }

        // Shown again 50 ms in, it starts its pause anew and is never hidden in between.
        cross.Show();
        time = 0;
        StepTo(cross, time, 50);
        cross.Show();
        // Eleven updates bring the new pause to 110 ms, the last step at full alpha. Had the old
        // pause run on from 50 ms, the alpha would already drop on the seventh, at 120 ms in all.
        for (time = 0; time < 110; time += 10) {
            cross.Update(10);
            ASSERT_TRUE(cross.shown);
            ASSERT_EQ(cross.alpha, 255.0f) << time;
        }
        cross.Update(10);
        EXPECT_LT(cross.alpha, 255.0f);
    });
}

TEST_F(BoardEffects, CrossesComeFromAPoolThatReusesFinishedOnes) {
    Run([] {
        Pine::MultiEffects<Pine::CrossEffect> crosses;
        boardtest::RecordingGraphics g;
        // The recorder writes this label for the picture, so the expected calls below can be plain
        // strings.
        g.names = {{GetImageByName("IMG_II_CROSS", true), "cross"}};
        crosses.Update(10);
        crosses.Draw(g, 0, 0);
        EXPECT_TRUE(g.calls.empty()) << "an empty pool draws nothing";

        auto add = [&](int x, int y) {
            Pine::CrossEffect* cross = crosses.AddEffect();
            cross->crossX = x;
            cross->crossY = y;
            cross->Show();
            return cross;
        };
        Pine::CrossEffect* first = add(10, 20);
        // At 500 ms the first cross is in the middle of its fade and so not free, which forces the
        // pool to make another.
        for (int t = 0; t < 500; t += 10)
            crosses.Update(10);
        Pine::CrossEffect* second = add(30, 40);
        EXPECT_NE(second, first) << "the first still fades";
        EXPECT_EQ(crosses.GetCount(), 2u);

        // Each cross draws at its own point, whatever point the pool is drawn at, the whole
        // picture.
        crosses.Draw(g, 500, 500);
        Pine::PineImage* picture = GetImageByName("IMG_II_CROSS", true);
        // The source rectangle as the recorder writes it: from 0,0 with the picture's full width
        // and height.
        const std::string whole =
            " 0,0," + std::to_string(picture->GetWidth()) + "," + std::to_string(picture->GetHeight());
        EXPECT_EQ(g.calls, (std::vector<std::string>{"transform cross 10,20" + whole,
                                                     "transform cross 30,40" + whole}));

        // Brings the first cross to 1200 ms, past its end at 1120, while the second is only at 700
        // ms and still shrinking.
        for (int t = 500; t < 1200; t += 10)
            crosses.Update(10);
        EXPECT_FALSE(first->active);
        EXPECT_TRUE(second->active);
        // This shows the first cross again, so the Hide below has two shown crosses to hide.
        EXPECT_EQ(add(50, 60), first) << "a finished cross is reused";
        EXPECT_EQ(crosses.GetCount(), 2u);

        crosses.Hide();
        EXPECT_FALSE(first->shown);
        EXPECT_FALSE(second->shown);
        EXPECT_EQ(crosses.GetCount(), 2u) << "hiding deletes nothing";
        g.calls.clear();
        crosses.Draw(g, 0, 0);
        EXPECT_TRUE(g.calls.empty());
    });
}

TEST_F(BoardEffects, AGainRisesGrowsAndFades) {
    Run([] {
        Pine::FloatingUpResEffect gain;
        EXPECT_EQ(gain.image, nullptr);
        gain.Show();
        EXPECT_FALSE(gain.shown) << "nothing to show before Init";

        gain.Init(1, 5);
        ASSERT_NE(gain.image, nullptr);
        EXPECT_EQ(gain.image->GetWidth(), 128);
        EXPECT_EQ(gain.image->GetHeight(), 64);
        EXPECT_EQ(gain.GetText(), L"+5");
        EXPECT_EQ(gain.GetIcon(), GetImageByName("IMG_II_FLOAT_WOOD", true));
        Pine::PineImage* picture = gain.image;

        // The kind passed along with the 0 is ignored as well: it stays 1.
        gain.Init(2, 0);
        EXPECT_EQ(gain.image, picture) << "an amount of 0 changes nothing";
        EXPECT_EQ(gain.GetAmount(), 5);
        EXPECT_EQ(gain.GetKind(), 1);

        // Kind 7 has no icon, yet its text is still set.
        struct Kind {
            int kind;
            const char* icon;
        } kinds[] = {
            {0, "IMG_II_FLOAT_FOOD"}, {2, "IMG_II_FLOAT_GOLD"}, {3, "IMG_II_FLOAT_STONES"}, {7, nullptr}};
        for (const Kind& k : kinds) {
            gain.Init(k.kind, 12);
            EXPECT_EQ(gain.GetIcon(), k.icon ? GetImageByName(k.icon, true) : nullptr) << k.kind;
            EXPECT_EQ(gain.GetText(), L"+12");
        }

        // The loop above left the gain at kind 7 and amount 12.
        gain.Init(1, 5);
        gain.startX = 100;
        gain.startY = 200;
        // A leftover offset that Show has to clear: the row at 0 ms expects 0.
        gain.offsetY = 33;
        gain.Show();
        EXPECT_EQ(gain.x, 100);
        EXPECT_EQ(gain.y, 200);
        auto rise = [](float t) { return Tweened(tween::LINEAR, tween::EASE_IN, 0, -160, t, 1500); };
        auto grow = [](float t) { return Tweened(tween::BOUNCE, tween::EASE_OUT, 0.1f, 1, t, 750); };
        auto fadeIn = [](float t) { return Tweened(tween::SINE, tween::EASE_OUT, 0, 255, t, 300); };
        auto fadeOut = [](float t) { return Tweened(tween::CUBIC, tween::EASE_IN_OUT, 255, 0, t, 1000); };
        // Rise, growth and fade-in all start at Show. The growth ends at 750 and completes at 760,
        // where the fade-out begins, so the row at 1500 passes 740. The fade-out would need until
        // 1760, but the rise reaches -160 at 1500 and hides the gain on the next step, leaving the
        // alpha partway.
        const Phase rows[] = {
            {0, true, 0, 0.1f, 0},
            {150, true, fadeIn(150), grow(150), rise(150)},
            {300, true, 255, grow(300), rise(300)},
            {750, true, 255, 1, rise(750)},
            {760, true, 255, 1, rise(760)},
            {770, true, fadeOut(10), 1, rise(770)},
            {1500, true, fadeOut(740), 1, -160},
            {1510, false, fadeOut(740), 1, -160}, // the rise ends first and stops the fade
        };
        int time = 0;
        for (const Phase& row : rows) {
            StepTo(gain, time, row.time);
            ExpectPhase(gain, row);
        }
        EXPECT_EQ(gain.GetIcon(), nullptr) << "hiding drops the icon";
        StepTo(gain, time, 3000);
        EXPECT_NEAR(gain.alpha, fadeOut(740), 0.01) << "hidden, it stays as it was";
    });
}

// What the win banner posted on the bus.
class WinListener : public Pine::EventListener {
  public:
    // Keeps a copy of each matching event and drops other ids, so the size of the list is the
    // number of posts.
    void OnEvent(Pine::Event& event) override {
        if (event.id == Pine::ToInt(Pine::GameEventId::win_effect_done))
            seen.push_back(event);
    }
    std::vector<Pine::Event> seen;
};

TEST_F(BoardEffects, TheWinBannerRunsItsFourPhasesThenPostsItsEventOnce) {
    Run([] {
        WinListener listener;
        Pine::EventsManager::GetInstance()->AddListener(&listener);
        Pine::WinEffect win;
        EXPECT_EQ(win.GetText(), GetStringByName("GAME_WIN_TEXT"));
        EXPECT_FALSE(win.GetText().empty());
        EXPECT_EQ(win.image, nullptr);
        win.Show();
        ASSERT_NE(win.image, nullptr);
        EXPECT_EQ(win.image->GetWidth(), 1024);
        EXPECT_EQ(win.image->GetHeight(), 1024);

        // Both tweens start at 3010, after the 3000 ms wait has completed; the fade takes half as
        // long as the growth.
        auto fadeIn = [](float t) { return Tweened(tween::LINEAR, tween::EASE_OUT, 0, 255, t, 500); };
        auto scaleUp = [](float t) { return Tweened(tween::SINE, tween::EASE_OUT, 0.5f, 1, t, 1000); };
        struct Row {
            Phase phase;
            size_t posted;
        } rows[] = {
            {{0, true, 0, 0.5f}, 0},
            {{3000, true, 0, 0.5f}, 0},
            {{3010, true, 0, 0.5f}, 0},
            {{3020, true, fadeIn(10), scaleUp(10)}, 0},
            {{3260, true, fadeIn(250), scaleUp(250)}, 0},
            {{3510, true, 255, scaleUp(500)}, 0},
            {{4010, true, 255, 1}, 0},
            {{4020, true, 255, 1}, 0},
            {{7020, true, 255, 1}, 0},
            {{7030, false, 255, 1}, 1},
            {{9000, false, 255, 1}, 1},
        };
        int time = 0;
        for (const Row& row : rows) {
            for (; time < row.phase.time; time += 10) {
                win.Update(10);
                // Dispatching after each update delivers an event posted in that step before the
                // row counts it.
                Pine::EventsManager::GetInstance()->DispatchEvents();
            }
            ExpectPhase(win, row.phase);
            EXPECT_EQ(listener.seen.size(), row.posted) << "at " << row.phase.time;
        }
        ASSERT_EQ(listener.seen.size(), 1u);
        EXPECT_EQ(listener.seen[0].sender, &win);
        EXPECT_EQ(listener.seen[0].param1, 0);
        EXPECT_EQ(listener.seen[0].param2, 0);

        // Shown again it starts over, with the picture it has.
        Pine::PineImage* picture = win.image;
        // The finished banner still has alpha 255 and scale 1, so the start values checked below
        // must come from Show.
        win.Show();
        EXPECT_EQ(win.image, picture);
        EXPECT_EQ(win.alpha, 0.0f);
        EXPECT_EQ(win.scaleX, 0.5f);
    });
}

TEST_F(BoardEffects, TheClickRibbonFadesInAndWaitsForItsOwner) {
    Run([] {
        Pine::ClickEffect click;
        EXPECT_EQ(click.image, nullptr);
        click.SetText(GetStringByName("CLICK_TO_START"));
        EXPECT_EQ(click.image, GetImageByName("IMAGE_II_RIBBON_START", true));
        EXPECT_EQ(click.GetText(), L"Click to start");
        click.Show();
        // The fade-in ends at 500 ms, and ten times that later the ribbon is still fully shown: it
        // has no end of its own.
        const Phase rows[] = {
            {0, true, 0, 1},
            {250, true, Tweened(tween::SINE, tween::EASE_IN_OUT, 0, 255, 250, 500), 1},
            {500, true, 255, 1},
            {5000, true, 255, 1},
        };
        int time = 0;
        for (const Phase& row : rows) {
            StepTo(click, time, row.time);
            ExpectPhase(click, row);
        }
        click.Hide();
        // Hide puts the alpha back to 0, whereas the win banner keeps 255 when it ends.
        ExpectPhase(click, {5000, false, 0, 1});
    });
}

} // namespace
