#include "platform/audio/AudioOutputDevice.h"

// The real device is DirectSound's, which the sound device opens itself: it follows the default
// device on its own and reports what it loses as lost buffers.

namespace platform::audiodevice {

bool open() {
    return true;
}

void close() {}

void check() {}

void drop() {}

} // namespace platform::audiodevice
