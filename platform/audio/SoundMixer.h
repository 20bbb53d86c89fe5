#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

class SoundBuffer;

// Sums every playing buffer into signed 16-bit stereo at the output rate. One per process;
// its lock guards the playing state of every buffer.
class SoundMixer {
  public:
    static SoundMixer& instance();

    // Fills frames stereo frames of out (interleaved), advancing each playing buffer.
    void mix(int16_t* out, uint32_t frames);
    // Marks every secondary buffer lost and stopped, as when another program takes the
    // device over; play and lock then fail until the buffer is restored.
    void loseAllBuffers();
    uint64_t getFramesMixed();

    std::mutex& getLock() { return lock; }
    // With the lock held.
    void addBuffer(SoundBuffer* buffer);
    void removeBuffer(SoundBuffer* buffer);
    void startPlaying(SoundBuffer* buffer);

  private:
    SoundMixer() = default;

    std::mutex lock;
    std::vector<SoundBuffer*> buffers;
    std::vector<SoundBuffer*> playing;
    std::vector<int32_t> accumulator;
    uint64_t framesMixed = 0;
};

} // namespace platform
