#pragma once

#include "platform/audio/SoundTypes.h"

#include <cstdint>
#include <vector>

namespace platform {

// One AudioTimer's state, kept by the output under its clock lock.
struct AudioTimerSlot {
    uint32_t periodMilliseconds = 0;
    uint64_t wakeAt = 0; // null device clock, frames
    bool waiting = false;
    bool cancelled = false;
};

// The audio device the mixer plays on: the system's default device at 44.1 kHz 16-bit stereo
// (SDL2's; on Windows DirectSound's, which the sound device opens itself), or the null device,
// which plays nothing and whose clock moves only when advanced (tests).
// Opened by the first sound device and closed by the last.
class AudioOutput {
  public:
    // Chooses the device that the next open uses.
    static void useNullDevice(bool useNull);
    static bool isNullDevice();

    static SoundResult open();
    static void close();

    // Reopens the default device when the one in use was lost (unplugged); cheap enough to
    // call often. Never blocks on a missing device: a failed reopen is retried later.
    static void checkDevice();
    // Drops the device as an unplugged one would be dropped; the next check reopens it.
    static void simulateDeviceLoss();
    static uint64_t getFramesMixed();

    // Null device: mixes frames more of output and moves its clock by as much. Audio timers
    // due on the way run their waits in step with it: each one that comes due is woken and
    // this returns only once it waits again, so what they do lands at the exact frame.
    static void advance(uint32_t frames);
    static void advanceMilliseconds(uint32_t milliseconds);
    // Null device: the output mixed since the last call (interleaved stereo).
    static std::vector<int16_t> takeOutput();
    // Null device: frames advanced since the process began.
    static uint64_t getClock();

  private:
    friend class AudioTimer;
    static void registerTimer(AudioTimerSlot* slot);
    static void unregisterTimer(AudioTimerSlot* slot);
    static bool waitTimer(AudioTimerSlot* slot);
    static void cancelTimer(AudioTimerSlot* slot);
};

} // namespace platform
