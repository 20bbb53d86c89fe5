/*
 * Ties one timer slot to AudioOutput: construction registers it, destruction unregisters it, and
 * wait and cancel work on that same slot.
 */
#include "platform/audio/AudioTimer.h"

namespace platform {

AudioTimer::AudioTimer(uint32_t periodMilliseconds) {
    slot.periodMilliseconds = periodMilliseconds;
    AudioOutput::registerTimer(&slot);
}

AudioTimer::~AudioTimer() {
    AudioOutput::unregisterTimer(&slot);
}

bool AudioTimer::wait() {
    return AudioOutput::waitTimer(&slot);
}

void AudioTimer::cancel() {
    AudioOutput::cancelTimer(&slot);
}

} // namespace platform
