/*
 * Checks how the single animation parts turn elapsed milliseconds into frames, pauses, alpha and a
 * finished flag. Most tests build a cel image with MakeCelImage, put a part on it, set its pause,
 * fade or mode, call Reset and then feed it updates, usually in 10 ms ticks. Trace condenses such
 * a run into one string, so a wrong time, frame or finish shows up in a single comparison. The
 * parts are given raw image pointers, so each image is declared before the parts that use it and
 * outlives them.
 */
#include "game/anim/AnimObject.h"
#include "game/anim/AnimOncePart.h"
#include "game/anim/AnimOnceToFadePart.h"
#include "game/anim/AnimPart.h"
#include "game/anim/CycledAnimPart.h"
#include "game/anim/OneFramePart.h"
#include "game/anim/ReverseAnimOncePart.h"
#include "tests/game/anim/AnimTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Pine;
using animtest::MakeCelImage;
using animtest::RunTicks;

namespace {

// The frames a part shows as time passes: "ms:frame" at the start and at every change of frame or
// of the finished flag, "*" marking finished.
std::string Trace(AbstractAnimPart& part, const std::vector<int>& updates) {
    std::string trace;
    // A part without a picture reports frame -1, so -2 differs from that too and makes the first
    // call to note write an entry.
    int lastFrame = -2;
    bool lastFinished = false;
    int time = 0;
    // Skips a state equal to the last one written, so the string holds one entry per change. A
    // finished flag that flips while the frame stays the same still gets its own entry.
    auto note = [&] {
        int frame = part.GetFrame();
        bool finished = part.IsFinished();
        if (frame == lastFrame && finished == lastFinished)
            return;
        trace += (trace.empty() ? "" : " ") + std::to_string(time) + ":" + std::to_string(frame) +
                 (finished ? "*" : "");
        lastFrame = frame;
        lastFinished = finished;
    };
    note();
    for (int ms : updates) {
        part.Update(ms);
        // The time moves on before note runs, so an entry carries the end of its step: a change
        // somewhere inside a 200 ms update that began at 100 is written as 300.
        time += ms;
        note();
    }
    return trace;
}

std::vector<int> Ticks(int count) {
    // Parentheses pick the count-and-value constructor; braces would ask for a list of two
    // elements. Ticks(35) covers 350 ms.
    return std::vector<int>(size_t(count), animtest::kTickMs);
}

// Takes first by value and appends to that copy, which lets a case put a few long updates ahead of
// a run of ticks: Then({100, 200}, Ticks(52)) covers 820 ms.
std::vector<int> Then(std::vector<int> first, const std::vector<int>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// One row of the table below. The part from make has its pause set but isn't reset yet; the loop
// does that. The expected text is in the notation of Trace.
struct FrameCase {
    const char* name;
    std::function<std::unique_ptr<AbstractAnimPart>(PineImage*)> make;
    std::vector<int> updates;
    const char* expected;
};

TEST(AnimParts, FramesPausesAndEndsOnTheGameClock) {
    // Four cels, one every 10 ticks: 100 ms per frame on the 10 ms update step.
    auto image = MakeCelImage(4, 1, 10);
    // Returns a factory rather than a part, so each case gets a fresh one. Cases without a pause
    // pass frame -1 and 0 ms.
    auto once = [](int pauseFrame, int pauseMs) {
        return [=](PineImage* im) {
            auto part = std::make_unique<AnimOncePart>(im, 0);
            part->SetPause(pauseFrame, pauseMs);
            return std::unique_ptr<AbstractAnimPart>(std::move(part));
        };
    };
    // The same for the backward pass. The empty name and the two -1 frames leave the part without
    // a sound.
    auto reverse = [](int pauseFrame, int pauseMs) {
        return [=](PineImage* im) {
            auto part = std::make_unique<ReverseAnimOncePart>(im, "", -1, -1);
            part->SetPause(pauseFrame, pauseMs);
            return std::unique_ptr<AbstractAnimPart>(std::move(part));
        };
    };
    // The forward pass finishes on entering frame 3 at 300 ms, the reverse pass when it wraps from
    // frame 0 back to 3 at 400 ms. A pause frame that was jumped over doesn't get its own 100 ms
    // again: the part is put back onto frame 2 at 300, the hold runs to 800 and the next tick
    // shows frame 3 at 810, not at 900.
    const FrameCase cases[] = {
        {"once", once(-1, 0), Ticks(39), "0:0 100:1 200:2 300:3*"},
        {"once wraps", once(-1, 0), Then({350}, {100}), "0:0 350:3* 450:0*"},
        {"cycled", [](PineImage* im) { return std::make_unique<CycledAnimPart>(im, 0); }, Ticks(55),
         "0:0 100:1 200:2 300:3 400:0 500:1"},
        {"fading once", [](PineImage* im) { return std::make_unique<AnimOnceToFadePart>(im, 0); }, Ticks(35),
         "0:0 100:1 200:2 300:3*"},
        // Reaching the pause frame holds it 500 ms on top of its own 100 ms.
        {"pause reached", once(2, 500), Ticks(85), "0:0 100:1 200:2 800:3*"},
        // A long update that jumps over the pause frame is put back onto it.
        {"pause jumped over", once(2, 500), Then({100, 200}, Ticks(52)), "0:0 100:1 300:2 810:3*"},
        // A pause on frame 0 catches the wrap of a loop.
        {"pause on wrap",
         [](PineImage* im) {
             // The step from 350 to 550 ms would land on frame 1 by way of frame 0. The part is
             // put back onto frame 0, holds it for 300 ms until 850 and moves on with the tick at
             // 860.
             auto part = std::make_unique<CycledAnimPart>(im, 0);
             part->SetPause(0, 300);
             return std::unique_ptr<AbstractAnimPart>(std::move(part));
         },
         Then({350, 200}, Ticks(32)), "0:0 350:3 550:0 860:1"},
        {"no pause time", once(2, 0), Ticks(35), "0:0 100:1 200:2 300:3*"},
        {"reverse", reverse(-1, 0), Ticks(40), "0:3 100:2 200:1 300:0 400:3*"},
        {"reverse pause reached", reverse(1, 500), Ticks(90), "0:3 100:2 200:1 800:0 900:3*"},
        {"reverse pause jumped over", reverse(1, 500), {150, 150}, "0:3 150:2 300:1"},
        // Wrapping from frame 0 past the end onto a middle frame stops on a last-frame pause.
        {"reverse pause on wrap", reverse(3, 500), Then({250}, {300}), "0:3 250:1 550:3"},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto part = c.make(image.get());
        part->Reset();
        EXPECT_EQ(Trace(*part, c.updates), c.expected);
    }
}

TEST(AnimParts, UpdatesCarryTheTimeBelowATick) {
    // With a frame delay of 1 the frame number follows the tick count directly. 7 + 7 = 14 ms make
    // one whole tick, and 4 ms are kept for the next update.
    auto image = MakeCelImage(4, 1, 1);
    AnimOncePart part(image.get(), 0);
    part.Reset();
    part.Update(7);
    EXPECT_EQ(part.GetTicks(), 0);
    EXPECT_EQ(part.GetTickRemainder(), 7);
    part.Update(7);
    EXPECT_EQ(part.GetTicks(), 1);
    EXPECT_EQ(part.GetTickRemainder(), 4);
    EXPECT_EQ(part.GetFrame(), 1);
    // A time that runs backwards moves nothing.
    part.Update(-5);
    EXPECT_EQ(part.GetTicks(), 1);
    EXPECT_EQ(part.GetTickRemainder(), 4);
}

TEST(AnimParts, MissingImagesAnimationsAndDelaysAreSafe) {
    AnimOncePart bare(nullptr, 0);
    bare.Reset();
    RunTicks(bare, 20);
    EXPECT_EQ(bare.GetFrame(), -1);
    OneFramePart still(nullptr, 100, 100);
    still.Reset();
    EXPECT_EQ(still.GetFrame(), -1);

    // An image without an animation (cycle length 0) shows its first cel.
    auto plain = MakeCelImage(4, 1, 0);
    // MakeCelImage sets no AnimInfo when the delay is 0. The 50 ticks check that the part then
    // neither advances nor finishes.
    AnimOncePart part(plain.get(), 0);
    part.Reset();
    RunTicks(part, 50);
    EXPECT_EQ(part.GetFrame(), 0);
    EXPECT_FALSE(part.IsFinished());

    // A delay of 0 set by hand steps one frame a tick rather than dividing by zero.
    auto hasty = MakeCelImage(4, 1, 10);
    // This is a copy, so the changed delay has to be written back with SetAnimInfo. MakeCelImage
    // can't build this state itself, because a delay of 0 makes it leave out the animation.
    AnimInfo info = hasty->GetAnimInfo();
    info.frameDelay = 0;
    hasty->SetAnimInfo(info);
    AnimOncePart fast(hasty.get(), 0);
    fast.Reset();
    RunTicks(fast, 3);
    EXPECT_EQ(fast.GetFrame(), 3);
    AnimObject object;
    object.SetImage(hasty.get(), 0);
    object.SetPlaying(true);
    // AnimObject has to follow the same rule as the part above: two ticks, two frames.
    RunTicks(object, 2);
    EXPECT_EQ(object.GetCurrentFrame(), 2);
}

TEST(AnimParts, FrameCountFollowsTheSequenceLength) {
    // Eight cels in sequences of four: a pass is four frames.
    auto image = MakeCelImage(4, 2, 10, 4);
    // Row 1 selects the second sequence of four, but the frame numbers are relative to that
    // sequence and run from 0 to 3.
    AnimOncePart part(image.get(), 1);
    part.Reset();
    EXPECT_EQ(part.GetFrameCount(), 4);
    EXPECT_EQ(Trace(part, Ticks(35)), "0:0 100:1 200:2 300:3*");
}

TEST(AnimParts, FadingPassLosesAlphaFrameByFrame) {
    auto image = MakeCelImage(4, 1, 10);
    AnimOnceToFadePart part(image.get(), 0);
    EXPECT_EQ(part.GetKind(), AbstractAnimPart::KIND_ONCE_TO_FADE);
    part.Reset();
    std::vector<int> alphas;
    // Alpha is read before the ten ticks that lead to the next frame. The expected values equal
    // 255 - 255 * frame / 4 in integer arithmetic, which takes off 0, 63, 127 and 191.
    for (int frame = 0; frame < 4; frame++) {
        alphas.push_back(part.GetAlpha());
        RunTicks(part, 10);
    }
    EXPECT_EQ(alphas, (std::vector<int>{255, 192, 128, 64}));
    // The other passes stay opaque.
    AnimOncePart plainPass(image.get(), 0);
    plainPass.Reset();
    // 250 ms put this pass in frame 2, where the fading one is already down to 128.
    RunTicks(plainPass, 25);
    EXPECT_EQ(plainPass.GetAlpha(), 255);
}

TEST(AnimParts, OneFramePartLastsARandomTimeInItsRange) {
    auto image = MakeCelImage(4, 1, 10);
    // The fixed seed keeps the draws repeatable. 1000 draws over the 51 values from 100 to 150
    // average about 20 for each, so both ends and all values between are expected to turn up.
    RandomGenerator::Instance().Seed(36);
    std::set<int> durations;
    for (int i = 0; i < 1000; i++) {
        OneFramePart part(image.get(), 100, 150);
        part.Reset();
        durations.insert(part.GetDuration());
    }
    EXPECT_EQ(*durations.begin(), 100);
    EXPECT_EQ(*durations.rbegin(), 150);
    EXPECT_EQ(durations.size(), 51u);

    struct Case {
        int minimum, maximum;
        int duration;
    };
    // A negative minimum means no end and reads back as -1. A maximum below the minimum gives way
    // to it, so 200..100 lasts 200 ms.
    for (Case c : {Case{-1, 500, -1}, Case{200, 100, 200}, Case{120, 120, 120}, Case{0, 0, 0}}) {
        SCOPED_TRACE(std::to_string(c.minimum) + ".." + std::to_string(c.maximum));
        OneFramePart part(image.get(), c.minimum, c.maximum);
        part.SetFrameIndex(2);
        part.Reset();
        EXPECT_EQ(part.GetDuration(), c.duration);
        EXPECT_EQ(part.GetFrame(), 2);
        if (c.duration < 0) {
            RunTicks(part, 100000);
            EXPECT_FALSE(part.IsFinished());
            // The counting loop below would stop at its cap for a part without end.
            continue;
        }
        int ticks = 0;
        // The cap turns a part that doesn't finish into a failed comparison instead of a hang. A
        // duration of 0 is over straight after Reset and takes no tick.
        while (!part.IsFinished() && ticks < 1000) {
            part.Update(animtest::kTickMs);
            ticks++;
        }
        // Rounds up to whole ticks: 120 ms takes 12, and 125 ms would take 13.
        EXPECT_EQ(ticks, (c.duration + 9) / 10);
        // It stops counting once its time is up.
        int elapsed = part.GetElapsed();
        RunTicks(part, 10);
        EXPECT_EQ(part.GetElapsed(), elapsed);
    }
}

TEST(AnimParts, OneFramePartFadesOverItsFadeTime) {
    auto image = MakeCelImage(1, 1, 0);
    struct Case {
        bool fadeOut;
        int elapsed;
        int alpha;
    };
    // Fading in gives 255 * elapsed / 200 rounded down, and fading out takes that off 255. At 100
    // ms this makes 127 and 128; at 190 ms the fade out is at 255 - 242 = 13.
    const Case cases[] = {
        {false, 0, 0},    {false, 100, 127}, {false, 200, 255}, {false, 300, 255}, {true, 0, 255},
        {true, 100, 128}, {true, 190, 13},   {true, 200, 0},    {true, 210, 255}, // past the fade the frame
                                                                                  // is plain again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fadeOut ? "out " : "in ") + std::to_string(c.elapsed));
        OneFramePart part(image.get(), 1000, 1000);
        part.SetFade(200, c.fadeOut);
        part.Reset();
        RunTicks(part, c.elapsed / animtest::kTickMs);
        EXPECT_EQ(part.GetAlpha(), c.alpha);
    }
    // Without SetFade the alpha is full from the start, where a fade in would begin at 0.
    OneFramePart plain(image.get(), 1000, 1000);
    plain.Reset();
    EXPECT_EQ(plain.GetAlpha(), 255);
}

TEST(AnimParts, AnimPartPlaysAfterItsStartDelayAndHoldsItsPauseFrame) {
    auto image = MakeCelImage(4, 1, 10);
    struct Case {
        const char* name;
        int pauseFrame, pauseMs;
        int ticks;
        const char* expected;
    };
    // With 200 ms, frame 0 begins to count at 200 and gives way at 300. Frame 2 comes at 400 and
    // stays for the 200 ms hold plus its own 100 ms, until 700.
    const Case cases[] = {
        {"plain", -1, 0, 35, "0:0 100:1 200:2 300:3*"},
        // The pause time first delays the start, then holds the pause frame as long.
        {"delay and pause", 2, 200, 75, "0:0 300:1 400:2 700:3*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimPart part(image.get(), "", -1, -1);
        part.SetPause(c.pauseFrame, c.pauseMs);
        part.Reset();
        EXPECT_EQ(Trace(part, Ticks(c.ticks)), c.expected);
    }
}

TEST(AnimParts, AnimPartInOneFrameModeShowsItsStartFrameForItsTime) {
    auto image = MakeCelImage(8, 1, 10);
    AnimPart defaults;
    EXPECT_EQ(defaults.GetKind(), AbstractAnimPart::KIND_ANIM_PART);
    EXPECT_EQ(defaults.GetMinimumMs(), 100);
    EXPECT_EQ(defaults.GetMaximumMs(), 150);

    RandomGenerator::Instance().Seed(7);
    std::set<int> starts;
    // No duration range is set, so the defaults of 100 to 150 ms checked above apply. The 200
    // parts have to start on all eight cels between them.
    for (int i = 0; i < 200; i++) {
        AnimPart part(image.get(), "", -1, -1);
        part.SetOneFrameMode(true);
        part.SetRandomStart(true);
        part.Reset();
        EXPECT_GE(part.GetChosenDuration(), 100);
        EXPECT_LE(part.GetChosenDuration(), 150);
        starts.insert(part.GetFrame());
        // The frame stays while the chosen time runs, and the part ends on the update after it.
        int start = part.GetFrame();
        int ticks = 0;
        while (!part.IsFinished() && ticks < 100) {
            part.Update(animtest::kTickMs);
            ticks++;
            if (!part.IsFinished())
                ASSERT_EQ(part.GetFrame(), start);
        }
        // One update more than a OneFramePart of the same duration needs: 100 ms take 10 ticks to
        // run out and an 11th to finish.
        EXPECT_EQ(ticks, (part.GetChosenDuration() + 9) / 10 + 1);
    }
    EXPECT_EQ(starts, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    // A fixed start frame without end.
    AnimPart forever(image.get(), "", -1, -1);
    forever.SetOneFrameMode(true);
    forever.SetStartFrame(5);
    // As with OneFramePart, the negative minimum removes the end, whatever the maximum says.
    forever.SetDurationRange(-1, 0);
    forever.Reset();
    RunTicks(forever, 5000);
    EXPECT_EQ(forever.GetFrame(), 5);
    EXPECT_FALSE(forever.IsFinished());
}

TEST(AnimParts, ResetRestartsAPartAndKeepsItsName) {
    auto image = MakeCelImage(4, 1, 10);
    AnimOncePart part(image.get(), 0);
    part.SetName("barbarian_last_anim");
    part.SetPause(1, 100);
    part.Reset();
    RunTicks(part, 45);
    ASSERT_TRUE(part.IsFinished());
    part.Reset();
    EXPECT_FALSE(part.IsFinished());
    EXPECT_EQ(part.GetFrame(), 0);
    EXPECT_EQ(part.GetName(), "barbarian_last_anim");
    // Frame 1 comes at 100 and is held 100 ms beyond its own time, so frame 2 comes at 300. Reset
    // thus has to keep the pause settings and make the hold, already used up in the first run,
    // happen again.
    EXPECT_EQ(Trace(part, Ticks(45)), "0:0 100:1 300:2 400:3*");
}

TEST(AnimParts, CopyTakesTheSettingsButNotTheNameOrProgress) {
    auto image = MakeCelImage(4, 2, 10);
    AnimOncePart source(image.get(), "SND_WORK", 2, -1);
    source.SetRow(1);
    source.SetPause(2, 500);
    source.SetName("source");
    source.Reset();
    // Gives the source progress, 250 ms into its pass, that the copy must not take over.
    RunTicks(source, 25);

    // The target starts with no image and another type, so the settings checked below must come
    // from CopyFrom. The image pointer is shared, and the kind follows the source: this
    // CycledAnimPart reports KIND_ONCE afterwards.
    CycledAnimPart copy(nullptr, 0);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetImage(), image.get());
    EXPECT_EQ(copy.GetRow(), 1);
    EXPECT_EQ(copy.GetSoundName(), "SND_WORK");
    EXPECT_EQ(copy.GetSoundFrame1(), 2);
    EXPECT_EQ(copy.GetSoundFrame2(), -1);
    EXPECT_EQ(copy.GetPauseFrame(), 2);
    EXPECT_EQ(copy.GetPauseTime(), 500);
    EXPECT_EQ(copy.GetName(), "");
    EXPECT_EQ(copy.GetTicks(), 0);
    EXPECT_EQ(copy.GetKind(), AbstractAnimPart::KIND_ONCE);

    OneFramePart still(image.get(), 100, 200);
    still.SetFrameIndex(3);
    still.SetFade(50, true);
    // Between two one-frame parts the copy also has to carry what that type adds: frame index,
    // time range and fade.
    OneFramePart stillCopy(nullptr, 0, 0);
    stillCopy.CopyFrom(still);
    EXPECT_EQ(stillCopy.GetFrameIndex(), 3);
    EXPECT_EQ(stillCopy.GetMinimumMs(), 100);
    EXPECT_EQ(stillCopy.GetMaximumMs(), 200);
    EXPECT_EQ(stillCopy.GetFadeTime(), 50);
    EXPECT_TRUE(stillCopy.GetFadeOut());
}

} // namespace
