/*
 * Tests Pine::MusicManager by its results: volumes, playing state, slot ids and log text. Streams
 * are loaded into numbered slots; audio time passes when a test advances the null device, and
 * fades move when it calls Update. The two clocks are separate, so hundreds of fade ticks can run
 * while the device stands still, and a second of audio can pass without a tick. The table of fade
 * cases reuses one slot and loads it afresh, which clears what the case before left.
 */
#include "framework/sound/MusicManager.h"

#include "tests/framework/sound/ManagerFixture.h"

#include <functional>

using managertest::kRate;
using Pine::MusicManager;

namespace {

class MusicManagerTest : public managertest::ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        manager = std::make_unique<MusicManager>();
        // Half a second of stereo: longer than one half of the stream's ring.
        file("track.ogg",
             soundfixtures::encodeOgg(soundfixtures::sine(kRate / 2, 2, kRate, 330.0, 9000.0), 2, kRate));
        track = widePath("track.ogg");
    }
    void TearDown() override {
        // The manager goes first, so its destructor runs while the anchor KSound and the log still
        // exist. After a test that has already destroyed it, this does nothing.
        manager.reset();
        ManagerFixture::TearDown();
    }

    std::unique_ptr<MusicManager> manager;
    std::wstring track;
};

} // namespace

TEST_F(MusicManagerTest, EveryMisuseLogsItsOneWarning) {
    // Slot 3 holds a stream and slot 7 stays empty, which separates the two kinds of refusal. Ids
    // run from 0 to 255, so -1 and 256 lie just outside.
    ASSERT_TRUE(manager->LoadStream(3, track));
    const std::string prefix = "Pine::MusicManager::";
    const std::string invalid = ": WARNING : Invalid stream ID.";
    const std::string empty = ": WARNING : No sound instance for specified stream ID.";
    struct Case {
        std::function<void()> call;
        std::string text;
    } cases[] = {
        {[&] { EXPECT_FALSE(manager->LoadStream(256, track)); }, prefix + "LoadStream" + invalid},
        {[&] { EXPECT_FALSE(manager->LoadStream(-1, track)); }, prefix + "LoadStream" + invalid},
        {[&] { manager->PlayStream(256, false, 0.0f); }, prefix + "PlayStream" + invalid},
        {[&] { manager->PlayStream(7, false, 0.0f); }, prefix + "PlayStream" + empty},
        {[&] { manager->PlayStream(3, false, -1.0f); },
         prefix + "PlayStream: WARNING : Invalid fade speed (must be > 0)."},
        {[&] { manager->PlayStreamEx(-2, 0, 0.6, true); }, prefix + "PlayStream" + invalid},
        {[&] { manager->StopStream(256); }, prefix + "StopStream" + invalid},
        {[&] { manager->StopStream(7); }, prefix + "StopStream" + empty},
        {[&] { manager->PauseStream(256, true); }, prefix + "PauseStream" + invalid},
        {[&] { manager->PauseStream(7, true); }, prefix + "PauseStream" + empty},
        {[&] { manager->FadeOutStream(256, 1.0f); }, prefix + "FadeOutStream" + invalid},
        {[&] { manager->FadeOutStream(7, 1.0f); }, prefix + "FadeOutStream" + empty},
        {[&] { manager->FadeOutStream(3, -1.0f); },
         prefix + "FadeOutStream: WARNING : Fade out speed is < 0."},
        {[&] { manager->SetStreamVolume(256, 5); }, prefix + "SetStreamVolume" + invalid},
        {[&] { manager->SetStreamVolume(7, 5); }, prefix + "SetStreamVolume" + empty},
        {[&] { manager->IncStreamVolume(256, 5); }, prefix + "IncStreamVolume" + invalid},
        {[&] { manager->IncStreamVolume(7, 5); }, prefix + "IncStreamVolume" + empty},
        {[&] { EXPECT_EQ(manager->GetCurrentStreamVolume(256), 0); },
         prefix + "GetCurrentStreamVolume" + invalid},
        {[&] { EXPECT_EQ(manager->GetCurrentStreamVolume(7), 0); },
         prefix + "GetCurrentStreamVolume" + empty},
        {[&] { EXPECT_FALSE(manager->IsStreamPlaying(256)); }, prefix + "IsStreamPlaying" + invalid},
        {[&] { EXPECT_FALSE(manager->IsStreamPlaying(7)); }, prefix + "IsStreamPlaying" + empty},
        {[&] { EXPECT_EQ(manager->GetSoundInstance(256), nullptr); }, prefix + "GetSoundInstance" + invalid},
    };
    newLog();
    for (const Case& c : cases) {
        c.call();
        std::string written = newLog();
        // Counting line ends catches a second warning as well as a missing one. The text searched
        // for below ends in a line break, so nothing may follow the message.
        EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << c.text << "\n" << written;
        EXPECT_NE(written.find(": " + c.text + "\n"), std::string::npos) << written;
    }
    EXPECT_FALSE(manager->IsStreamPlaying(3)) << "a refused play plays nothing";
    // An empty slot has no instance, without a word.
    EXPECT_EQ(manager->GetSoundInstance(7), nullptr);
    EXPECT_NE(manager->GetSoundInstance(3), nullptr);
    // Out of range, but refused without a warning, unlike the calls in the table.
    manager->UnloadStream(300);
    EXPECT_EQ(newLog(), "");
}

TEST_F(MusicManagerTest, FadesEndOnTheirTicks) {
    // A stopped stream keeps its fade: IsStreamPlaying then tells exactly whether the fade is
    // still in progress.
    struct Case {
        bool fadeIn;
        float speed;
        int volume;
        // The update on which the fade ends. A fade-in runs until the whole part of its level
        // passes the target: at 0.6 a tick, update 168 gives 100.8, still 100, and update 169
        // gives 101.4. At 0.5 towards 80, update 161 gives 80.5 and update 162 gives 81. A
        // fade-out runs until the level is below zero: from 100 at 0.6, update 166 leaves 0.4 and
        // update 167 gives -0.2.
        int endTick;
    } cases[] = {{true, 0.6f, 100, 169}, {true, 0.5f, 80, 162}, {false, 0.6f, 100, 167}};
    for (const Case& c : cases) {
        ASSERT_TRUE(manager->LoadStream(3, track));
        manager->SetStreamVolume(3, c.volume);
        if (c.fadeIn) {
            manager->PlayStream(3, true, c.speed);
            EXPECT_EQ(manager->GetCurrentStreamVolume(3), 0);
            manager->StopStream(3);
        } else {
            manager->FadeOutStream(3, c.speed);
        }
        // Built by repeated float addition, so rounding gathers tick by tick; the manager's volume
        // must equal this level cut to an integer.
        float level = c.fadeIn ? 0.0f : float(c.volume);
        for (int update = 1; update < c.endTick; ++update) {
            manager->Update();
            level += c.fadeIn ? c.speed : -c.speed;
            ASSERT_TRUE(manager->IsStreamPlaying(3)) << update;
            ASSERT_EQ(manager->GetCurrentStreamVolume(3), int(level)) << update;
        }
        manager->Update();
        EXPECT_FALSE(manager->IsStreamPlaying(3)) << c.speed;
        // A finished fade gives the set volume back: after the fade-out it is 100 again, not 0.
        EXPECT_EQ(manager->GetCurrentStreamVolume(3), c.volume);
    }

    // A fade-out ends with the stream stopped, on its tick.
    ASSERT_TRUE(manager->LoadStream(3, track));
    manager->PlayStream(3, true, 0.0f);
    manager->FadeOutStream(3, 0.6f);
    for (int update = 1; update < 167; ++update)
        manager->Update();
    EXPECT_TRUE(manager->GetSoundInstance(3)->isPlaying());
    manager->Update();
    EXPECT_FALSE(manager->GetSoundInstance(3)->isPlaying());
    EXPECT_FALSE(manager->IsStreamPlaying(3));
}

TEST_F(MusicManagerTest, FadeOutReplacesAFadeInFromTheCurrentVolume) {
    ASSERT_TRUE(manager->LoadStream(3, track));
    manager->PlayStream(3, true, 0.6f);
    for (int update = 0; update < 50; ++update)
        manager->Update();
    EXPECT_EQ(manager->GetCurrentStreamVolume(3), 30);
    manager->FadeOutStream(3, 1.0f);
    manager->Update();
    // 99 is 100 - 1: the fade-out counts down from the set volume of 100, not from the 30 that the
    // fade-in had reached, which would give 29.
    EXPECT_EQ(manager->GetCurrentStreamVolume(3), 99);
}

TEST_F(MusicManagerTest, OnlyOneFadeEndsPerTick) {
    ASSERT_TRUE(manager->LoadStream(1, track));
    ASSERT_TRUE(manager->LoadStream(2, track));
    manager->PlayStream(1, true, 0.0f);
    manager->PlayStream(2, true, 0.0f);
    manager->FadeOutAllStreams(50.0);
    // Both levels go 100, 50, 0, -50 and so pass zero on the third update. That update finishes
    // stream 1; stream 2 has to wait for the fourth.
    for (int update = 0; update < 3; ++update)
        manager->Update();
    EXPECT_FALSE(manager->IsStreamPlaying(1));
    EXPECT_TRUE(manager->IsStreamPlaying(2));
    manager->Update();
    EXPECT_FALSE(manager->IsStreamPlaying(2));
}

TEST_F(MusicManagerTest, PlayWithoutFadeAndTheNoLoopFlag) {
    ASSERT_TRUE(manager->LoadStream(1, track));
    manager->PlayStream(1, true, 0.0f);
    EXPECT_TRUE(manager->IsStreamPlaying(1));
    EXPECT_EQ(manager->GetCurrentStreamVolume(1), 100);
    manager->StopStream(1);
    EXPECT_FALSE(manager->IsStreamPlaying(1)) << "no fade was started";

    // The last argument of PlayStreamEx says "do not loop"; its offset changes nothing.
    struct Case {
        bool noLoop;
        bool playingAfterASecond;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        manager->PlayStreamEx(1, 12345, 0.0, c.noLoop);
        EXPECT_TRUE(manager->IsStreamPlaying(1));
        // One second is twice the length of the track, so a single pass is over by then while a
        // looping stream still sounds.
        platform::AudioOutput::advanceMilliseconds(1000);
        EXPECT_EQ(manager->IsStreamPlaying(1), c.playingAfterASecond) << c.noLoop;
        manager->StopStream(1);
    }
}

TEST_F(MusicManagerTest, VolumesAreClampedAndPauseKeepsTheFade) {
    ASSERT_TRUE(manager->LoadStream(1, track));
    struct Step {
        bool increment;
        int value;
        // Each step starts from the result of the one before, so the order of the rows matters:
        // 130 is cut to 100, 100 - 40 is 60, 60 - 70 is raised to 0, -1 is raised to 0, and 0 + 5
        // is 5.
        int expected;
    } steps[] = {{false, 130, 100}, {true, -40, 60}, {true, -70, 0}, {false, -1, 0}, {true, 5, 5}};
    for (const Step& s : steps) {
        if (s.increment)
            manager->IncStreamVolume(1, s.value);
        else
            manager->SetStreamVolume(1, s.value);
        EXPECT_EQ(manager->GetCurrentStreamVolume(1), s.expected);
    }
    manager->SetStreamVolume(1, 100);
    manager->PlayStream(1, true, 1.0f);
    manager->PauseStream(1, true);
    // Asks the sound itself, because IsStreamPlaying answers true for as long as the fade is
    // running.
    EXPECT_FALSE(manager->GetSoundInstance(1)->isPlaying());
    manager->Update();
    EXPECT_TRUE(manager->IsStreamPlaying(1)) << "the fade goes on while paused";
    EXPECT_EQ(manager->GetCurrentStreamVolume(1), 1);
    manager->PauseStream(1, false);
    EXPECT_TRUE(manager->GetSoundInstance(1)->isPlaying());
}

TEST_F(MusicManagerTest, SlotsComeFromTheTopAndSkipReservedIds) {
    for (int id = 200; id <= 255; ++id)
        ASSERT_TRUE(manager->LoadStream(id, track));
    manager->ReserveStreamId(199);
    EXPECT_EQ(manager->FindFreeStreamId(), 198);
    manager->ReleaseStreamId(199);
    EXPECT_EQ(manager->FindFreeStreamId(), 199);

    // The same path is shared unless forced.
    EXPECT_EQ(manager->AutoLoadStream(track, false), 200);
    // The shared request above gets 200, the lowest slot that holds this path. A forced copy takes
    // the highest free id instead, and a file that cannot be loaded yields -1.
    EXPECT_EQ(manager->AutoLoadStream(track, true), 199);
    EXPECT_EQ(manager->AutoLoadStream(widePath("missing.ogg"), false), -1);

    // All taken: no id, and the warning.
    for (int id = 0; id < 199; ++id)
        manager->ReserveStreamId(id);
    // Slots 0 to 198 are reserved and 199 to 255 loaded, so no id is left. Emptying the log ties
    // the warning to the next call.
    newLog();
    EXPECT_EQ(manager->AutoLoadStream(track, true), -1);
    EXPECT_NE(newLog().find(": Pine::MusicManager::AutoLoadStream: WARNING : No valid stream ID left.\n"),
              std::string::npos);
    manager->UnloadStream(230);
    EXPECT_EQ(manager->FindFreeStreamId(), 230);
    manager->UnloadAllStreams();
    EXPECT_EQ(manager->FindFreeStreamId(), 255);
    EXPECT_EQ(manager->GetSoundInstance(200), nullptr);
}

TEST_F(MusicManagerTest, UnloadingDuringAFadeLeavesNothingBehind) {
    // Run under the address sanitizer: the fade table must not keep an unloaded sound.
    ASSERT_TRUE(manager->LoadStream(1, track));
    ASSERT_TRUE(manager->LoadStream(2, track));
    manager->PlayStream(1, true, 0.6f);
    manager->PlayStream(2, true, 0.0f);
    // From 100 at 0.3 a tick this fade needs 334 updates, so it is still running when slot 2 is
    // loaded again.
    manager->FadeOutStream(2, 0.3f);
    manager->Update();
    manager->UnloadStream(1);
    ASSERT_TRUE(manager->LoadStream(2, track)); // loading over a fading slot unloads it first
    // 400 updates outlast both fades, which take 169 and 334, so a leftover entry would get every
    // chance to touch an unloaded sound.
    for (int update = 0; update < 400; ++update)
        manager->Update();
    EXPECT_FALSE(manager->IsStreamPlaying(2));
    EXPECT_EQ(manager->GetCurrentStreamVolume(2), 100);
    manager->PlayStream(2, true, 0.6f);
    manager->Update();
    manager.reset(); // destroyed mid-fade
}
