#include "engine/sound/KSound.h"
#include "framework/sound/MusicManager.h"
#include "game/board/NPlayer.h"
#include "platform/audio/AudioOutput.h"
#include "tests/game/play/PlaySupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

// The music a player hears from start-up plays on the system's own sound device (DirectSound on
// Windows), not the tests' null one: its stream's play cursor goes round the ring at the track's
// rate on the wall clock, whatever the program's updates do meanwhile, and the streaming thread
// keeps it going. Under Wine on a machine without a sound card the device plays into ALSA's null
// device, which keeps no time: there the cursor runs faster than the track, so only its advance is
// checked.

namespace {

using playtest::PlayRecords;
using programtest::ProgramScript;

// The demo's tracks: Ogg Vorbis, 44100 Hz, two channels of 16 bits.
constexpr double kBytesPerSecond = 44100.0 * 2 * 2;
// A file stream's ring: two halves.
constexpr int32_t kRingBytes = 2 * KSound::kStreamHalfBytes;
constexpr double kSeconds = 3.0;

// How far the menu's stream plays in kSeconds of wall time, by its cursor read every 5 ms (a
// ring lasts about 0.37 s at the track's rate); -1 when the stream had no cursor.
double BytesPlayed(KSound* stream, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    int32_t last = stream->getStreamPlayCursor();
    if (last < 0)
        return -1;
    double played = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const int32_t cursor = stream->getStreamPlayCursor();
        if (cursor < 0)
            return -1;
        played += double((cursor - last + kRingBytes) % kRingBytes);
        last = cursor;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds >= kSeconds)
            return played;
    }
}

// The main menu asks a new player's name with the menu music playing: over three seconds of wall
// time its stream plays on through the system's device, at least at half the track's rate (the
// machine being shared) and, where the device keeps time, never ahead of it.
TEST(StartUpMusic, PlaysOnTheSystemsSoundDeviceAndItsStreamAdvances) {
    const bool timedDevice = !testsupport::runningUnderWine();
    const auto outcome = PlayRecords(
        {"start.rec"},
        [timedDevice](playtest::RecordPlayer& game, std::string& result) {
            game.steps = {
                [&result, timedDevice](ProgramScript& g) {
                    Pine::MusicManager* music = g.GetMusicManager();
                    if (!g.Settled("EnterNameMenu") || Pine::NPlayer::GetInstance()->currentTrack != 0 ||
                        !music || !music->IsStreamPlaying(0) || music->GetCurrentStreamVolume(0) <= 0 ||
                        !music->GetSoundInstance(0)->isPlaying())
                        return false;
                    double seconds = 0;
                    const double played = BytesPlayed(music->GetSoundInstance(0), seconds);
                    const double share = played / (seconds * kBytesPerSecond);
                    result += std::string(platform::AudioOutput::isNullDevice() ? "null device" : "system's device") +
                              (share >= 0.5 ? ", advancing" : ", not advancing");
                    if (timedDevice)
                        result += share < 1.05 ? ", not ahead of the track" : ", ahead of the track";
                    result += "; (" + std::to_string(played) + " bytes in " + std::to_string(seconds) + " s) ";
                    return true;
                },
            };
            game.drawEvery = 100;
        },
        "ANNA");
    ASSERT_TRUE(outcome.ran) << outcome.output;
    EXPECT_EQ(outcome.result.substr(0, outcome.result.find('(')),
              std::string("system's device, advancing") + (timedDevice ? ", not ahead of the track" : "") + "; ")
        << outcome.result << outcome.log;
    EXPECT_NE(outcome.result.find("steps 0"), std::string::npos) << outcome.result << outcome.log;
    EXPECT_NE(outcome.log.find(": PlayMusic: 0\n"), std::string::npos) << outcome.log;
}

} // namespace
