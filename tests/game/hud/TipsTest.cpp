/*
 * Steps tooltips and ribbons through their timelines in updates of 10 ms and checks state, alpha,
 * place and size at chosen moments. In both, a phase that has run its full time changes state on
 * the following update, which is why the tables have pairs of times 10 apart. Tooltips queue a new
 * request behind the fade-out of the old tip, while ribbons follow one of three modes. The cases
 * run inside Tips::Run, since fonts and canvases need its window and data.
 */
#include "game/hud/RibbonTip.h"
#include "game/hud/Tooltip.h"

#include "framework/graphics/PineFont.h"
#include "tests/framework/graphics/GLTestWindow.h"
#include "tests/game/board/BoardTestSupport.h"
#include "tests/game/board/DrawOrderRecorder.h"

#include <cmath>
#include <functional>

namespace {

using boardtest::Tweened;
using Pine::RibbonTip;
using Pine::Tooltip;

// The tips render their pictures, so each case has its own OpenGL window and the demo data.
class Tips : public IsolatedGLWindow {
  protected:
    // The app lives for as long as body runs, so tips and ribbons have to be created inside body
    // and not kept beyond it.
    void Run(const std::function<void()>& body) {
        Isolated([&] {
            boardtest::DemoApp app(window.get());
            if (app.LoadDemoData())
                body();
        });
    }
    // The time is passed by reference and counts on over several calls, so until is a moment on
    // that timeline and not a length. If it has been reached already, nothing happens. Times
    // should be multiples of 10, or the last step goes past them.
    template <typename Tip> static void StepTo(Tip& tip, int& time, int until) {
        for (; time < until; time += 10)
            tip.Update(10);
    }
};

struct TipPhase {
    int time;
    int state;
    float alpha;
};

TEST_F(Tips, ATooltipFadesInStaysFourSecondsAndFadesOut) {
    Run([] {
        Tooltip tip;
        tip.font = GetFontByName("FONT_DEFAULT");
        EXPECT_EQ(tip.state, Tooltip::STATE_NONE);
        tip.ShowAt(5, 10, 0, L"Sawmill\\nwood from trees");
        // The text arrives with a backslash and an n as two characters, and the tip turns them
        // into a real line break.
        EXPECT_EQ(tip.text, L"Sawmill\nwood from trees");
        ASSERT_NE(tip.GetCanvas(), nullptr);
        EXPECT_EQ(tip.GetCanvas()->GetWidth(), 512);
        EXPECT_EQ(tip.GetCanvas()->GetHeight(), 256);
        // The widest line sets the width, and 40 is added for the margins. The height has the same
        // 40, so what is left over must exceed one line's height.
        EXPECT_EQ(tip.width, tip.font->MaxLineWidth(L"wood from trees") + 40);
        EXPECT_GT(tip.height - 40, tip.font->GetLineHeight()) << "two lines";
        // No room above the point: below it, and kept on the screen.
        EXPECT_EQ(tip.shownX, 0);
        EXPECT_EQ(tip.shownY, 26);

        // Both fades are straight lines over 100 ms: in(50) is 127.5 and out(10) is 229.5.
        auto in = [](float t) { return Tweened(tween::LINEAR, tween::EASE_OUT, 0, 255, t, 100); };
        auto out = [](float t) { return Tweened(tween::LINEAR, tween::EASE_OUT, 255, 0, t, 100); };
        // The fade-in is complete at 100 and the state turns at 110. The stay of 4000 is counted
        // from there to 4110, the fade-out starts at 4120 and reaches 0 at 4220, and the tip is
        // hidden at 4230. Rows must be in rising order of time, as StepTo cannot go back.
        const TipPhase rows[] = {
            {0, Tooltip::STATE_APPEARING, 0},
            {50, Tooltip::STATE_APPEARING, in(50)},
            {100, Tooltip::STATE_APPEARING, 255},
            {110, Tooltip::STATE_SHOWN, 255},
            {4110, Tooltip::STATE_SHOWN, 255},
            {4120, Tooltip::STATE_DISAPPEARING, 255},
            {4130, Tooltip::STATE_DISAPPEARING, out(10)},
            {4220, Tooltip::STATE_DISAPPEARING, 0},
            {4230, Tooltip::STATE_HIDDEN, 0},
            {9000, Tooltip::STATE_HIDDEN, 0},
        };
        int time = 0;
        for (const TipPhase& row : rows) {
            StepTo(tip, time, row.time);
            EXPECT_EQ(tip.state, row.state) << row.time;
            EXPECT_NEAR(tip.alpha, row.alpha, 0.01) << row.time;
        }
        // Faded out, the tip costs no drawing; shown, its canvas is drawn once.
        leveltest::DrawOrderRecorder hidden;
        tip.Draw(&hidden);
        EXPECT_EQ(hidden.calls.size(), 0u);
        tip.ShowAt(5, 10, 0, L"Sawmill");
        // 200 ms is past the 110 needed to be fully shown. The end time is worked out once, before
        // time starts to move.
        StepTo(tip, time, time + 200);
        leveltest::DrawOrderRecorder shown;
        tip.Draw(&shown);
        ASSERT_EQ(shown.calls.size(), 1u);
        EXPECT_EQ(shown.calls[0].image, tip.GetCanvas());
    });
}

TEST_F(Tips, ANewRequestWhileShownFadesTheOldTipOutFirst) {
    Run([] {
        Tooltip tip;
        tip.font = GetFontByName("FONT_DEFAULT");
        tip.ShowAt(500, 400, 0, L"Farm");
        int time = 0;
        StepTo(tip, time, 500);
        ASSERT_EQ(tip.state, Tooltip::STATE_SHOWN);
        const int firstX = tip.shownX, firstY = tip.shownY;
        // With room above, the tip's bottom edge is 16 pixels over the point.
        EXPECT_EQ(firstY, 400 - tip.height - 16);

        // The same place and text again: out and in again all the same.
        tip.ShowAt(500, 400, 0, L"Farm");
        EXPECT_EQ(tip.state, Tooltip::STATE_DISAPPEARING);
        EXPECT_EQ(tip.pending, Tooltip::REQUEST_SHOW);
        // 120 ms cover the fade-out of 100 and the updates on which the state turns over, so the
        // waiting request has just begun to appear.
        StepTo(tip, time, 620);
        EXPECT_EQ(tip.state, Tooltip::STATE_APPEARING);
        EXPECT_EQ(tip.shownX, firstX);
        EXPECT_EQ(tip.shownY, firstY);

        // Another tip at another place while this one appears.
        tip.Show(Pine::Rect(1000, 300, 40, 20), 1, L"Gold mine");
        EXPECT_EQ(tip.state, Tooltip::STATE_DISAPPEARING);
        EXPECT_EQ(tip.shownX, firstX) << "the old tip fades where it is";
        // Requests overwrite each other while the old tip fades: the hide is replaced by the show
        // after it, and the last one is carried out.
        tip.Hide();
        tip.Show(Pine::Rect(1000, 300, 40, 20), 1, L"Gold mine");
        StepTo(tip, time, 740);
        EXPECT_EQ(tip.state, Tooltip::STATE_APPEARING);
        EXPECT_EQ(tip.text, L"Gold mine");
        EXPECT_EQ(tip.style, 1);
        // The rectangle's middle is at 1020, so a centred tip would run over the right edge. It is
        // moved left until it ends at 1024.
        EXPECT_EQ(tip.shownX, 1024 - tip.width) << "kept on the screen";
        // The tip ends 20 above the rectangle's top of 300, where ShowAt leaves 16 above its
        // point.
        EXPECT_EQ(tip.shownY, 300 - 20 - tip.height);

        // A hide while it fades out wins over the show that was pending.
        StepTo(tip, time, 900);
        tip.ShowAt(100, 400, 0, L"House");
        tip.Hide();
        StepTo(tip, time, 1200);
        EXPECT_EQ(tip.state, Tooltip::STATE_HIDDEN);
        EXPECT_EQ(tip.alpha, 0.0f);

        // An empty text hides at once.
        tip.ShowAt(100, 400, 0, L"House");
        StepTo(tip, time, 1400);
        // The tip goes through its ordinary fade and ends hidden; the empty text is not queued as
        // a tip to show.
        tip.ShowAt(100, 400, 0, L"");
        EXPECT_EQ(tip.state, Tooltip::STATE_DISAPPEARING);
        EXPECT_EQ(tip.pending, Tooltip::REQUEST_HIDE);
    });
}

TEST_F(Tips, RibbonsStillDelayedAndSliding) {
    Run([] {
        boardtest::RecordingGraphics g;
        RibbonTip ribbon;
        ribbon.font = GetFontByName("FONT_MENU_WHITE_14");
        ASSERT_NE(ribbon.leftImage, nullptr);
        ASSERT_NE(ribbon.rightImage, nullptr);
        const float textWidth = float(ribbon.font->MaxLineWidth(L"Evening comes"));

        // Delayed: nothing to see for a second, then it grows in.
        ribbon.Show(RibbonTip::MODE_DELAYED, 512, 300, L"Evening comes");
        EXPECT_TRUE(ribbon.IsActive());
        // Left part, text, gap and right cap are added and rounded up to an even number: a text of
        // 100 and a cap of 30 give 171, which becomes 172. Even sizes keep half of them whole, and
        // the ribbon is placed by its middle.
        EXPECT_FLOAT_EQ(ribbon.width,
                        std::ceil((36 + textWidth + 5 + ribbon.rightImage->GetWidth()) / 2) * 2);
        EXPECT_EQ(int(ribbon.width) % 2, 0);
        EXPECT_EQ(int(ribbon.height) % 2, 0);
        auto in = [](float t) { return Tweened(tween::LINEAR, tween::EASE_OUT, 0, 255, t, 300); };
        auto grow = [](float t) { return Tweened(tween::LINEAR, tween::EASE_OUT, 0.5f, 1, t, 300); };
        struct Row {
            int time;
            int state;
            float alpha;
            float scale;
        } delayed[] = {
            {0, RibbonTip::STATE_WAITING, 0, 0.5f},
            {1000, RibbonTip::STATE_WAITING, 0, 0.5f},
            {1010, RibbonTip::STATE_APPEARING, 0, 0.5f},
            {1160, RibbonTip::STATE_APPEARING, in(150), grow(150)},
            {1310, RibbonTip::STATE_APPEARING, 255, 1},
            {1320, RibbonTip::STATE_SHOWN, 255, 1},
            {5320, RibbonTip::STATE_SHOWN, 255, 1},
            {5330, RibbonTip::STATE_DISAPPEARING, 255, 1},
            {5830, RibbonTip::STATE_DISAPPEARING, 0, 1},
            {5840, RibbonTip::STATE_IDLE, 0, 1},
        };
        int time = 0;
        for (const Row& row : delayed) {
            // Stepped by hand and not with StepTo, so that a draw follows each update of the first
            // second and is seen to leave no call behind.
            for (; time < row.time; time += 10) {
                ribbon.Update(10);
                if (time < 1000) {
                    ribbon.Draw(&g);
                    ASSERT_TRUE(g.calls.empty()) << "drawn at " << time;
                }
            }
            SCOPED_TRACE(row.time);
            EXPECT_EQ(ribbon.state, row.state);
            EXPECT_NEAR(ribbon.alpha, row.alpha, 0.01);
            EXPECT_NEAR(ribbon.scale, row.scale, 1e-4);
        }
        EXPECT_FALSE(ribbon.IsActive());
        EXPECT_FALSE(ribbon.visible);

        // Sliding: not kept on the screen, 60 pixels down while it fades in, 3 s, then out.
        ribbon.Show(RibbonTip::MODE_SLIDING, 10, -20, L"Evening comes");
        EXPECT_EQ(ribbon.state, RibbonTip::STATE_APPEARING);
        EXPECT_EQ(ribbon.x, 10.0f);
        EXPECT_EQ(ribbon.y, -20.0f);
        EXPECT_EQ(ribbon.scale, 1.0f);
        // The count starts again with the new show, so the times below are measured from it.
        time = 0;
        StepTo(ribbon, time, 150);
        EXPECT_NEAR(ribbon.y, Tweened(tween::SINE, tween::EASE_OUT, -20, 40, 150, 300), 1e-3);
        EXPECT_NEAR(ribbon.alpha, Tweened(tween::SINE, tween::EASE_OUT, 0, 255, 150, 300), 0.01);
        g.calls.clear();
        ribbon.Draw(&g);
        // While sliding, the canvas is drawn through a transform placed by the ribbon's middle,
        // which is why 10 and y appear as they are.
        EXPECT_EQ(g.calls, (std::vector<std::string>{"transform ? 10," + std::to_string(int(ribbon.y)) +
                                                     " 0,0," + std::to_string(int(ribbon.width)) + "," +
                                                     std::to_string(int(ribbon.height))}));
        StepTo(ribbon, time, 310);
        EXPECT_EQ(ribbon.state, RibbonTip::STATE_SHOWN);
        EXPECT_EQ(ribbon.y, 40.0f);
        // 3000 ms after it turned to shown at 310 it is still up. It starts to fade at 3320, and
        // 500 ms of fading with one more update end it by 3830.
        StepTo(ribbon, time, 3310);
        EXPECT_EQ(ribbon.state, RibbonTip::STATE_SHOWN);
        StepTo(ribbon, time, 3320);
        EXPECT_EQ(ribbon.state, RibbonTip::STATE_DISAPPEARING);
        StepTo(ribbon, time, 3830);
        EXPECT_FALSE(ribbon.IsActive());

        // Still: at once, kept on the screen and below the minimum top, until its owner drops it.
        ribbon.minTop = 54;
        ribbon.Show(RibbonTip::MODE_STILL, 5, 5, L"Evening comes");
        EXPECT_EQ(ribbon.alpha, 255.0f);
        EXPECT_EQ(ribbon.scale, 1.0f);
        // Held at the screen's left edge, the middle is half a width in; its top rests on minTop,
        // so y is 54 plus half the height.
        EXPECT_EQ(ribbon.x, ribbon.width / 2);
        EXPECT_EQ(ribbon.y, 54 + ribbon.height / 2);
        StepTo(ribbon, time, 20000);
        EXPECT_TRUE(ribbon.IsActive());
        g.calls.clear();
        ribbon.Draw(&g);
        // A still ribbon is copied without a transform from its top left corner, hence 0,54
        // instead of the middle.
        EXPECT_EQ(g.calls, (std::vector<std::string>{"src ? 0,54 0,0," + std::to_string(int(ribbon.width)) +
                                                     "," + std::to_string(int(ribbon.height))}));

        // A new text lays the ribbon out again at its anchor.
        const float oldWidth = ribbon.width;
        ribbon.SetText(L"Evening comes soon, very soon");
        EXPECT_GT(ribbon.width, oldWidth);
        EXPECT_EQ(ribbon.x, ribbon.width / 2);
        // The anchor keeps the 5 that was asked for, not the place the ribbon was moved to, so
        // each new layout can work out its position afresh from it.
        EXPECT_EQ(ribbon.anchorX, 5);
    });
}

// A ribbon's text lies between its end caps: it starts clear of the left one and the right cap
// follows it, so no letter runs under a cap; a text longer than the canvas holds is cut before
// the right cap, which stays on the canvas.
TEST_F(Tips, ARibbonsTextLiesBetweenItsCaps) {
    Run([] {
        RibbonTip ribbon;
        ribbon.font = GetFontByName("FONT_MENU_BROWN_14");
        ASSERT_NE(ribbon.rightImage, nullptr);
        const int cap = ribbon.rightImage->GetWidth();
        struct Case {
            std::wstring text;
            bool cut;
        };
        const Case cases[] = {
            {L"Hello, PLAYER!", false},
            {L"Levels finished: 1 of 41", false},
            {L"Hello, " + std::wstring(80, L'W') + L"!", true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(NarrowString(c.text));
            ribbon.Show(RibbonTip::MODE_STILL, 512, 100, c.text);
            const int textWidth = ribbon.font->MaxLineWidth(c.text);
            // The shown width is smaller than the measured one exactly when the text was cut. The
            // next checks give the order from left to right: text start, shown text, right cap,
            // end of canvas.
            EXPECT_EQ(ribbon.GetShownTextWidth() < textWidth, c.cut);
            EXPECT_GE(ribbon.GetRightCapX(), RibbonTip::kTextLeft + ribbon.GetShownTextWidth());
            EXPECT_LE(ribbon.GetRightCapX() + cap, RibbonTip::kCanvasWidth);
            EXPECT_GE(ribbon.width, float(ribbon.GetRightCapX() + cap));
            if (!c.cut)
                EXPECT_EQ(ribbon.GetShownTextWidth(), textWidth);
        }
    });
}

} // namespace
