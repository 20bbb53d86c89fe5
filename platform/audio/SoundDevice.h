#pragma once

#include "platform/audio/SoundBuffer.h"
#include "platform/audio/SoundTypes.h"

#include <atomic>
#include <cstdint>

namespace platform {

// The sound device object: makes the primary buffer and the secondary buffers that the mixer
// plays on the audio output. Reference counted; the output stays open while a device exists.
class SoundDevice {
  public:
    // Opens the audio output (AudioOutput) and gives a device with one reference.
    static SoundResult create(SoundDevice** device);

    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    uint32_t addRef();
    uint32_t release();

    // The window is not needed here; the level is checked and kept.
    SoundResult setCooperativeLevel(void* window, uint32_t level);
    // A primary buffer (no bytes, no format) or a secondary one: PCM, 8 or 16 bits, one or two
    // channels, kFrequencyMin..kFrequencyMax samples per second, a consistent block align,
    // kBufferBytesMin..kBufferBytesMax bytes, filled with silence.
    SoundResult createSoundBuffer(const SoundBufferDesc* desc, SoundBuffer** buffer);
    // A new buffer on the same sample memory: its own cursor, volume, pan and frequency.
    SoundResult duplicateSoundBuffer(SoundBuffer* original, SoundBuffer** duplicate);

    // Every secondary buffer becomes lost (play and lock fail until restore()).
    static void loseAllBuffers();

  private:
    SoundDevice() = default;
    ~SoundDevice();

    std::atomic<uint32_t> references{1};
    uint32_t cooperativeLevel = 0;
#ifdef _WIN32
    void* native = nullptr; // DirectSound's device, unless the null device is in use
#endif
};

} // namespace platform
