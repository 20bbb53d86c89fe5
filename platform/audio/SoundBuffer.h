#pragma once

#include "platform/audio/SoundTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class SoundMixer;

// One sound buffer: PCM bytes in a ring with a play cursor, played once or looped by the mixer
// at its own volume, pan and frequency. Made by SoundDevice; reference counted like the
// interface it stands in for (release() drops a reference, the last one frees the buffer).
// Every call is safe from any thread.
class SoundBuffer {
  public:
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    uint32_t addRef();
    uint32_t release();

    SoundResult play(uint32_t reserved, uint32_t priority, uint32_t flags);
    SoundResult stop();
    SoundResult getStatus(uint32_t* status);
    SoundResult getCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor);
    SoundResult setCurrentPosition(uint32_t playCursor);

    // Gives one or two writable regions covering bytes from offset (two when the range runs
    // past the end of the ring). The memory is written directly; unlock only checks the call.
    SoundResult lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1, void** region2,
                     uint32_t* bytes2, uint32_t flags);
    SoundResult unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2);

    // Hundredths of a decibel, kVolumeMin (silence) to kVolumeMax.
    SoundResult setVolume(int32_t volume);
    SoundResult getVolume(int32_t* volume);
    // Hundredths of a decibel taken off the far side: negative attenuates the right channel.
    SoundResult setPan(int32_t pan);
    SoundResult getPan(int32_t* pan);
    // Samples per second the buffer is played at; kFrequencyOriginal restores its own rate.
    SoundResult setFrequency(uint32_t frequency);
    SoundResult getFrequency(uint32_t* frequency);

    SoundResult getFormat(WaveFormat* format);
    SoundResult setFormat(const WaveFormat* format); // primary buffer only
    SoundResult restore();

    bool isPrimary() const { return primary; }
    uint32_t getBufferBytes() const { return bufferBytes; }

  private:
    friend class SoundMixer;
    friend class SoundDevice;

    struct Memory {
        std::vector<uint8_t> bytes;
    };

    SoundBuffer(bool primary, uint32_t flags, const WaveFormat& format, std::shared_ptr<Memory> memory);
    ~SoundBuffer();

    // Called by the mixer with its lock held: adds this buffer's next frames to the stereo
    // accumulator and advances the play cursor.
    void mixInto(int32_t* accumulator, uint32_t frames);
    template <int Bits, int Channels, bool SameRate> void mixFrames(int32_t* accumulator, uint32_t frames);
    void updateGains();

    std::atomic<uint32_t> references{1};
    const bool primary;
    const uint32_t flags;
    WaveFormat format;
    std::shared_ptr<Memory> memory; // shared with duplicates
    uint32_t bufferBytes = 0;
    uint32_t frameCount = 0;

    // Guarded by the mixer lock.
    bool playing = false;
    bool looping = false;
    bool lost = false;
    bool registered = false;
    uint64_t position = 0; // frames, 32.32 fixed point
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;
    int32_t gainLeft = 65536; // 16.16
    int32_t gainRight = 65536;
#ifdef _WIN32
    void* native = nullptr; // DirectSound's buffer, which does all the work when there is one
#endif
};

} // namespace platform
