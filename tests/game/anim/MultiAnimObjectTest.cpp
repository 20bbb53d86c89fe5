#include "game/anim/AnimOncePart.h"
#include "game/anim/AnimOnceToFadePart.h"
#include "game/anim/IMultiAnimObjectListener.h"
#include "game/anim/MultiAnimObject.h"
#include "game/anim/OneFramePart.h"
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
using PartPointer = MultiAnimObject::PartPointer;

namespace {

// Writes every report as "sequence:part@ms" ("-" for the end of the sequence).
class PartRecorder : public IMultiAnimObjectListener {
  public:
    explicit PartRecorder(const int* clock) : clock(clock) {}
    void OnAnimPartFinished(std::string name, PartPointer part) override {
        reports += (reports.empty() ? "" : " ") + name + ":" + (part ? part->GetName() : "-") + "@" +
                   std::to_string(*clock);
        if (onReport)
            onReport(name, part);
    }
    const int* clock;
    std::string reports;
    std::function<void(const std::string&, const PartPointer&)> onReport;
};

// A sequence on the game clock: part "A" is a 400 ms pass of four frames ending at 300 ms, part
// "B" a pass of two frames ending after 50 ms.
class Sequence : public ::testing::Test {
  protected:
    PartPointer Once(PineImage* image, const std::string& name, int row = 0) {
        PartPointer part(new AnimOncePart(image, row));
        part->SetName(name);
        return part;
    }
    void Fill() {
        object.AddPart(Once(fourCels.get(), "A"));
        object.AddPart(Once(twoCels.get(), "B"));
    }
    void Play(int ticks) {
        for (int i = 0; i < ticks; i++) {
            clock += animtest::kTickMs;
            object.Update(animtest::kTickMs);
        }
    }
    std::string DrawnPart() {
        CelRecordingGraphics g;
        object.Draw(&g);
        if (g.draws.empty())
            return "nothing";
        const animtest::CelDraw& draw = g.draws.back();
        std::string image = draw.image == fourCels.get() ? "A" : draw.image == twoCels.get() ? "B" : "?";
        return image + " cel " + std::to_string(draw.column);
    }

    std::unique_ptr<PineImage> fourCels = MakeCelImage(4, 1, 10);
    std::unique_ptr<PineImage> twoCels = MakeCelImage(2, 1, 5);
    int clock = 0;
    PartRecorder recorder{&clock};
    MultiAnimObject object;
};

TEST_F(Sequence, PlaysItsPartsInTurnOnceOrLooping) {
    struct Case {
        bool loop;
        int ticks;
        const char* reports;
        bool active;
        const char* drawn;
    };
    const Case cases[] = {
        // Without loop the end is reported with no part, and the last frame of B stays on screen.
        {false, 100, "anim:A@300 anim:B@350 anim:-@350", false, "B cel 1"},
        {true, 100, "anim:A@300 anim:B@350 anim:A@650 anim:B@700 anim:A@1000", true, "B cel 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop ? "loop" : "once");
        clock = 0;
        recorder.reports.clear();
        object.Reset();
        object.SetName("anim");
        object.SetListener(&recorder);
        object.SetLoop(c.loop);
        Fill();
        EXPECT_EQ(DrawnPart(), "nothing"); // not started yet
        EXPECT_TRUE(object.Start());
        EXPECT_EQ(DrawnPart(), "A cel 0");
        Play(c.ticks);
        EXPECT_EQ(recorder.reports, c.reports);
        EXPECT_EQ(object.IsActive(), c.active);
        EXPECT_TRUE(object.IsPlaying());
        EXPECT_EQ(DrawnPart(), c.drawn);
        // An ended sequence stands still.
        Play(50);
        if (!c.loop)
            EXPECT_EQ(recorder.reports, c.reports);
    }
}

TEST_F(Sequence, StopHoldsThePartAndStartResumesIt) {
    Fill();
    object.Start();
    Play(15);
    ASSERT_EQ(DrawnPart(), "A cel 1");
    object.Stop();
    EXPECT_FALSE(object.IsActive());
    Play(100);
    EXPECT_EQ(DrawnPart(), "A cel 1");
    object.Start();
    Play(5);
    EXPECT_EQ(DrawnPart(), "A cel 2");
    EXPECT_EQ(object.GetCurrentPart()->GetName(), "A");
}

TEST_F(Sequence, ResetLeavesAnEmptySequenceThatStartCannotRun) {
    object.SetListener(&recorder);
    object.SetName("animator");
    object.SetLoop(false);
    object.SetPosition(12, 34);
    object.SetColor(Color(1, 2, 3, 4));
    Fill();
    object.Start();
    Play(20);
    // Held by the sequence, as the current part, and here.
    PartPointer a = object.GetParts()[0];
    ASSERT_EQ(a.useCount(), 3);
    object.Reset();
    EXPECT_EQ(a.useCount(), 1); // the sequence let go of its parts
    EXPECT_TRUE(object.GetParts().empty());
    EXPECT_FALSE(object.IsActive());
    EXPECT_FALSE(object.IsPlaying());
    EXPECT_FALSE(object.GetCurrentPart());
    EXPECT_EQ(object.GetCurrentIndex(), 0);
    EXPECT_EQ(object.GetImage(), nullptr);
    // What the owner set stays.
    EXPECT_EQ(object.GetName(), "animator");
    EXPECT_EQ(object.GetListener(), &recorder);
    EXPECT_FALSE(object.GetLoop());
    EXPECT_EQ(object.GetX(), 12);
    EXPECT_EQ(object.GetY(), 34);
    EXPECT_EQ(object.GetColor().red, 255);
    EXPECT_EQ(object.GetColor().alpha, 255);

    EXPECT_TRUE(object.Start());
    EXPECT_FALSE(object.IsPlaying());
    Play(100);
    EXPECT_EQ(DrawnPart(), "nothing");
    EXPECT_EQ(recorder.reports, "");
}

TEST_F(Sequence, AMissingPartIsANullPointerError) {
    object.AddPart(PartPointer());
    EXPECT_THROW(object.Start(), ptr::NullPointerException);

    object.Reset();
    object.AddPart(Once(twoCels.get(), "B"));
    object.AddPart(PartPointer());
    object.Start();
    EXPECT_THROW(Play(10), ptr::NullPointerException);
}

TEST_F(Sequence, TheReportedPartIsTheOneAddedAndOneFramePartsEndOnTime) {
    RandomGenerator::Instance().Seed(11);
    PartPointer still(new OneFramePart(fourCels.get(), 100, 150));
    still->SetName("still");
    object.SetListener(&recorder);
    object.SetName("seq");
    object.SetLoop(false);
    PartPointer reported;
    recorder.onReport = [&](const std::string&, const PartPointer& part) {
        if (part)
            reported = part;
    };
    object.AddPart(still);
    object.Start();
    int duration = object.GetPartDuration();
    ASSERT_GE(duration, 100);
    ASSERT_LE(duration, 150);
    Play(20);
    EXPECT_EQ(reported.get(), still.get());
    int at = (duration + 9) / 10 * 10;
    EXPECT_EQ(recorder.reports, "seq:still@" + std::to_string(at) + " seq:-@" + std::to_string(at));
}

// Owners rebuild or replace their sequence from inside the report.
TEST_F(Sequence, AListenerThatResetsTheSequenceDuringTheReportRunsClean) {
    struct Case {
        const char* name;
        bool loop;
        // Reset and refill on the report of this part ("-" = the end of the sequence).
        const char* on;
        const char* reports;
    };
    const Case cases[] = {
        // The new first part plays at once: it is not skipped as the old sequence's next part.
        {"part report", true, "A", "s:A@300 s:C@600 s:D@650 s:C@950 s:D@1000"},
        // The new sequence keeps playing: the end of the old one does not stop it.
        {"end report", false, "-", "s:A@300 s:B@350 s:-@350 s:C@650 s:D@700 s:-@700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock = 0;
        recorder.reports.clear();
        object.Reset();
        object.SetName("s");
        object.SetListener(&recorder);
        object.SetLoop(c.loop);
        Fill();
        bool done = false;
        recorder.onReport = [&](const std::string&, const PartPointer& part) {
            if (done || (part ? part->GetName() : "-") != c.on)
                return;
            done = true;
            // The old parts die here: only the sequence held them.
            object.Reset();
            object.AddPart(Once(fourCels.get(), "C"));
            object.AddPart(Once(twoCels.get(), "D"));
            object.Start();
        };
        object.Start();
        Play(100);
        EXPECT_EQ(recorder.reports, c.reports);
        recorder.onReport = nullptr;
    }
}

TEST_F(Sequence, AListenerThatStopsDuringTheReportHoldsTheNextPart) {
    object.SetListener(&recorder);
    object.SetName("s");
    Fill();
    recorder.onReport = [&](const std::string&, const PartPointer&) { object.Stop(); };
    object.Start();
    Play(100);
    EXPECT_EQ(recorder.reports, "s:A@300");
    EXPECT_FALSE(object.IsActive());
    EXPECT_EQ(DrawnPart(), "B cel 0");
}

TEST_F(Sequence, DrawsTheCelOfThePartsLineWithColourAndThePartsAlpha) {
    // Two lines of four frames; the part plays the second line.
    auto lines = MakeCelImage(4, 2, 10, 4);
    PartPointer fading(new AnimOnceToFadePart(lines.get(), 1));
    object.AddPart(fading);
    object.SetPosition(50, 60);
    object.SetColor(Color(200, 100, 50, 7));
    object.SetLoop(false);
    object.Start();
    Play(25);

    CelRecordingGraphics g;
    g.SetColor(Color(9, 9, 9, 9));
    object.Draw(&g);
    ASSERT_EQ(g.draws.size(), 1u);
    const animtest::CelDraw& draw = g.draws[0];
    EXPECT_EQ(draw.image, lines.get());
    EXPECT_EQ(draw.row, 1);
    EXPECT_EQ(draw.column, 2);
    EXPECT_EQ(draw.x, 50);
    EXPECT_EQ(draw.y, 60);
    EXPECT_TRUE(draw.colorize);
    EXPECT_EQ(draw.color.red, 200);
    EXPECT_EQ(draw.color.green, 100);
    EXPECT_EQ(draw.color.blue, 50);
    EXPECT_EQ(draw.color.alpha, 128); // frame 2 of 4 of a fading pass
    // The context is left as it was.
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_EQ(g.GetColor().red, 9);
    EXPECT_EQ(g.GetColor().alpha, 9);
    // The drawn part's picture is now the object's.
    EXPECT_EQ(object.GetImage(), lines.get());
    EXPECT_EQ(object.GetRow(), 1);
    EXPECT_EQ(object.GetFrame(), 2);
}

} // namespace
