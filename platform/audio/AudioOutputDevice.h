#pragma once

// The system's own output device behind AudioOutput: everything else (the null device, its clock
// and the audio timers) is the same on every system. Called with the output's device lock held.

namespace platform::audiodevice {

// Opens the default device and starts it pulling from the mixer; false when there is none.
bool open();
void close();
// Reopens the device when the one in use was lost; a failed reopen is retried later.
void check();
// Drops the device as an unplugged one would be dropped; the next check reopens it.
void drop();

} // namespace platform::audiodevice
