#pragma once

#include "platform/audio/AudioOutput.h"

#include <cstdint>

namespace platform {

// Paces a thread that feeds the audio device: each wait lasts one period of the device's
// clock (real time, or the null device's manual clock), so tests drive such threads exactly.
class AudioTimer {
  public:
    explicit AudioTimer(uint32_t periodMilliseconds);
    ~AudioTimer();
    AudioTimer(const AudioTimer&) = delete;
    AudioTimer& operator=(const AudioTimer&) = delete;

    // One period; false at once when cancelled.
    bool wait();
    // Ends the current and every later wait. Also to be called when the thread that should
    // wait on this timer never started, or the null device's clock would wait for it.
    void cancel();

  private:
    AudioTimerSlot slot;
};

} // namespace platform
