/*
 * Plays one PCM buffer, through DirectSound where a native buffer exists and by software mixing
 * otherwise. With a native buffer, the playback calls are forwarded and return at once. In
 * software, play registers the buffer with SoundMixer, whose mix calls mixInto; that picks a
 * mixFrames variant, which adds scaled frames to the accumulator and advances position. The
 * setters change state that mixing reads, so they hold the mixer's lock. That lock is not
 * recursive: no method may call another locking one while holding it.
 */
#include "platform/audio/SoundBuffer.h"

#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundMixer.h"
#ifdef _WIN32
#include "platform/audio/win32/DirectSound.h"
#endif

#include <cmath>
#include <cstring>

namespace platform {

namespace {

int32_t toGain(double factor) {
    return int32_t(std::lround(factor * 65536.0));
}

// Amplitude ratio for hundredths of a decibel. 20 dB is a factor of ten, hence the 2000: -2000
// gives 0.1 and -600 about 0.5.
double decibelFactor(int32_t hundredths) {
    return std::pow(10.0, double(hundredths) / 2000.0);
}

// Gives one frame on the signed 16-bit scale. For mono, Channels - 1 is 0, so both sides get the
// same sample. The index is not checked here.
template <int Bits, int Channels>
inline void readFrame(const uint8_t* data, uint32_t index, int32_t& left, int32_t& right) {
    if constexpr (Bits == 16) {
        int16_t samples[Channels];
        std::memcpy(samples, data + size_t(index) * Channels * 2, sizeof(samples));
        left = samples[0];
        right = samples[Channels - 1];
    } else {
        const uint8_t* frame = data + size_t(index) * Channels;
        // 8-bit PCM is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
        left = (int32_t(frame[0]) - 128) * 256;
        right = (int32_t(frame[Channels - 1]) - 128) * 256;
    }
}

} // namespace

SoundBuffer::SoundBuffer(bool primary, uint32_t flags, const WaveFormat& format,
                         std::shared_ptr<Memory> memory)
    : primary(primary), flags(flags), format(format), memory(std::move(memory)) {
    // The parameter of the same name has been moved from, hence this->. Primary and native buffers
    // come without memory and keep zero bytes and frames.
    if (this->memory) {
        bufferBytes = uint32_t(this->memory->bytes.size());
        frameCount = format.blockAlign ? bufferBytes / format.blockAlign : 0;
    }
    // Registration comes last, since another thread can reach the buffer through the mixer once
    // the lock is free.
    SoundMixer& mixer = SoundMixer::instance();
    std::lock_guard<std::mutex> guard(mixer.getLock());
    mixer.addBuffer(this);
}

SoundBuffer::~SoundBuffer() {
#ifdef _WIN32
    if (native)
        directsound::release(native);
#endif
    // Taking the lock lets a mix in progress finish with this buffer before it leaves the mixer's
    // lists.
    SoundMixer& mixer = SoundMixer::instance();
    std::lock_guard<std::mutex> guard(mixer.getLock());
    mixer.removeBuffer(this);
}

uint32_t SoundBuffer::addRef() {
    return ++references;
}

uint32_t SoundBuffer::release() {
    // The count is kept in a local because the members are gone after delete.
    uint32_t left = --references;
    if (left == 0)
        delete this;
    return left;
}

// The mixer has no use for the reserved value or a priority: they reach the system's buffers only.
SoundResult SoundBuffer::play([[maybe_unused]] uint32_t reserved, [[maybe_unused]] uint32_t priority,
                              uint32_t playFlags) {
#ifdef _WIN32
    if (native)
        return directsound::play(native, reserved, priority, playFlags);
#endif
    AudioOutput::checkDevice();
    SoundMixer& mixer = SoundMixer::instance();
    std::lock_guard<std::mutex> guard(mixer.getLock());
    if (lost)
        return kSoundBufferLost;
    if (primary)
        return kSoundOk;
    // The cursor is not rewound: a stopped buffer resumes where it was, and one already playing
    // only has its looping changed.
    looping = (playFlags & kPlayLooping) != 0;
    if (frameCount == 0)
        return kSoundOk;
    mixer.startPlaying(this);
    return kSoundOk;
}

SoundResult SoundBuffer::stop() {
#ifdef _WIN32
    if (native)
        return directsound::stop(native);
#endif
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    // The mixer's list entry stays until the next mix removes it. position is kept for a later
    // play.
    playing = false;
    return kSoundOk;
}

SoundResult SoundBuffer::getStatus(uint32_t* status) {
#ifdef _WIN32
    if (native)
        return directsound::getStatus(native, status);
#endif
    if (!status)
        return kSoundInvalidParam;
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    uint32_t result = 0;
    // looping keeps its last value after a stop, so it is reported only together with playing.
    if (playing)
        result |= kStatusPlaying | (looping ? kStatusLooping : 0);
    if (lost)
        result |= kStatusBufferLost;
    // The location bits describe deferred-location buffers, which are not offered here.
    *status = result;
    return kSoundOk;
}

SoundResult SoundBuffer::getCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) {
#ifdef _WIN32
    if (native)
        return directsound::getCurrentPosition(native, playCursor, writeCursor);
#endif
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    if (primary || frameCount == 0) {
        if (playCursor)
            *playCursor = 0;
        if (writeCursor)
            *writeCursor = 0;
        return kSoundOk;
    }
    // The upper 32 bits are the whole frame. In a ring of 100 four-byte frames, frame 10 gives
    // cursors 40 and 44, and frame 99 gives 396 and 0.
    uint32_t frame = uint32_t(position >> 32);
    if (playCursor)
        *playCursor = frame * format.blockAlign;
    // The mixer has read one frame past the cursor (the interpolation partner).
    if (writeCursor)
        *writeCursor = ((frame + 1) % frameCount) * format.blockAlign;
    return kSoundOk;
}

SoundResult SoundBuffer::setCurrentPosition(uint32_t playCursor) {
#ifdef _WIN32
    if (native)
        return directsound::setCurrentPosition(native, playCursor);
#endif
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    if (primary)
        return kSoundInvalidCall;
    if (playCursor >= bufferBytes)
        return kSoundInvalidParam;
    // Rounds down to a frame start and clears the fraction: byte 10 with a block align of 4
    // becomes frame 2.
    position = uint64_t(playCursor / format.blockAlign) << 32;
    return kSoundOk;
}

SoundResult SoundBuffer::lock(uint32_t offset, uint32_t bytes, void** region1, uint32_t* bytes1,
                              void** region2, uint32_t* bytes2, uint32_t lockFlags) {
#ifdef _WIN32
    if (native)
        return directsound::lock(native, offset, bytes, region1, bytes1, region2, bytes2, lockFlags);
#endif
    if (!region1 || !bytes1)
        return kSoundInvalidParam;
    *region1 = nullptr;
    *bytes1 = 0;
    if (region2)
        *region2 = nullptr;
    if (bytes2)
        *bytes2 = 0;
    SoundMixer& mixer = SoundMixer::instance();
    std::unique_lock<std::mutex> guard(mixer.getLock());
    if (primary)
        return kSoundInvalidCall;
    if (lost)
        return kSoundBufferLost;
    // getCurrentPosition takes the same mutex, so holding it across the call would block this
    // thread on itself. The caller's offset is replaced.
    if (lockFlags & kLockFromWriteCursor) {
        guard.unlock();
        uint32_t write = 0;
        getCurrentPosition(nullptr, &write);
        guard.lock();
        offset = write;
    }
    if (lockFlags & kLockEntireBuffer)
        bytes = bufferBytes;
    if (offset >= bufferBytes || bytes == 0 || bytes > bufferBytes)
        return kSoundInvalidParam;
    uint8_t* base = memory->bytes.data();
    // Splits the range at the end of the ring: with 1000 bytes, offset 900 and length 300, first
    // is 100 and second is 200, from the base. Comparing with the space left avoids overflow in
    // offset + bytes.
    uint32_t first = bytes < bufferBytes - offset ? bytes : bufferBytes - offset;
    uint32_t second = bytes - first;
    if (second && (!region2 || !bytes2))
        return kSoundInvalidParam;
    *region1 = base + offset;
    *bytes1 = first;
    if (second) {
        *region2 = base;
        *bytes2 = second;
    }
    return kSoundOk;
}

SoundResult SoundBuffer::unlock(void* region1, uint32_t bytes1, void* region2, uint32_t bytes2) {
#ifdef _WIN32
    if (native)
        return directsound::unlock(native, region1, bytes1, region2, bytes2);
#endif
    if (primary || !memory)
        return kSoundInvalidCall;
    const uint8_t* begin = memory->bytes.data();
    const uint8_t* end = begin + bufferBytes;
    // Accepts a null region only with zero bytes, as when lock gave a single region. Otherwise the
    // whole region must lie in the sample memory; count is compared with the space left, so no
    // pointer is formed past the end.
    auto inside = [&](void* region, uint32_t count) {
        if (!region)
            return count == 0;
        const uint8_t* at = static_cast<const uint8_t*>(region);
        return at >= begin && at <= end && count <= uint32_t(end - at);
    };
    if (!inside(region1, bytes1) || !inside(region2, bytes2))
        return kSoundInvalidParam;
    return kSoundOk;
}

// Combines volume and pan into the 16.16 gains used by mixFrames; the caller holds the mixer lock.
// With volume 0 and pan 2000 the left factor is 0.1, so gainLeft is 6554 and gainRight stays
// 65536.
void SoundBuffer::updateGains() {
    // The minimum is forced to true silence: its computed factor of 0.00001 would round to a gain
    // of 1, not 0. Full pan is forced to 0 below for the same reason.
    double gain = volume <= kVolumeMin ? 0.0 : decibelFactor(volume);
    double left = gain * (pan > 0 ? decibelFactor(-pan) : 1.0);
    double right = gain * (pan < 0 ? decibelFactor(pan) : 1.0);
    gainLeft = pan >= kPanRight ? 0 : toGain(left);
    gainRight = pan <= kPanLeft ? 0 : toGain(right);
}

SoundResult SoundBuffer::setVolume(int32_t newVolume) {
#ifdef _WIN32
    if (native)
        return directsound::setVolume(native, newVolume);
#endif
    if (!(flags & kBufferCtrlVolume))
        return kSoundControlUnavailable;
    if (newVolume < kVolumeMin || newVolume > kVolumeMax)
        return kSoundInvalidParam;
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    volume = newVolume;
    updateGains();
    return kSoundOk;
}

SoundResult SoundBuffer::getVolume(int32_t* result) {
#ifdef _WIN32
    if (native)
        return directsound::getVolume(native, result);
#endif
    if (!(flags & kBufferCtrlVolume))
        return kSoundControlUnavailable;
    if (!result)
        return kSoundInvalidParam;
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    *result = volume;
    return kSoundOk;
}

SoundResult SoundBuffer::setPan(int32_t newPan) {
#ifdef _WIN32
    if (native)
        return directsound::setPan(native, newPan);
#endif
    if (!(flags & kBufferCtrlPan))
        return kSoundControlUnavailable;
    if (newPan < kPanLeft || newPan > kPanRight)
        return kSoundInvalidParam;
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    pan = newPan;
    updateGains();
    return kSoundOk;
}

SoundResult SoundBuffer::getPan(int32_t* result) {
#ifdef _WIN32
    if (native)
        return directsound::getPan(native, result);
#endif
    if (!(flags & kBufferCtrlPan))
        return kSoundControlUnavailable;
    if (!result)
        return kSoundInvalidParam;
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    *result = pan;
    return kSoundOk;
}

SoundResult SoundBuffer::setFrequency(uint32_t newFrequency) {
#ifdef _WIN32
    if (native)
        return directsound::setFrequency(native, newFrequency);
#endif
    if (!(flags & kBufferCtrlFrequency) || primary)
        return kSoundControlUnavailable;
    // kFrequencyOriginal is 0, below the minimum, so it has to be let through separately. Mixing
    // then falls back to the format's own rate.
    if (newFrequency != kFrequencyOriginal && (newFrequency < kFrequencyMin || newFrequency > kFrequencyMax))
        return kSoundInvalidParam;
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    frequency = newFrequency;
    return kSoundOk;
}

SoundResult SoundBuffer::getFrequency(uint32_t* result) {
#ifdef _WIN32
    if (native)
        return directsound::getFrequency(native, result);
#endif
    if (!(flags & kBufferCtrlFrequency) || primary)
        return kSoundControlUnavailable;
    if (!result)
        return kSoundInvalidParam;
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    *result = frequency ? frequency : format.samplesPerSec;
    return kSoundOk;
}

SoundResult SoundBuffer::getFormat(WaveFormat* result) {
#ifdef _WIN32
    if (native)
        return directsound::getFormat(native, result);
#endif
    if (!result)
        return kSoundInvalidParam;
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    *result = format;
    return kSoundOk;
}

SoundResult SoundBuffer::setFormat(const WaveFormat* newFormat) {
#ifdef _WIN32
    if (native)
        return directsound::setFormat(native, newFormat);
#endif
    if (!primary)
        return kSoundInvalidCall;
    if (!newFormat || newFormat->formatTag != kWaveFormatPcm)
        return kSoundInvalidParam;
    // The output stays at its fixed rate and layout; the primary only records the request.
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    format = *newFormat;
    return kSoundOk;
}

SoundResult SoundBuffer::restore() {
#ifdef _WIN32
    if (native)
        return directsound::restore(native);
#endif
    std::lock_guard<std::mutex> guard(SoundMixer::instance().getLock());
    // Samples and position are left as they were. loseAllBuffers also stopped the buffer, so it
    // sounds again only after another play.
    lost = false;
    return kSoundOk;
}

// Chooses the mixFrames variant once per call, which keeps format and rate tests out of the loop
// over frames. A depth other than 16 is treated as 8 bits.
void SoundBuffer::mixInto(int32_t* accumulator, uint32_t frames) {
    if (!playing || frameCount == 0)
        return;
    uint32_t rate = frequency ? frequency : format.samplesPerSec;
    bool sameRate = rate == kOutputRate;
    int bits = format.bitsPerSample;
    int channels = format.channels;
    if (bits == 16 && channels == 2)
        sameRate ? mixFrames<16, 2, true>(accumulator, frames) : mixFrames<16, 2, false>(accumulator, frames);
    else if (bits == 16)
        sameRate ? mixFrames<16, 1, true>(accumulator, frames) : mixFrames<16, 1, false>(accumulator, frames);
    else if (channels == 2)
        sameRate ? mixFrames<8, 2, true>(accumulator, frames) : mixFrames<8, 2, false>(accumulator, frames);
    else
        sameRate ? mixFrames<8, 1, true>(accumulator, frames) : mixFrames<8, 1, false>(accumulator, frames);
}

// Steps through the source in 32.32 fixed point, one step per output frame. The test after each
// step brings position back below end before the next read. A buffer that ends early adds nothing
// to the remaining frames.
template <int Bits, int Channels, bool SameRate>
void SoundBuffer::mixFrames(int32_t* accumulator, uint32_t frames) {
    const uint8_t* data = memory->bytes.data();
    const uint64_t end = uint64_t(frameCount) << 32;
    uint32_t rate = frequency ? frequency : format.samplesPerSec;
    // Source frames per output frame: 22050 Hz gives half a frame, 88200 Hz gives two. The rate is
    // widened before the shift, which would otherwise push it out of 32 bits.
    const uint64_t step = SameRate ? (uint64_t(1) << 32) : (uint64_t(rate) << 32) / kOutputRate;
    const int64_t left = gainLeft;
    const int64_t right = gainRight;
    for (uint32_t i = 0; i < frames; ++i) {
        uint32_t index = uint32_t(position >> 32);
        int32_t sampleLeft, sampleRight;
        readFrame<Bits, Channels>(data, index, sampleLeft, sampleRight);
        if constexpr (!SameRate) {
            // Weight of the next frame, in 65536ths: between samples 100 and 200, a fraction of
            // 32768 gives 150. It is 64 bits wide because a full-scale difference times the
            // fraction overflows 32 bits.
            int64_t fraction = int64_t((position >> 16) & 0xFFFF);
            if (fraction) {
                uint32_t next = index + 1;
                // Past the last frame, a looping buffer blends towards its first frame and a
                // one-shot buffer holds its last.
                if (next >= frameCount)
                    next = looping ? 0 : index;
                int32_t nextLeft, nextRight;
                readFrame<Bits, Channels>(data, next, nextLeft, nextRight);
                sampleLeft += int32_t(((nextLeft - sampleLeft) * fraction) >> 16);
                sampleRight += int32_t(((nextRight - sampleRight) * fraction) >> 16);
            }
        }
        // Adding 32768 before the shift rounds to nearest; a gain of 65536 returns the sample
        // unchanged.
        accumulator[2 * i] += int32_t((sampleLeft * left + 32768) >> 16);
        accumulator[2 * i + 1] += int32_t((sampleRight * right + 32768) >> 16);
        position += step;
        if (position >= end) {
            if (looping) {
                // The modulo keeps the overshoot, so loops stay in time: in 100 frames, position
                // 100.5 becomes 0.5. It also copes with a step longer than the whole buffer.
                position %= end;
            } else {
                // Rewinds so that the next play starts from the beginning. The mixer drops the
                // list entry after its walk.
                playing = false;
                position = 0;
                return;
            }
        }
    }
}

} // namespace platform
