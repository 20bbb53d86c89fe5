/*
 * Drives one sound manager and one music manager from two threads at once. The loader thread keeps
 * reloading the same few slots while the test's own thread plays, loops, polls and updates them.
 * Results are ignored during the race, because what is loaded at a given moment depends on timing.
 * The checks wait for the join, when the last load has settled.
 */
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"

#include "tests/framework/sound/ManagerFixture.h"

#include <thread>

using managertest::kRate;

namespace {

class ManagerThreadsTest : public managertest::ManagerFixture {};

} // namespace

// The loading thread loads samples and streams while the main thread plays, updates and polls
// them (also run under the thread sanitizer).
TEST_F(ManagerThreadsTest, LoadingThreadLoadsWhileTheMainThreadPlays) {
    Pine::SoundManager sounds;
    Pine::MusicManager music;
    std::wstring sample = toneWav("tone.wav", 2000);
    file("track.ogg",
         soundfixtures::encodeOgg(soundfixtures::sine(kRate / 2, 2, kRate, 330.0, 9000.0), 2, kRate));
    std::wstring track = widePath("track.ogg");

    std::thread loader([&] {
        for (int round = 0; round < 20; ++round) {
            for (int id = 0; id < 8; ++id)
                sounds.LoadSample(id, sample, 50 + id);
            sounds.AutoLoadSample(sample, 100);
            music.LoadStream(round % 4, track);
            music.AutoLoadStream(track, true);
        }
    });
    for (int pass = 0; pass < 300; ++pass) {
        // Ids wrap over the eight slots the loader fills, so a play can meet a slot still empty or
        // just being replaced.
        int id = pass % 8;
        sounds.PlaySample(id, 2u);
        sounds.PlaySampleDelayed(id, 1);
        if (pass % 50 == 0)
            sounds.LoopSample(id, 0.5f);
        if (pass % 50 == 25)
            sounds.ClearLoopingSamples();
        music.PlayStream(pass % 4, true, 0.6f);
        music.IsStreamPlaying(pass % 4);
        music.GetCurrentStreamVolume(pass % 4);
        sounds.Update();
        music.Update();
        platform::AudioOutput::advance(64);
    }
    // Joining first makes the final volumes predictable.
    loader.join();
    for (int id = 0; id < 8; ++id)
        EXPECT_EQ(sounds.GetInitialSampleVolume(id), 50 + id);
    EXPECT_NE(music.GetSoundInstance(3), nullptr);
}
