/*
 * Tests Pine::SoundManager on the null device: samples are loaded into slots 0 to 255, played
 * once, delayed, chained or looped, and judged by playing state, volume, peak output and log text.
 * Delays, play intervals, chain gaps and fades are counted in calls of Update, while a sound runs
 * out when the device is advanced. tick() joins the two, advancing first so that the update finds
 * a short sample finished. Pausing and the global volumes belong to Pine::MusicSoundBase and are
 * shared, so SetUp restores them for each test.
 */
#include "framework/sound/SoundManager.h"

#include "framework/app/PineAppBase.h"
#include "tests/framework/sound/ManagerFixture.h"

#include <functional>

using managertest::kRate;
using Pine::SoundManager;

namespace {

constexpr size_t kShort = 441; // frames of the short test sample (10 ms)

class SoundManagerTest : public managertest::ManagerFixture {
  protected:
    void SetUp() override {
        // The base selects the null device and opens the log before the manager exists. Of the two
        // tones made below, the short one ends within one tick(), while the long one lasts for
        // about 81 ticks.
        ManagerFixture::SetUp();
        manager = std::make_unique<SoundManager>();
        shortPath = toneWav("short.wav", kShort);
        longPath = toneWav("long.wav", kRate);
    }
    void TearDown() override {
        manager.reset();
        ManagerFixture::TearDown();
    }

    // Lets every short sample finish, then runs one update tick.
    void tick() {
        // 541 frames pass before the update, more than the 441 of a short sample. A short sample
        // that plays after tick() was therefore started by that tick's own Update.
        platform::AudioOutput::advance(kShort + 100);
        manager->Update();
    }
    void ticks(int count) {
        for (int i = 0; i < count; ++i)
            tick();
    }
    // Whether the loop entry of id is still there: LoopSample starts only ids not looping.
    bool stillLooping(int id) {
        // The stop comes first so that a sample still sounding cannot be taken for a newly started
        // one. The probe removes the entry whatever the answer, so a state can be probed once and
        // must be rebuilt for a second look.
        manager->StopSample(id);
        manager->LoopSample(id, 0.0f);
        bool looping = !manager->IsSamplePlaying(id);
        manager->RemoveLoopingSample(id);
        return looping;
    }

    std::unique_ptr<SoundManager> manager;
    std::wstring shortPath;
    std::wstring longPath;
};

// An application that has lost the focus.
class UnfocusedApp : public Pine::PineAppBase {
  public:
    bool HasFocus() override { return false; }
};

} // namespace

TEST_F(SoundManagerTest, EveryMisuseLogsItsOneWarning) {
    ASSERT_TRUE(manager->LoadSample(3, shortPath, 100));
    const std::string prefix = "Pine::SoundManager::";
    const std::string invalid = ": WARNING : Invalid sample ID.";
    const std::string empty = ": WARNING : No sound instance for specified sample ID.";
    struct Case {
        std::function<void()> call;
        std::string text;
    } cases[] = {
        {[&] { EXPECT_FALSE(manager->LoadSample(256, shortPath, 100)); }, prefix + "LoadSample" + invalid},
        {[&] { EXPECT_FALSE(manager->LoadSample(-1, shortPath, 100)); }, prefix + "LoadSample" + invalid},
        {[&] { manager->PlaySample(256); }, prefix + "PlaySample" + invalid},
        {[&] { manager->PlaySample(-1); }, prefix + "PlaySample" + invalid},
        {[&] { manager->PlaySample(7); }, prefix + "PlaySample" + empty},
        {[&] { manager->PlaySample(300, 5u); }, prefix + "PlaySample" + invalid},
        {[&] { manager->PlaySample(7, 5u); }, prefix + "PlaySample" + empty},
        {[&] { manager->SetSampleVolume(256, 5); }, prefix + "SetSampleVolume" + invalid},
        {[&] { manager->SetSampleVolume(7, 5); }, prefix + "SetSampleVolume" + empty},
        {[&] { manager->IncSampleVolume(256, 5); }, prefix + "IncSampleVolume" + invalid},
        {[&] { manager->IncSampleVolume(7, 5); }, prefix + "IncSampleVolume" + empty},
        {[&] { EXPECT_EQ(manager->GetInitialSampleVolume(256), 0); },
         prefix + "GetInitialSampleVolume" + invalid},
        {[&] { EXPECT_EQ(manager->GetInitialSampleVolume(7), 0); },
         prefix + "GetInitialSampleVolume" + empty},
        {[&] { EXPECT_EQ(manager->GetCurrentSampleVolume(256), 0); },
         prefix + "GetCurrentSampleVolume" + invalid},
        {[&] { EXPECT_EQ(manager->GetCurrentSampleVolume(7), 0); },
         prefix + "GetCurrentSampleVolume" + empty},
        {[&] { manager->PlaySamplesChained(256, 3, 1); }, prefix + "PlaySamplesChained" + invalid},
        {[&] { manager->PlaySamplesChained(3, 7, 1); }, prefix + "PlaySamplesChained" + empty},
        {[&] { manager->StopSample(256); }, prefix + "StopSample" + invalid},
        {[&] { manager->StopSample(7); }, prefix + "StopSample" + empty},
        {[&] { manager->PauseSample(256, true); }, prefix + "PauseSample" + invalid},
        {[&] { manager->PauseSample(7, true); }, prefix + "PauseSample" + empty},
        {[&] { EXPECT_FALSE(manager->IsSamplePlaying(256)); }, prefix + "IsSamplePlaying" + invalid},
        {[&] { EXPECT_FALSE(manager->IsSamplePlaying(7)); }, prefix + "IsSamplePlaying" + empty},
        {[&] { manager->LoopSample(7, 0.0f); }, prefix + "LoopSample" + empty},
        {[&] { manager->LoopSample(3, -1.0f); }, prefix + "LoopSample: WARNING : Fade out speed is < 0."},
        {[&] { manager->FadeOutLoopingSample(3, 1.0f); },
         prefix + "FadeOutLoopingSample: WARNING : Trying to fade out a not looping sample."},
        {[&] {
             // The loop must exist first, or the call would get the not-looping warning of the
             // case above. Removing it leaves slot 3 as it was.
             manager->LoopSample(3, 0.0f);
             manager->FadeOutLoopingSample(3, -0.5f);
             manager->RemoveLoopingSample(3);
         },
         prefix + "FadeOutLoopingSample: WARNING : Fade out speed is < 0."},
        {[&] {
             // A delayed play is queued without a check of its id. The check comes when the play
             // falls due, so the warning names Update; a delay of 0 falls due on the next one.
             manager->PlaySampleDelayed(256, 0);
             manager->Update();
         },
         prefix + "Update" + invalid},
        {[&] {
             manager->PlaySampleDelayed(7, 0);
             manager->Update();
         },
         prefix + "Update" + empty},
        {[&] { Pine::MusicSoundBase::SetGlobalSoundVolume(101); },
         "Pine::MusicSoundBase::SetGlobalSoundVolume: WARNING : Invalid sound volume."},
        {[&] { Pine::MusicSoundBase::SetGlobalMusicVolume(unsigned(-1)); },
         "Pine::MusicSoundBase::SetGlobalMusicVolume: WARNING : Invalid music volume."},
    };
    newLog();
    for (const Case& c : cases) {
        c.call();
        std::string written = newLog();
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << c.text << "\n" << written;
        EXPECT_NE(written.find(": " + c.text + "\n"), std::string::npos) << written;
    }
    EXPECT_EQ(Pine::MusicSoundBase::GetGlobalSoundVolume(), 100) << "a refused volume changes nothing";
    EXPECT_EQ(Pine::MusicSoundBase::GetGlobalMusicVolume(), 100);

    // Operations that do not check the range do nothing, and say nothing, outside it.
    manager->ReleaseSample(256);
    manager->ReleaseSample(-5);
    manager->LoopSample(300, 0.0f);
    manager->RemoveLoopingSample(300);
    // This id would be reported when the play falls due, but no Update follows here, so nothing is
    // logged.
    manager->PlaySampleDelayed(400, 3);
    EXPECT_EQ(newLog(), "");
}

TEST_F(SoundManagerTest, LoadTriesThePathThenOggThenWav) {
    file("onlyogg.ogg",
         soundfixtures::encodeOgg(soundfixtures::sine(4000, 1, kRate, 300.0, 8000.0), 1, kRate));
    toneWav("onlywav.wav", 500);
    struct Case {
        std::wstring path;
        int volume;
        bool loads;
        int stored;
    } cases[] = {{widePath("onlyogg"), 150, true, 100},
                 {widePath("onlywav"), 40, true, 40},
                 {widePath("short.wav"), -3, true, 0},
                 {widePath("missing"), 50, false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(manager->LoadSample(10, c.path, c.volume), c.loads);
        if (!c.loads) {
            EXPECT_EQ(manager->FindFreeSampleId(), 255);
            EXPECT_EQ(manager->GetInitialSampleVolume(10), 0) << "the slot stays empty";
            continue;
        }
        EXPECT_EQ(manager->GetInitialSampleVolume(10), c.stored);
        EXPECT_EQ(manager->GetCurrentSampleVolume(10), c.stored);
        // The path is kept exactly as passed: loading it again finds the slot.
        EXPECT_EQ(manager->AutoLoadSample(c.path, c.stored), 10);
    }
}

TEST_F(SoundManagerTest, AutoLoadSharesSamePathAndVolumeAndFillsFromTheTop) {
    EXPECT_EQ(manager->AutoLoadSample(shortPath, 80), 255);
    EXPECT_EQ(manager->AutoLoadSample(shortPath, 80), 255);
    EXPECT_EQ(manager->AutoLoadSample(shortPath, 60), 254) << "another volume is another copy";
    EXPECT_EQ(manager->AutoLoadSample(longPath, 80), 253);
    EXPECT_EQ(manager->AutoLoadSample(widePath("nothing"), 80), -1);
    EXPECT_EQ(manager->FindFreeSampleId(), 252);

    // Every slot taken: nothing is free, and a new path gets no id.
    for (int id = 0; id <= 252; ++id)
        ASSERT_TRUE(manager->LoadSample(id, shortPath, 1));
    // The loop has filled ids 0 to 252 with equal copies: LoadSample uses the slot it is given and
    // does not look for one to share.
    EXPECT_EQ(manager->FindFreeSampleId(), -1);
    EXPECT_EQ(manager->AutoLoadSample(longPath, 50), -1);
    manager->ReleaseSample(17);
    EXPECT_EQ(manager->FindFreeSampleId(), 17);
    EXPECT_EQ(manager->AutoLoadSample(longPath, 50), 17);
    manager->ReleaseAllSamples();
    EXPECT_EQ(manager->FindFreeSampleId(), 255);
}

TEST_F(SoundManagerTest, IntervalThrottlesPlaysByUpdateTicks) {
    ASSERT_TRUE(manager->LoadSample(5, shortPath, 100));
    // Ticks before each try of PlaySample(5, 10), and whether it plays.
    struct Step {
        int ticksBefore;
        // With an interval of 10, a play goes through when more than 10 ticks have passed since
        // the last one that played. The tries fall on ticks 0, 1, 2, 10, 11, 21, 22 and 33: 10 - 0
        // is refused and 11 - 0 plays, then 21 - 11 is refused and 22 - 11 plays. Refused tries do
        // not restart the count, or tick 11 would be refused because of tick 10. The first try has
        // no earlier play to wait for.
        bool plays;
    } steps[] = {{0, true}, {1, false},  {1, false}, {8, false},
                 {1, true}, {10, false}, {1, true},  {11, true}};
    int step = 0;
    for (const Step& s : steps) {
        ticks(s.ticksBefore);
        manager->PlaySample(5, 10u);
        EXPECT_EQ(manager->IsSamplePlaying(5), s.plays) << "step " << step++;
    }
    // A plain play counts as the latest play too.
    tick();
    manager->PlaySample(5);
    tick();
    manager->PlaySample(5, 10u);
    EXPECT_FALSE(manager->IsSamplePlaying(5));
}

TEST_F(SoundManagerTest, DelayedPlayComesOnTheTickAfterTheDelay) {
    ASSERT_TRUE(manager->LoadSample(5, shortPath, 100));
    for (int delay : {0, 1, 4}) {
        manager->PlaySampleDelayed(5, delay);
        // Delay 0 sounds on update 1, delay 1 on update 2 and delay 4 on update 5. Two more
        // updates follow, to show that one request plays once.
        for (int update = 1; update <= delay + 3; ++update) {
            tick();
            EXPECT_EQ(manager->IsSamplePlaying(5), update == delay + 1)
                << "delay " << delay << " update " << update;
        }
    }
}

TEST_F(SoundManagerTest, ChainPlaysTheSecondGapTicksAfterTheFirstEnds) {
    ASSERT_TRUE(manager->LoadSample(1, longPath, 100));
    ASSERT_TRUE(manager->LoadSample(2, shortPath, 100));
    for (int gap : {1, 3, 0}) {
        manager->PlaySamplesChained(1, 2, gap);
        EXPECT_TRUE(manager->IsSamplePlaying(1));
        // While the first plays, nothing counts.
        for (int i = 0; i < 5; ++i) {
            // Five ticks take 2705 of the long sample's 44100 frames, so the first sample is still
            // playing and the gap has not begun to count.
            tick();
            EXPECT_FALSE(manager->IsSamplePlaying(2));
        }
        // This outlasts the rest of the first sample without an update, so update 1 below is the
        // first one to find it finished.
        platform::AudioOutput::advance(kRate);
        ASSERT_FALSE(manager->IsSamplePlaying(1));
        int playedOn = 0;
        for (int update = 1; update <= 6; ++update) {
            tick();
            if (manager->IsSamplePlaying(2))
                playedOn = update;
        }
        // A short sample ends before each update, so playedOn holds the last update that started
        // sample 2: 1 for gap 1, 3 for gap 3.
        EXPECT_EQ(playedOn, gap) << "gap " << gap << " (0: never)";
    }
    // The chain of gap 0 is still waiting: releasing its second sample drops it cleanly.
    manager->ReleaseSample(2);
    ticks(3);
    // This is the first newLog call of the test, so it covers everything logged since SetUp,
    // including the ticks after the release.
    EXPECT_EQ(newLog().find("WARNING"), std::string::npos);
}

TEST_F(SoundManagerTest, LoopReplaysWhenItsPassEnds) {
    ASSERT_TRUE(manager->LoadSample(9, shortPath, 100));
    manager->LoopSample(9, 0.0f);
    EXPECT_TRUE(manager->IsSamplePlaying(9));
    for (int i = 0; i < 5; ++i) {
        platform::AudioOutput::advance(kShort + 100);
        // The device does not repeat the sample by itself: a pass ends in silence, and the next
        // Update starts another. The pause between passes depends on how soon that update comes.
        EXPECT_FALSE(manager->IsSamplePlaying(9));
        manager->Update();
        EXPECT_TRUE(manager->IsSamplePlaying(9));
    }
    manager->RemoveLoopingSample(9);
    tick();
    EXPECT_FALSE(manager->IsSamplePlaying(9));
}

TEST_F(SoundManagerTest, FadesEndOnTheirTicks) {
    // A fade-out at 0.2 from 100 ends on the 501st update: that tick the loop is dropped and not
    // replayed. A fade-in at 0.5 towards 80 is clamped on the 162nd: that tick ends the update
    // before the replay, and the loop goes on afterwards.
    struct Case {
        bool fadeIn;
        float speed;
        int volume;
        // From 100 at 0.6, update 166 leaves 0.4 and update 167 goes below zero. In the fade-in,
        // update 161 gives 80.5, whose whole part is still 80, and update 162 gives 81.
        int endTick;
        bool loopsAfter;
    } cases[] = {{false, 0.2f, 100, 501, false}, {true, 0.5f, 80, 162, true}, {false, 0.6f, 100, 167, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(manager->LoadSample(9, shortPath, 100));
        // For a fade-in this is the level to reach, for a fade-out the level to fall from, so it
        // is set before either begins.
        manager->SetSampleVolume(9, c.volume);
        manager->LoopSample(9, c.fadeIn ? c.speed : 0.0f);
        if (!c.fadeIn)
            manager->FadeOutLoopingSample(9, c.speed);
        int firstSilentTick = 0;
        for (int update = 1; update <= c.endTick + 2; ++update) {
            tick();
            // A looping short sample is started again in each tick, so silence marks a tick
            // without a replay. The first one is kept, since silence after a fade-out goes on.
            if (!manager->IsSamplePlaying(9) && !firstSilentTick)
                firstSilentTick = update;
        }
        EXPECT_EQ(firstSilentTick, c.endTick) << c.speed;
        EXPECT_EQ(stillLooping(9), c.loopsAfter) << c.speed;
    }

    // After a fade-out the sample keeps volume 0: a one-shot of it is silent until its volume
    // is set again.
    ASSERT_TRUE(manager->LoadSample(9, longPath, 100));
    manager->LoopSample(9, 0.0f);
    manager->FadeOutLoopingSample(9, 50.0f);
    // The level goes 100, 50, 0, -50, so the third tick ends the fade. The long sample is still
    // within its pass and is stopped by hand; dropping the output so far lets playFor measure the
    // one-shot alone.
    ticks(3);
    manager->StopSample(9);
    platform::AudioOutput::takeOutput();
    manager->PlaySample(9);
    EXPECT_EQ(playFor(2000), 0);
    manager->SetSampleVolume(9, 100);
    manager->PlaySample(9);
    EXPECT_GT(playFor(2000), 10000);
}

TEST_F(SoundManagerTest, TwoFadesEndingTogetherEndOneTickApart) {
    // Both fall from 2 by 1 a tick and would end on the third update; the second waits a tick.
    for (int probeAfter : {3, 4}) {
        // Each tick count needs a run of its own from the start, because stillLooping removes the
        // entries it asks about.
        ASSERT_TRUE(manager->LoadSample(1, shortPath, 2));
        ASSERT_TRUE(manager->LoadSample(2, shortPath, 2));
        manager->LoopSample(1, 0.0f);
        manager->LoopSample(2, 0.0f);
        manager->FadeOutLoopingSample(1, 1.0f);
        manager->FadeOutLoopingSample(2, 1.0f);
        ticks(probeAfter);
        EXPECT_FALSE(stillLooping(1)) << probeAfter;
        // The levels go 2, 1, 0, -1. Update 3 ends the loop of sample 1, and sample 2 follows on
        // update 4.
        EXPECT_EQ(stillLooping(2), probeAfter == 3);
        manager->ClearLoopingSamples();
    }
}

TEST_F(SoundManagerTest, MuteNestsAndSilencesOnlyTheLoops) {
    ASSERT_TRUE(manager->LoadSample(1, longPath, 100));
    ASSERT_TRUE(manager->LoadSample(2, longPath, 100));
    manager->LoopSample(1, 0.0f);
    EXPECT_GT(playFor(441), 10000);
    struct Step {
        bool mute;
        // Mutes are counted: after two of them, the first release leaves the loop silent and the
        // second brings it back. A release too many is not saved up, or the last mute would leave
        // the loop audible.
        bool audible;
    } steps[] = {{true, false}, {true, false}, {false, false}, {false, true}, {false, true}, {true, false}};
    int step = 0;
    for (const Step& s : steps) {
        manager->MuteLoopingSamples(s.mute);
        manager->Update();
        EXPECT_EQ(playFor(441) > 10000, s.audible) << "step " << step++;
    }
    // A one-shot plays while the loops are muted.
    manager->PlaySample(2);
    EXPECT_GT(playFor(441), 10000);
}

TEST_F(SoundManagerTest, VolumesAreClampedAndFollowedByTheLoop) {
    ASSERT_TRUE(manager->LoadSample(4, longPath, 70));
    struct Step {
        bool increment;
        int value;
        int expected;
    } steps[] = {{false, 150, 100}, {true, -30, 70}, {true, -90, 0}, {false, -4, 0}, {true, 25, 25}};
    for (const Step& s : steps) {
        if (s.increment)
            manager->IncSampleVolume(4, s.value);
        else
            manager->SetSampleVolume(4, s.value);
        EXPECT_EQ(manager->GetCurrentSampleVolume(4), s.expected);
        // The initial volume is the one given to LoadSample; changes to the current volume leave
        // it at 70.
        EXPECT_EQ(manager->GetInitialSampleVolume(4), 70);
    }
    manager->LoopSample(4, 0.0f);
    manager->SetSampleVolume(4, 0);
    // No Update comes between the change and the listening: a new volume reaches a loop that is
    // already playing at once.
    EXPECT_EQ(playFor(441), 0);
    manager->SetSampleVolume(4, 100);
    EXPECT_GT(playFor(441), 10000);
}

TEST_F(SoundManagerTest, ReleasingDuringFadesAndChainsLeavesNothingBehind) {
    // Run under the address sanitizer: the loop and chain tables must not keep released sounds.
    ASSERT_TRUE(manager->LoadSample(1, longPath, 100));
    ASSERT_TRUE(manager->LoadSample(2, shortPath, 100));
    ASSERT_TRUE(manager->LoadSample(3, shortPath, 100));
    // Sample 1 takes three roles here: a loop with a fade-in, the first of one chain and the
    // second of another.
    manager->LoopSample(1, 0.3f);
    manager->PlaySamplesChained(1, 2, 2);
    manager->PlaySamplesChained(3, 1, 1);
    ticks(5);
    // After five ticks the long sample still sounds, so the chain from 1 to 2 is waiting when its
    // first sample goes.
    manager->ReleaseSample(1);
    ticks(5);
    // The warning shows that the release took the loop entry away together with the sample.
    manager->FadeOutLoopingSample(1, 1.0f);
    EXPECT_NE(newLog().find("Trying to fade out a not looping sample."), std::string::npos);
    EXPECT_FALSE(manager->IsSamplePlaying(2)) << "the chain went with its first sample";

    // Loading over a looping slot, and releasing everything mid-fade.
    ASSERT_TRUE(manager->LoadSample(1, longPath, 100));
    manager->LoopSample(1, 0.0f);
    manager->FadeOutLoopingSample(1, 0.1f);
    ticks(2);
    // At 0.1 a tick from 100 the fade has about a thousand ticks left, so the slot is looping and
    // fading when it is replaced.
    ASSERT_TRUE(manager->LoadSample(1, shortPath, 100));
    ticks(2);
    manager->LoopSample(1, 0.0f);
    manager->LoopSample(2, 0.5f);
    manager->PlaySamplesChained(2, 3, 1);
    ticks(2);
    manager->ReleaseAllSamples();
    ticks(5);
    manager->PlaySamplesChained(1, 2, 1);
    EXPECT_EQ(manager->FindFreeSampleId(), 255);
}

TEST_F(SoundManagerTest, PauseSuspendsEverySoundAndLoadsStillWork) {
    ASSERT_TRUE(manager->LoadSample(1, longPath, 100));
    // The pause is static state and not part of this manager, so it would outlive the test if
    // SetUp did not resume sound.
    Pine::MusicSoundBase::PauseAllSounds();
    EXPECT_TRUE(Pine::MusicSoundBase::IsPaused());
    manager->PlaySample(1);
    EXPECT_FALSE(manager->IsSamplePlaying(1)) << "nothing plays while paused";

    // Loading lifts the suspension for the load; with the focus, sound stays on afterwards.
    ASSERT_TRUE(manager->LoadSample(2, shortPath, 100));
    EXPECT_FALSE(Pine::MusicSoundBase::IsPaused());
    manager->PlaySample(1);
    EXPECT_TRUE(manager->IsSamplePlaying(1));
    // Stopped here so that the check inside the block below cannot see this play instead of the
    // refused one.
    manager->StopSample(1);

    // Without the focus, sound is paused again after the load.
    {
        // The object lives for this block alone, so the resume and the play after it run without
        // an unfocused application.
        UnfocusedApp app;
        ASSERT_TRUE(manager->LoadSample(3, shortPath, 100));
        EXPECT_TRUE(Pine::MusicSoundBase::IsPaused());
        manager->PlaySample(1);
        EXPECT_FALSE(manager->IsSamplePlaying(1));
    }
    Pine::MusicSoundBase::ResumeAllSounds();
    manager->PlaySample(1);
    EXPECT_TRUE(manager->IsSamplePlaying(1));
}
