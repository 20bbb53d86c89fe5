#include "game/anim/AnimObject.h"
#include "game/anim/IAnimObjectListener.h"
#include "tests/game/anim/AnimTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Pine;
using animtest::CelRecordingGraphics;
using animtest::MakeCelImage;
using animtest::RunTicks;

namespace {

// Notes the clock time of every end report.
class EndRecorder : public IAnimObjectListener {
  public:
    explicit EndRecorder(const int* clock) : clock(clock) {}
    void OnAnimEnd(PineImage* image) override {
        ends.push_back(*clock);
        images.push_back(image);
        if (onEnd)
            onEnd(image);
    }
    const int* clock;
    std::vector<int> ends;
    std::vector<PineImage*> images;
    std::function<void(PineImage*)> onEnd;
};

// Plays the object for ticks updates of 10 ms, keeping the clock the recorder reads.
void Play(AnimObject& object, int& clock, int ticks) {
    for (int i = 0; i < ticks; i++) {
        clock += animtest::kTickMs;
        object.Update(animtest::kTickMs);
    }
}

TEST(AnimObject, FramesComeFromTheCelGridOrTheSequenceLength) {
    struct Case {
        const char* name;
        int framesPerSequence;
        bool rowMajor;
        int row;
        int frames;
        // (row, column) of the cels drawn for frames 0, 1, ...
        std::vector<std::pair<int, int>> cels;
    };
    const Case cases[] = {
        {"whole grid", 0, true, 0, 8, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {"first line", 4, true, 0, 4, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}},
        {"second line", 4, true, 1, 4, {{1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        // Cels numbered down the columns first.
        {"second line, vertical order", 4, false, 1, 4, {{0, 2}, {1, 2}, {0, 3}, {1, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = MakeCelImage(4, 2, 10, c.framesPerSequence, c.rowMajor);
        AnimObject object;
        object.SetImage(image.get(), c.row);
        object.SetPosition(30, 40);
        object.SetPlaying(true);
        EXPECT_EQ(object.GetFrameCount(), c.frames);
        CelRecordingGraphics g;
        for (int frame = 0; frame < c.frames; frame++) {
            ASSERT_EQ(object.GetCurrentFrame(), frame);
            object.Draw(&g);
            RunTicks(object, 10);
        }
        ASSERT_EQ(g.draws.size(), c.cels.size());
        for (size_t i = 0; i < c.cels.size(); i++) {
            EXPECT_EQ(g.draws[i].row, c.cels[i].first) << "frame " << i;
            EXPECT_EQ(g.draws[i].column, c.cels[i].second) << "frame " << i;
            EXPECT_EQ(g.draws[i].x, 30);
            EXPECT_EQ(g.draws[i].y, 40);
        }
        // Wrapped round to the first frame.
        EXPECT_EQ(object.GetCurrentFrame(), 0);
    }
}

TEST(AnimObject, AdvancesOnlyWhilePlaying) {
    auto image = MakeCelImage(4, 1, 10);
    AnimObject object;
    object.SetImage(image.get(), 0);
    RunTicks(object, 25);
    EXPECT_EQ(object.GetCurrentFrame(), 0);
    EXPECT_EQ(object.GetTotalElapsed(), 0);
    object.SetPlaying(true);
    RunTicks(object, 25);
    EXPECT_EQ(object.GetCurrentFrame(), 2);
    EXPECT_EQ(object.GetTotalElapsed(), 250);
    object.Update(7);
    object.Update(7);
    EXPECT_EQ(object.GetTicks(), 26);
    EXPECT_EQ(object.GetTickRemainder(), 4);
}

TEST(AnimObject, TellsItsListenerOnTheLastFrameAndOnTheWrap) {
    struct Case {
        const char* name;
        int pauseFrame, pauseMs, pauseElapsed;
        int ticks;
        std::vector<int> ends;
    };
    const Case cases[] = {
        // Once on entering the last frame (not again while it stays there), once on the wrap.
        {"loop", 0, 0, 0, 85, {300, 400, 700, 800}},
        // A pause on frame 0 swallows the wrap, so only the last frame is reported; a pause timer
        // already past its time lets the first pass run at once.
        {"paused at frame 0", 0, 1500, 1505, 250, {300, 2200}},
        // Without the head start the pause also delays the first pass.
        {"delayed start", 0, 1500, 0, 250, {1800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = MakeCelImage(4, 1, 10);
        int clock = 0;
        EndRecorder recorder(&clock);
        AnimObject object;
        object.SetListener(&recorder);
        object.SetImage(image.get(), 0);
        object.SetPause(c.pauseFrame, c.pauseMs, c.pauseElapsed);
        object.SetPlaying(true);
        Play(object, clock, c.ticks);
        EXPECT_EQ(recorder.ends, c.ends);
        for (PineImage* reported : recorder.images)
            EXPECT_EQ(reported, image.get());
    }
}

TEST(AnimObject, ResetKeepsPositionAndListener) {
    auto image = MakeCelImage(4, 1, 10);
    int clock = 0;
    EndRecorder recorder(&clock);
    AnimObject object;
    object.SetListener(&recorder);
    object.SetPosition(5, 6);
    object.SetImage(image.get(), 0);
    object.SetSound("SND_BIRD", 1, 2);
    object.SetPause(2, 100, 0);
    object.SetPlaying(true);
    RunTicks(object, 15);
    object.Reset();
    EXPECT_EQ(object.GetImage(), nullptr);
    EXPECT_FALSE(object.IsPlaying());
    EXPECT_EQ(object.GetCurrentFrame(), 0);
    EXPECT_EQ(object.GetFrameCount(), 0);
    EXPECT_EQ(object.GetTicks(), 0);
    EXPECT_EQ(object.GetTotalElapsed(), 0);
    EXPECT_EQ(object.GetPauseTime(), 0);
    EXPECT_EQ(object.GetSoundName(), "");
    EXPECT_EQ(object.GetX(), 5);
    EXPECT_EQ(object.GetY(), 6);
    EXPECT_EQ(object.GetListener(), &recorder);
    // Nothing to draw without an image.
    CelRecordingGraphics g;
    object.Draw(&g);
    EXPECT_TRUE(g.draws.empty());
}

// The decorative animations switch to their next picture from inside the end report.
TEST(AnimObject, AListenerThatSwitchesThePictureDuringTheReportRunsClean) {
    auto first = MakeCelImage(4, 1, 10);
    auto next = MakeCelImage(3, 1, 5);
    int clock = 0;
    EndRecorder recorder(&clock);
    AnimObject object;
    recorder.onEnd = [&](PineImage*) {
        // The old picture goes away with the report.
        first.reset();
        object.SetImage(next.get(), 0);
        object.SetPlaying(true);
        recorder.onEnd = nullptr;
    };
    object.SetListener(&recorder);
    object.SetImage(first.get(), 0);
    object.SetPlaying(true);
    Play(object, clock, 30);
    ASSERT_EQ(recorder.ends, (std::vector<int>{300}));
    // The switch is what the object shows: the new picture from its start.
    EXPECT_EQ(object.GetImage(), next.get());
    EXPECT_EQ(object.GetFrameCount(), 3);
    EXPECT_EQ(object.GetCurrentFrame(), 0);
    EXPECT_EQ(object.GetTicks(), 0);
    EXPECT_EQ(object.GetTotalElapsed(), 0);
    Play(object, clock, 10);
    EXPECT_EQ(object.GetCurrentFrame(), 2);
    EXPECT_EQ(recorder.ends, (std::vector<int>{300, 400}));
}

} // namespace
