/*
 * Tests sound buffers by playing known samples through them and comparing the mixed 16-bit stereo
 * output value by value. The fixture selects the null device, whose clock moves only when a test
 * advances it, so a test first sets up and plays buffers, then advances a number of frames and
 * takes what was mixed. Buffers of one device mix into one shared output, so a buffer still
 * playing would show up in the next check. The last test leaves the fixture aside and polls a
 * device that runs in real time.
 */
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioTimer.h"
#include "platform/audio/SoundDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// Volume, pan and frequency can be set only on a buffer created with the matching flag; the
// fixture's buffers get all three unless a test passes fewer.
constexpr uint32_t kFlags = kBufferCtrlVolume | kBufferCtrlPan | kBufferCtrlFrequency | kBufferLocSoftware;

// Derives the block alignment and byte rate so that the format is consistent: 2 channels of 16
// bits give 4 bytes a frame, and 176400 bytes a second at 44100 Hz.
WaveFormat pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
    uint16_t align = uint16_t(channels * bits / 8);
    return WaveFormat{kWaveFormatPcm, channels, rate, rate * align, align, bits, 0};
}

// A recognisable 16-bit signal: no two neighbours equal, far from clipping.
std::vector<int16_t> ramp(size_t count, int start = 100, int step = 37) {
    std::vector<int16_t> samples(count);
    // The defaults climb from -8900 to 9563 in steps of 37 and start over after 500 samples. 8900
    // is no multiple of 37, so no default sample is 0 and the signal can be told from silence.
    for (size_t i = 0; i < count; ++i)
        samples[i] = int16_t(start + int(i % 500) * step - 9000);
    return samples;
}

// Turns hundredths of a decibel into an amplitude factor, 20 dB being a factor of ten: -600 is -6
// dB and gives about 0.501.
double decibels(int32_t hundredths) {
    return std::pow(10.0, hundredths / 2000.0);
}

class SoundBufferTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AudioOutput::useNullDevice(true);
        ASSERT_EQ(SoundDevice::create(&device), kSoundOk);
        // Drops output left by an earlier test, since the output is static and outlives the
        // fixture.
        AudioOutput::takeOutput();
    }
    void TearDown() override {
        // Every buffer in the list is released before the device that made it.
        for (SoundBuffer* buffer : buffers)
            buffer->release();
        device->release();
    }

    // Creates a buffer, fills it and leaves its release to TearDown. The format is passed by
    // pointer, and the size is in bytes.
    SoundBuffer* make(const WaveFormat& format, const void* bytes, uint32_t size, uint32_t flags = kFlags) {
        SoundBufferDesc desc{20, flags, size, 0, &format};
        SoundBuffer* buffer = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(device->createSoundBuffer(&desc, &buffer), kSoundOk);
        if (!buffer)
            return nullptr;
        buffers.push_back(buffer);
        write(buffer, 0, bytes, size);
        return buffer;
    }

    SoundBuffer* make16(const std::vector<int16_t>& samples, uint16_t channels = 1, uint32_t rate = 44100) {
        return make(pcm(channels, rate, 16), samples.data(), uint32_t(samples.size() * 2));
    }

    // Copies bytes into the ring at a byte offset. A range that runs past the end comes back as
    // two regions, the second starting at the front of the buffer.
    static void write(SoundBuffer* buffer, uint32_t offset, const void* bytes, uint32_t size) {
        void* first = nullptr;
        void* second = nullptr;
        uint32_t firstBytes = 0, secondBytes = 0;
        ASSERT_EQ(buffer->lock(offset, size, &first, &firstBytes, &second, &secondBytes, 0), kSoundOk);
        std::memcpy(first, bytes, firstBytes);
        // The second region is null when the range does not wrap.
        if (second)
            std::memcpy(second, static_cast<const uint8_t*>(bytes) + firstBytes, secondBytes);
        ASSERT_EQ(buffer->unlock(first, firstBytes, second, secondBytes), kSoundOk);
    }

    // The cursor is in bytes: for 16-bit mono, frame 100 is at 200.
    static uint32_t playCursor(SoundBuffer* buffer) {
        uint32_t play = 0, write = 0;
        buffer->getCurrentPosition(&play, &write);
        return play;
    }

    // Mixes the frames at once and empties the output, so the result holds just these frames.
    // Frame i has its left value at 2 * i and its right at 2 * i + 1.
    std::vector<int16_t> run(uint32_t frames) {
        AudioOutput::advance(frames);
        return AudioOutput::takeOutput();
    }

    SoundDevice* device = nullptr;
    std::vector<SoundBuffer*> buffers;
};

} // namespace

// Pan only weakens the far side: a positive one lowers the left channel, a negative one the right.
// Volume -300 with pan -2500 gives about 0.708 on the left and 0.708 * 0.056, about 0.040, on the
// right.
TEST_F(SoundBufferTest, MixesAtVolumeAndPanWithinRounding) {
    struct Case {
        int32_t volume, pan;
    } cases[] = {{0, 0}, {-600, 0}, {-10000, 0}, {0, 1000}, {-300, -2500}, {0, 10000}, {0, -10000}};
    std::vector<int16_t> samples = ramp(2000);
    for (const Case& c : cases) {
        SoundBuffer* buffer = make16(samples);
        ASSERT_EQ(buffer->setVolume(c.volume), kSoundOk);
        ASSERT_EQ(buffer->setPan(c.pan), kSoundOk);
        ASSERT_EQ(buffer->play(0, 0, 0), kSoundOk);
        // Exactly the buffer's length, so this one-shot has ended before the next case mixes into
        // the same output.
        std::vector<int16_t> out = run(2000);
        // The ends of the scale mean full silence, not the tiny factor the formula would give
        // (0.00001 at -10000).
        double gain = c.volume <= -10000 ? 0.0 : decibels(c.volume);
        double left = c.pan >= 10000 ? 0.0 : gain * (c.pan > 0 ? decibels(-c.pan) : 1.0);
        double right = c.pan <= -10000 ? 0.0 : gain * (c.pan < 0 ? decibels(c.pan) : 1.0);
        for (size_t i = 0; i < samples.size(); ++i) {
            ASSERT_NEAR(out[2 * i], samples[i] * left, 1.0) << "volume " << c.volume << " pan " << c.pan;
            ASSERT_NEAR(out[2 * i + 1], samples[i] * right, 1.0) << "volume " << c.volume << " pan " << c.pan;
        }
    }
}

TEST_F(SoundBufferTest, OneShotEndsLoopWrapsStopHolds) {
    std::vector<int16_t> samples = ramp(300);
    SoundBuffer* once = make16(samples);
    ASSERT_EQ(once->play(0, 0, 0), kSoundOk);
    std::vector<int16_t> out = run(500);
    for (size_t i = 0; i < 500; ++i)
        ASSERT_EQ(out[2 * i], i < 300 ? samples[i] : 0) << i;
    uint32_t status = 0;
    once->getStatus(&status);
    EXPECT_EQ(status & (kStatusPlaying | kStatusLooping), 0u);

    SoundBuffer* looped = make16(samples);
    ASSERT_EQ(looped->play(0, 0, kPlayLooping), kSoundOk);
    looped->getStatus(&status);
    EXPECT_EQ(status & (kStatusPlaying | kStatusLooping), kStatusPlaying | kStatusLooping);
    // 700 frames are two laps of 300 and 100 more, which leaves the cursor at frame 100, byte 200.
    out = run(700);
    for (size_t i = 0; i < 700; ++i)
        ASSERT_EQ(out[2 * i + 1], samples[i % 300]) << i;
    EXPECT_EQ(playCursor(looped), (700 % 300) * 2u);

    ASSERT_EQ(looped->stop(), kSoundOk);
    out = run(100);
    for (int16_t value : out)
        ASSERT_EQ(value, 0);
    EXPECT_EQ(playCursor(looped), (700 % 300) * 2u) << "a stopped buffer keeps its cursor";
    ASSERT_EQ(looped->play(0, 0, kPlayLooping), kSoundOk);
    out = run(1);
    EXPECT_EQ(out[0], samples[100]) << "play resumes at the cursor";
}

TEST_F(SoundBufferTest, FrequencyResamplesLinearlyAndConvertsFormats) {
    std::vector<int16_t> samples = ramp(400);
    SoundBuffer* half = make16(samples, 1, 22050);
    ASSERT_EQ(half->play(0, 0, 0), kSoundOk);
    std::vector<int16_t> out = run(600);
    for (size_t i = 0; i < 600; ++i) {
        // At half the output rate each output frame moves half a source frame, so odd frames fall
        // midway between two samples.
        double expected = i % 2 ? (samples[i / 2] + samples[i / 2 + 1]) / 2.0 : samples[i / 2];
        ASSERT_NEAR(out[2 * i], expected, 1.0) << i;
    }
    half->stop();
    // Stopping keeps the cursor, so it has to be rewound by hand.
    half->setCurrentPosition(0);
    // Twice the output rate: each output frame moves two source frames, and every second sample is
    // heard unblended.
    ASSERT_EQ(half->setFrequency(88200), kSoundOk);
    uint32_t frequency = 0;
    half->getFrequency(&frequency);
    EXPECT_EQ(frequency, 88200u);
    half->play(0, 0, 0);
    out = run(150);
    for (size_t i = 0; i < 150; ++i)
        ASSERT_EQ(out[2 * i], samples[2 * i]) << i;
    // It has samples left to play, which would otherwise mix into the 8-bit buffer's output below.
    half->stop();
    EXPECT_EQ(half->setFrequency(50), kSoundInvalidParam);
    ASSERT_EQ(half->setFrequency(kFrequencyOriginal), kSoundOk);
    half->getFrequency(&frequency);
    EXPECT_EQ(frequency, 22050u);

    // 8-bit unsigned stereo: each channel apart, centred on 128.
    std::vector<uint8_t> bytes = {128, 0, 255, 128, 192, 64};
    SoundBuffer* eight = make(pcm(2, 44100, 8), bytes.data(), uint32_t(bytes.size()));
    eight->play(0, 0, 0);
    out = run(3);
    // Each byte becomes (byte - 128) * 256, so 255 gives 32512 and 0 gives -32768.
    std::vector<int16_t> expected = {0, -32768, 127 * 256, 0, 64 * 256, -64 * 256};
    EXPECT_EQ(out, expected);

    // Created with volume control alone, so even a pan of 0, which changes nothing, is refused.
    SoundBuffer* fixed = make(pcm(1, 44100, 16), samples.data(), 8, kBufferCtrlVolume);
    EXPECT_EQ(fixed->setFrequency(22050), kSoundControlUnavailable);
    EXPECT_EQ(fixed->setPan(0), kSoundControlUnavailable);
}

TEST_F(SoundBufferTest, LockSplitsAroundTheRingEnd) {
    std::vector<int16_t> silence(100, 0);
    SoundBuffer* ring = make16(silence);
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    // The ring is 200 bytes long: 20 fit between offset 180 and the end, and the other 40 wrap to
    // the front.
    ASSERT_EQ(ring->lock(180, 60, &first, &firstBytes, &second, &secondBytes, 0), kSoundOk);
    EXPECT_EQ(firstBytes, 20u);
    EXPECT_EQ(secondBytes, 40u);
    EXPECT_EQ(static_cast<uint8_t*>(first) - static_cast<uint8_t*>(second), 180);
    ring->unlock(first, firstBytes, second, secondBytes);
    // An offset equal to the size is already outside, and a length may not exceed the size.
    EXPECT_EQ(ring->lock(200, 4, &first, &firstBytes, &second, &secondBytes, 0), kSoundInvalidParam);
    EXPECT_EQ(ring->lock(0, 201, &first, &firstBytes, &second, &secondBytes, 0), kSoundInvalidParam);
    // With this flag the length of 0 is ignored and the whole ring is locked.
    ASSERT_EQ(ring->lock(0, 0, &first, &firstBytes, &second, &secondBytes, kLockEntireBuffer), kSoundOk);
    EXPECT_EQ(firstBytes, 200u);
    EXPECT_EQ(second, nullptr);

    // Writing the frames just behind the cursor while it plays: they are heard on the next lap.
    ring->play(0, 0, kPlayLooping);
    run(60);
    uint32_t play = 0, writeCursor = 0;
    ring->getCurrentPosition(&play, &writeCursor);
    EXPECT_EQ(play, 120u);
    // The write cursor is one 2-byte frame ahead of the play cursor.
    EXPECT_EQ(writeCursor, 122u);
    std::vector<int16_t> marks = {1000, 2000, 3000};
    write(ring, 196, marks.data(), 6); // frames 98, 99 and 0
    std::vector<int16_t> out = run(80);
    // Playing went on from frame 60, so output frame 38 is ring frame 98, and frame 40 is ring
    // frame 0 after the wrap.
    EXPECT_EQ(out[2 * 38], 1000);
    EXPECT_EQ(out[2 * 39], 2000);
    EXPECT_EQ(out[2 * 40], 3000);
}

TEST_F(SoundBufferTest, DuplicatesShareMemoryButNotState) {
    std::vector<int16_t> samples = ramp(200);
    SoundBuffer* original = make16(samples);
    SoundBuffer* copy = nullptr;
    ASSERT_EQ(device->duplicateSoundBuffer(original, &copy), kSoundOk);
    buffers.push_back(copy);
    std::vector<int16_t> changed = {4000};
    write(original, 0, changed.data(), 2);
    // Silences the original alone; the copy must still be heard at full volume.
    original->setVolume(-10000);
    ASSERT_EQ(copy->play(0, 0, 0), kSoundOk);
    std::vector<int16_t> out = run(2);
    EXPECT_EQ(out[0], 4000) << "the duplicate plays the original's memory";
    EXPECT_EQ(out[2], samples[1]);
    EXPECT_EQ(playCursor(original), 0u) << "cursors are separate";
    // Starts at a value other than the expected 0, so a call that writes nothing is noticed.
    int32_t volume = 1;
    copy->getVolume(&volume);
    EXPECT_EQ(volume, 0);
}

TEST_F(SoundBufferTest, LostBuffersFailUntilRestored) {
    std::vector<int16_t> samples = ramp(200);
    SoundBuffer* buffer = make16(samples);
    buffer->play(0, 0, kPlayLooping);
    SoundDevice::loseAllBuffers();
    uint32_t status = 0;
    buffer->getStatus(&status);
    // Losing the memory also stops the buffer: the lost bit is set and the playing bit is gone.
    EXPECT_EQ(status & (kStatusBufferLost | kStatusPlaying), kStatusBufferLost);
    EXPECT_EQ(buffer->play(0, 0, 0), kSoundBufferLost);
    void* region = nullptr;
    uint32_t bytes = 0;
    EXPECT_EQ(buffer->lock(0, 4, &region, &bytes, nullptr, nullptr, 0), kSoundBufferLost);
    for (int16_t value : run(50))
        ASSERT_EQ(value, 0);
    ASSERT_EQ(buffer->restore(), kSoundOk);
    EXPECT_EQ(buffer->play(0, 0, 0), kSoundOk);
    // No ramp sample is 0, so any sound here shows that the buffer plays again with its contents.
    EXPECT_NE(run(10)[0], 0);
}

TEST_F(SoundBufferTest, RejectsFormatsItCannotPlay) {
    std::vector<uint8_t> bytes(64, 0);
    SoundBufferDesc desc{20, kFlags, 64, 0, nullptr};
    SoundBuffer* buffer = nullptr;
    // The helper keeps the derived fields consistent, so the first four are refused for their
    // channel count, sample size or rate alone.
    WaveFormat bad[] = {pcm(3, 44100, 16), pcm(1, 44100, 24), pcm(0, 44100, 16), pcm(2, 50, 16),
                        pcm(2, 44100, 16)};
    // Two 16-bit channels need 4 bytes a frame, so here only the alignment is wrong.
    bad[4].blockAlign = 2;
    for (const WaveFormat& format : bad) {
        desc.format = &format;
        EXPECT_EQ(device->createSoundBuffer(&desc, &buffer), kSoundInvalidParam);
        EXPECT_EQ(buffer, nullptr);
    }
    WaveFormat good = pcm(2, 44100, 16);
    desc.format = &good;
    // The format is now valid, which leaves the zero size as the cause of the refusal.
    desc.bufferBytes = 0;
    EXPECT_EQ(device->createSoundBuffer(&desc, &buffer), kSoundInvalidParam);
}

TEST_F(SoundBufferTest, NullDeviceLossStallsWithoutHangingAndReopens) {
    std::vector<int16_t> samples = ramp(1000);
    SoundBuffer* buffer = make16(samples);
    buffer->play(0, 0, kPlayLooping);
    run(10);
    AudioOutput::simulateDeviceLoss();
    std::vector<int16_t> out = run(100);
    // A lost device still delivers 100 frames of two values, all silent, so the caller is not left
    // waiting.
    EXPECT_EQ(out.size(), 200u);
    for (int16_t value : out)
        ASSERT_EQ(value, 0);
    EXPECT_EQ(playCursor(buffer), 20u) << "nothing is consumed while the device is gone";
    AudioOutput::checkDevice();
    out = run(1);
    // Sound picks up at frame 10, where the loss interrupted it.
    EXPECT_EQ(out[0], samples[10]);
}

// The clock counts frames, 44.1 to a millisecond, so a 20 ms timer is due every 882 frames.
// Advancing twice by 50 ms shows that the 10 ms left over from the first step count towards the
// wake at 60 ms.
TEST_F(SoundBufferTest, TimersWakeInStepWithTheManualClock) {
    AudioTimer timer(20);
    std::vector<uint64_t> wakes;
    std::thread thread([&] {
        while (timer.wait())
            wakes.push_back(AudioOutput::getClock());
    });
    uint64_t start = AudioOutput::getClock();
    AudioOutput::advanceMilliseconds(50);
    AudioOutput::advanceMilliseconds(50);
    // Cancelling makes wait return false, which ends the thread's loop; without it the join would
    // not return. The list is read only after the join, when the thread no longer writes to it.
    timer.cancel();
    thread.join();
    std::vector<uint64_t> expected;
    for (uint64_t ms = 20; ms <= 100; ms += 20)
        expected.push_back(start + ms * 441 / 10);
    EXPECT_EQ(wakes, expected);
    EXPECT_EQ(AudioOutput::takeOutput().size(), 100u * 441 / 10 * 2);
}

// The real device (SDL's dummy driver in tests) plays in real time and survives losing it.
TEST(SoundOutputTest, RealDeviceReopensAfterLoss) {
    // Has to come before the device is created, as in the fixture.
    AudioOutput::useNullDevice(false);
    SoundDevice* device = nullptr;
    SoundResult opened = SoundDevice::create(&device);
    // Skips only when no driver was named; with the variable set, a failure to open fails the
    // test.
    if (opened != kSoundOk && !std::getenv("SDL_AUDIODRIVER"))
        GTEST_SKIP() << "no audio device; the tests set SDL_AUDIODRIVER=dummy";
    ASSERT_EQ(opened, kSoundOk);
    ASSERT_FALSE(AudioOutput::isNullDevice());
    std::vector<int16_t> samples = ramp(4410);
    WaveFormat format = pcm(1, 44100, 16);
    SoundBufferDesc desc{20, kFlags, uint32_t(samples.size() * 2), 0, &format};
    SoundBuffer* buffer = nullptr;
    ASSERT_EQ(device->createSoundBuffer(&desc, &buffer), kSoundOk);
    ASSERT_EQ(buffer->play(0, 0, kPlayLooping), kSoundOk);

    // Waits until 4410 more frames are mixed, a tenth of a second of sound at 44100 Hz, and gives
    // up after five seconds so that a stalled device fails the test instead of hanging it.
    auto waitForFrames = [](uint64_t from) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (AudioOutput::getFramesMixed() < from + 4410 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return AudioOutput::getFramesMixed() >= from + 4410;
    };
    EXPECT_TRUE(waitForFrames(AudioOutput::getFramesMixed()));
    AudioOutput::simulateDeviceLoss();
    AudioOutput::checkDevice();
    EXPECT_TRUE(waitForFrames(AudioOutput::getFramesMixed())) << "the default device was not reopened";
    buffer->release();
    device->release();
    // The choice of device is static, so it is put back for whatever runs next.
    AudioOutput::useNullDevice(true);
}
