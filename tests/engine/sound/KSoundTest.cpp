/*
 * Plays sounds through KSound on a null device and compares what comes out, as interleaved 16-bit
 * stereo, with the samples that went in. Most tests load a sample or open a stream, start it, and
 * call run to move the device on by a number of frames and fetch the output. Timing is therefore
 * counted in frames, and those tests wait for no real time. The fixture selects the null device
 * before it creates its first KSound, and keeps that one alive through the test. Global volumes,
 * suspension and the log are shared by all sounds. The last test uses the real device in a
 * separate process.
 */
#include "engine/resource/KResource.h"
#include "engine/sound/KSound.h"
#include "engine/system/KMiscTools.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundDevice.h"
#include "tests/engine/sound/SoundFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace soundfixtures;
using platform::AudioOutput;

namespace {

// The test sounds are made at this rate and compared frame by frame, so one source frame has to
// give one output frame. It also makes run(kRate) one second.
constexpr int kRate = 44100;

// Table entries are hundredths of a decibel, so the factor is 10^(entry / 2000). Level 50 has
// -831, which gives about 0.384. Level 0 is set to exact silence, as its entry of -10000 would
// still give 0.00001.
double gainOfLevel(int level) {
    return level <= 0 ? 0.0 : std::pow(10.0, KSound::getVolumeTableEntry(level) / 2000.0);
}

// Sounds play at level 99 (volume 100, global 100): -0.12 dB.
double fullGain() {
    // The entry -12 gives a factor of about 0.986, so a peak of 12000 is expected near 11835.
    return gainOfLevel(99);
}

// Returns two values for each frame. The output is handed over once, so a call whose result is
// ignored still moves playback on, and the next call starts at index 0 with the frames after it.
std::vector<int16_t> run(uint32_t frames) {
    AudioOutput::advance(frames);
    return AudioOutput::takeOutput();
}

class KSoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come before the KSound below, since creating it sets up the device.
        AudioOutput::useNullDevice(true);
        KResource::setUserFolder(dir.path().c_str());
        KMiscTools::enableLog(logPath().c_str(), "sound", "test", false);
        anchor = std::make_unique<KSound>(); // sets sound up on the null device
        // The volumes are static and outlive a test, so each test starts from full volume whatever
        // the one before it set.
        KSound::setGlobalVolumes(100, 100);
        // Drops whatever was collected up to here, so index 0 of a test's first run is its own
        // first frame.
        AudioOutput::takeOutput();
    }
    void TearDown() override {
        // The sound goes before the log is closed, so anything logged while it shuts down still
        // reaches the file.
        anchor.reset();
        KMiscTools::closeLog();
    }

    std::string logPath() const { return dir.file("log.txt"); }
    std::string log() const { return testsupport::readFile(logPath()); }
    // Returns the full path, so writing a file and loading it fit into one expression.
    std::string file(const std::string& name, const std::string& bytes) const {
        testsupport::writeFile(dir.file(name), bytes);
        return dir.file(name);
    }

    // Expects the output (interleaved stereo) to hold expected (interleaved, with channels)
    // from frame `at` on, scaled by gain, within rounding.
    static void expectPlayed(const std::vector<int16_t>& out, size_t at, const std::vector<int16_t>& expected,
                             int channels, double gain, double tolerance = 1.0) {
        size_t frames = expected.size() / size_t(channels);
        // Guards the indexing below: the output must hold all expected frames from the start
        // position on, at two values a frame.
        ASSERT_LE((at + frames) * 2, out.size());
        for (size_t i = 0; i < frames; ++i) {
            double left = expected[i * size_t(channels)] * gain;
            // With one channel the offset is 0, so both sides expect the same sample. With two it
            // is 1, the right one of the pair.
            double right = expected[i * size_t(channels) + size_t(channels - 1)] * gain;
            ASSERT_NEAR(out[(at + i) * 2], left, tolerance) << "frame " << i;
            ASSERT_NEAR(out[(at + i) * 2 + 1], right, tolerance) << "frame " << i;
        }
    }

    static void expectSilent(const std::vector<int16_t>& out, size_t fromFrame = 0) {
        // The argument counts frames and the index counts samples, hence the factor 2.
        for (size_t i = fromFrame * 2; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0) << "sample " << i;
    }

    testsupport::TempDir dir;
    std::unique_ptr<KSound> anchor;
};

} // namespace

// The other tests compute their expected loudness from this same table, so a wrong entry would
// shift both sides alike. These fixed numbers are what holds it in place.
TEST_F(KSoundTest, VolumeTableCostsOneDecibelPerFactor) {
    EXPECT_EQ(KSound::getVolumeTableEntry(0), -10000);
    EXPECT_EQ(KSound::getVolumeTableEntry(1), -5523);
    EXPECT_EQ(KSound::getVolumeTableEntry(50), -831);
    EXPECT_EQ(KSound::getVolumeTableEntry(99), -12);
    EXPECT_EQ(KSound::getVolumeTableEntry(100), 0);
}

// 0 is a wave file, 1 is Ogg and -1 is neither. Case is ignored, and a dot in a folder name does
// not count as an extension, as "dir.wav/x" shows.
TEST_F(KSoundTest, KindComesFromTheExtension) {
    struct Case {
        const char* path;
        int32_t kind;
    } cases[] = {{"a.wav", 0},  {"res/B.WAV", 0}, {"c.Ogg", 1},
                 {"d.mp3", -1}, {"noext", -1},    {"dir.wav/x", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(KSound::getKindByExtension(c.path), c.kind) << c.path;
}

TEST_F(KSoundTest, SamplePlaysAtItsVolumeTimesTheGlobalOne) {
    std::vector<int16_t> wave = sine(1000, 1, kRate, 441.0, 12000.0);
    std::string path = file("tone.wav", makeWav(wave, 1, kRate));
    // The level is the volume scaled by the global one, so 80 at 50 percent plays at 40. Full
    // volume on both sides is the exception and plays at 99.
    struct Case {
        int32_t volume, global, level;
    } cases[] = {{100, 100, 99}, {50, 100, 50}, {100, 50, 50}, {80, 50, 40}, {0, 100, 0}};
    for (const Case& c : cases) {
        KSound sound;
        ASSERT_TRUE(sound.loadSample(path.c_str(), c.volume, false, 1));
        // Set after loading, so a sound that already exists has to take up the new global volume.
        KSound::setGlobalVolumes(100, c.global);
        sound.playSample();
        EXPECT_EQ(sound.isPlaying(), true);
        // The tone lasts 1000 of these 1200 frames, which leaves 200 to show that nothing follows
        // it and that the voice has ended.
        std::vector<int16_t> out = run(1200);
        expectPlayed(out, 0, wave, 1, gainOfLevel(c.level));
        expectSilent(out, 1000);
        EXPECT_FALSE(sound.isPlaying()) << "a one-shot ends by itself";
    }
}

// Feeds the decoder wave files whose chunks are out of order, padded, cut off or wrongly sized.
// Those with a whole format chunk and some data must load and play exactly; the rest must be
// refused. RIFF pads chunks to an even length, so after the 3-byte LIST the reader has to step
// over one more byte to find "data".
TEST_F(KSoundTest, WaveLayouts) {
    std::vector<int16_t> wave = sine(500, 2, kRate, 300.0, 9000.0);
    std::string pcm = pcmBytes(wave);
    std::string format = formatChunk(2, kRate, 16);
    std::string longData = "data";
    put32(longData, 1000000); // claims far more than the file holds
    auto withRiffSize = [](std::string bytes, uint32_t size) {
        // The RIFF size occupies bytes 4 to 7, right behind the tag. Replacing it leaves the
        // chunks themselves untouched.
        std::string field;
        put32(field, size);
        return bytes.replace(4, 4, field);
    };
    // States a 16-byte format but carries only 6 of them. The substr starts at 8 to leave out the
    // tag and size already written.
    std::string shortFormat = "fmt ";
    put32(shortFormat, 16);
    shortFormat += format.substr(8, 6);
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"format then data", riff(format + chunk("data", pcm)), true},
        {"data before format", riff(chunk("data", pcm) + format), true},
        {"odd-sized LIST before data", riff(format + chunk("LIST", "abc") + chunk("data", pcm)), true},
        {"data cut by the end of the file", riff(format + longData + pcm), true},
        {"RIFF size past the end of the file", withRiffSize(riff(format + chunk("data", pcm)), 0xFFFFFFF0u),
         true},
        {"no format", riff(chunk("data", pcm)), false},
        {"file ends inside the format", riff(shortFormat), false},
        {"no data", riff(format), false},
        {"not a RIFF file", "RIFX" + riff(format + chunk("data", pcm)).substr(4), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        KSound sound;
        EXPECT_EQ(sound.decodeSample(0, newBytes(c.bytes), uint32_t(c.bytes.size()), 100, false, 1), c.loads)
            << c.name;
        if (!c.loads)
            continue;
        sound.playSample();
        std::vector<int16_t> out = run(600);
        expectPlayed(out, 0, wave, 2, fullGain());
        expectSilent(out, 500);
    }
}

TEST_F(KSoundTest, OggSampleDecodesWhole) {
    std::string ogg = encodeOgg(sine(8820, 2, kRate, 440.0, 10000.0), 2, kRate);
    // Ogg Vorbis is lossy, so the output cannot be compared with the sine itself. The fixture's
    // own decoding of the same bytes serves as the reference.
    std::vector<int16_t> reference = decodeOgg(ogg);
    // Makes sure the reference really holds sound, as a comparison with an empty one would pass
    // without checking anything.
    ASSERT_GT(reference.size(), 8000u);
    std::string path = file("tone.ogg", ogg);
    KSound sound;
    ASSERT_TRUE(sound.loadSample(path.c_str(), 100, false, 2));
    sound.playSample();
    std::vector<int16_t> out = run(uint32_t(reference.size() / 2 + 100));
    expectPlayed(out, 0, reference, 2, fullGain());
    expectSilent(out, reference.size() / 2);

    KSound missing;
    EXPECT_FALSE(missing.loadSample(dir.file("absent.ogg").c_str(), 100, false, 1));
    KSound broken;
    // 100 bytes end the file inside the Ogg headers, so it can be opened but not decoded.
    EXPECT_FALSE(broken.loadSample(file("broken.ogg", ogg.substr(0, 100)).c_str(), 100, false, 1));
}

TEST_F(KSoundTest, VoicesTakeTurnsAndOverlap) {
    // A peak of 8000 lets two voices add up to at most 16000, well inside 16 bits, so clipping
    // cannot disturb the sums below.
    std::vector<int16_t> wave = sine(1000, 1, kRate, 220.0, 8000.0);
    KSound sound;
    std::string bytes = makeWav(wave, 1, kRate);
    ASSERT_TRUE(sound.decodeSample(0, newBytes(bytes), uint32_t(bytes.size()), 100, false, 2));
    sound.playSample(); // voice 0
    std::vector<int16_t> out = run(100);
    sound.playSample(); // voice 1: voice 0 goes on
    std::vector<int16_t> more = run(100);
    out.insert(out.end(), more.begin(), more.end());
    sound.playSample(); // voice 0 again: restarted
    more = run(1000);
    out.insert(out.end(), more.begin(), more.end());
    double gain = fullGain();
    // Adds up what each voice should contribute. At frame 150 voice 0 is at 150 and voice 1 at 50.
    // At frame 250 voice 1 has reached 150 and the restarted voice 0 is at 50. From frame 1100 on
    // only voice 0 is left.
    for (size_t i = 0; i < 1200; ++i) {
        double expected = 0;
        if (i < 200)
            expected += wave[i];
        if (i >= 100 && i < 1100)
            expected += wave[i - 100];
        if (i >= 200)
            expected += wave[i - 200];
        // Two voices can each be off by a rounding step, hence a tolerance of 2.
        ASSERT_NEAR(out[2 * i], expected * gain, 2.0) << i;
    }

    KSound silent;
    ASSERT_TRUE(silent.decodeSample(0, newBytes(bytes), uint32_t(bytes.size()), 100, false, 0))
        << "no voices still loads";
    silent.playSample();
    EXPECT_FALSE(silent.isPlaying());
    expectSilent(run(100));
}

TEST_F(KSoundTest, LoopedSamplePausesAndResumesWhereItWas) {
    std::vector<int16_t> wave = sine(1000, 1, kRate, 130.0, 8000.0);
    std::string bytes = makeWav(wave, 1, kRate);
    KSound sound;
    ASSERT_TRUE(sound.decodeSample(0, newBytes(bytes), uint32_t(bytes.size()), 100, true, 1));
    sound.playSample();
    std::vector<int16_t> out = run(1500);
    // 1500 frames of a 1000-frame loop are one and a half passes, so the sound is paused at frame
    // 500 of the wave.
    for (size_t i = 0; i < 1500; ++i)
        ASSERT_NEAR(out[2 * i], wave[i % 1000] * fullGain(), 1.0) << i;
    sound.pause(true);
    EXPECT_FALSE(sound.isPlaying());
    expectSilent(run(100));
    sound.pause(false);
    EXPECT_TRUE(sound.isPlaying());
    out = run(100);
    // Picks up at frame 500. The 100 silent frames in between must not have moved the position.
    for (size_t i = 0; i < 100; ++i)
        ASSERT_NEAR(out[2 * i], wave[(500 + i) % 1000] * fullGain(), 1.0) << i;
    sound.stopSample();
    expectSilent(run(100));
}

TEST_F(KSoundTest, SuspendStopsOneShotsPausesTheRestAndRefusesLoads) {
    // 4000 frames are long enough that the one-shot is still playing after 1000, so suspending is
    // what stops it and not its own end.
    std::vector<int16_t> wave = sine(4000, 1, kRate, 130.0, 8000.0);
    std::string bytes = makeWav(wave, 1, kRate);
    std::string path = file("tone.wav", bytes);
    KSound once, looped;
    ASSERT_TRUE(once.decodeSample(0, newBytes(bytes), uint32_t(bytes.size()), 100, false, 1));
    ASSERT_TRUE(looped.decodeSample(0, newBytes(bytes), uint32_t(bytes.size()), 100, true, 1));
    once.playSample();
    looped.playSample();
    run(1000);
    KSound::suspendAll();
    EXPECT_FALSE(once.isPlaying());
    EXPECT_FALSE(looped.isPlaying());
    // The file exists and is a valid wave, so the sample load here can fail only because sound is
    // suspended.
    KSound other;
    EXPECT_FALSE(other.loadSample(path.c_str(), 100, false, 1));
    EXPECT_FALSE(other.loadStream(path.c_str()));
    expectSilent(run(500));
    KSound::resumeAll();
    EXPECT_FALSE(once.isPlaying()) << "a paused one-shot was stopped, not kept";
    EXPECT_TRUE(looped.isPlaying());
    std::vector<int16_t> out = run(100);
    // Both sounds have the same data, so a one-shot that resumed as well would double the values.
    // The looped one goes on at frame 1000, as the 500 suspended frames do not count.
    for (size_t i = 0; i < 100; ++i)
        ASSERT_NEAR(out[2 * i], wave[1000 + i] * fullGain(), 1.0)
            << "only the looped sample resumes, in place";
}

TEST_F(KSoundTest, LostVoicesAreRebuiltBeforePlaying) {
    std::vector<int16_t> wave = sine(1000, 1, kRate, 330.0, 8000.0);
    std::string bytes = makeWav(wave, 1, kRate);
    KSound sound;
    ASSERT_TRUE(sound.decodeSample(0, newBytes(bytes), uint32_t(bytes.size()), 100, false, 2));
    // Comes after loading, so the voices exist and have lost their contents when playSample runs.
    // One call must restore them and play from the first frame, without a logged playback error.
    platform::SoundDevice::loseAllBuffers();
    sound.playSample();
    std::vector<int16_t> out = run(1000);
    expectPlayed(out, 0, wave, 1, fullGain());
    std::string text = log();
    EXPECT_NE(text.find("Sound: buffer lost, reloading sample before playing"), std::string::npos);
    EXPECT_EQ(text.find("Sound: Play returned"), std::string::npos);
}

namespace {

// An endless source for custom streams. Each sample is computed from its frame number, so a test
// can check the output at any frame without a stored reference, and a repeated or skipped half
// shows at once. The stream keeps only a pointer to it, so it has to live as long as it can be
// asked for data.
struct Feeder {
    uint64_t frames = 0;
    std::vector<uint64_t> fillClocks;
    // A ramp from -10000 to 9999 in steps of 7: frame 0 gives -10000, frame 1 gives -9993, and
    // frame 2858 wraps to -9994. The cast to a signed type comes before the subtraction, which
    // could not go below zero in uint64_t.
    static int16_t value(uint64_t frame) { return int16_t(int64_t(frame * 7 % 20000) - 10000); }
    static int32_t fill(void* user, unsigned char* buffer, int32_t bytes) {
        auto* feeder = static_cast<Feeder*>(user);
        // Notes the device clock at each request, so a test can check when the ring was refilled.
        feeder->fillClocks.push_back(AudioOutput::getClock());
        // A frame is two 16-bit samples, 4 bytes. The result is again in bytes, and for whole
        // frames it equals the request, so this source does not run out.
        int32_t count = bytes / 4;
        auto* samples = reinterpret_cast<int16_t*>(buffer);
        for (int32_t i = 0; i < count; ++i)
            samples[2 * i] = samples[2 * i + 1] = value(feeder->frames++);
        return count * 4;
    }
    // Resets the frame counter only; the recorded clocks stay.
    static void rewind(void* user) { static_cast<Feeder*>(user)->frames = 0; }
};

} // namespace

TEST_F(KSoundTest, StreamRefillsOnTheTwentyMillisecondWalks) {
    // The ring has two halves of this size, so the cursor leaves one every 1323 frames, while the
    // walks that refill them come every 882 frames, or 20 ms.
    constexpr uint64_t kHalfFrames = 1323; // 30 ms
    Feeder feeder;
    KSound stream;
    stream.createCustomStream(2, 16, kRate, Feeder::rewind, Feeder::fill, &feeder, int32_t(kHalfFrames * 4));
    uint64_t start = AudioOutput::getClock();
    stream.playStream(false);
    EXPECT_TRUE(stream.isPlaying());
    std::vector<int16_t> out = run(kRate);
    stream.stopStream();

    for (size_t i = 0; i < size_t(kRate); ++i)
        ASSERT_NEAR(out[2 * i], Feeder::value(i) * fullGain(), 1.0) << "frame " << i;
    // One second holds 33 changes of half, and with the two first fillings that makes about 35
    // calls.
    ASSERT_GE(feeder.fillClocks.size(), 30u);
    // Both halves are filled before the clock moves, so playback starts with a full ring.
    EXPECT_EQ(feeder.fillClocks[0], start);
    EXPECT_EQ(feeder.fillClocks[1], start);
    // Each later half is refilled by the first 20 ms walk after the cursor left it.
    for (size_t k = 2; k < feeder.fillClocks.size(); ++k) {
        // Fill 2 is due when the cursor leaves the first half, at start + 1323, and fill 3 one
        // half later. Each must come less than one walk after that, and the distances between
        // fills must be whole walks.
        uint64_t left = start + (k - 1) * kHalfFrames;
        EXPECT_GE(feeder.fillClocks[k], left) << k;
        EXPECT_LT(feeder.fillClocks[k], left + 882) << k;
        EXPECT_EQ((feeder.fillClocks[k] - feeder.fillClocks[2]) % 882, 0u) << k;
    }
    EXPECT_EQ(log().find("underrun"), std::string::npos);
}

TEST_F(KSoundTest, OggStreamLoopsWithoutAGap) {
    // Half a second: longer than the ring, as the loop point is met by a refill.
    std::string ogg = encodeOgg(sine(22050, 2, kRate, 300.0, 10000.0), 2, kRate);
    std::vector<int16_t> reference = decodeOgg(ogg);
    size_t frames = reference.size() / 2;
    ASSERT_GT(frames * 4, 65536u);
    KSound stream;
    ASSERT_TRUE(stream.loadStream(file("music.ogg", ogg).c_str()));
    stream.playStream(true);
    // Three full passes and a piece of a fourth cross the loop point three times. The index modulo
    // the length would show a single lost or doubled frame at any of them.
    std::vector<int16_t> out = run(3 * uint32_t(frames) + 1000);
    EXPECT_TRUE(stream.isPlaying());
    for (size_t i = 0; i < 3 * frames + 1000; ++i)
        ASSERT_NEAR(out[2 * i], reference[(i % frames) * 2] * fullGain(), 1.0) << "frame " << i;
    stream.stopStream();
    EXPECT_FALSE(stream.isPlaying());
    expectSilent(run(1000));
    EXPECT_EQ(log().find("underrun"), std::string::npos);

    // Played again, it starts from the beginning.
    stream.playStream(true);
    out = run(1000);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_NEAR(out[2 * i], reference[i * 2] * fullGain(), 1.0) << "frame " << i;
}

TEST_F(KSoundTest, StreamWithoutLoopPlaysOutItsLastHalfAndStops) {
    // 13230 frames take 52920 bytes, so the end falls into the second half of the 65536-byte ring.
    std::string ogg = encodeOgg(sine(13230, 2, kRate, 300.0, 10000.0), 2, kRate);
    std::vector<int16_t> reference = decodeOgg(ogg);
    size_t frames = reference.size() / 2;
    KSound stream;
    ASSERT_TRUE(stream.openStreamData(newBytes(ogg), uint32_t(ogg.size())));
    stream.playStream(false);
    std::vector<int16_t> out = run(uint32_t(frames));
    // The last frame has just been played, but the stream counts as playing until a later check
    // finds the end.
    EXPECT_TRUE(stream.isPlaying());
    // 16384 frames are the whole ring at 4 bytes a frame, and 2000 more leave time for the stop to
    // be noticed.
    std::vector<int16_t> rest = run(16384 + 2000);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_FALSE(stream.isPlaying());
    expectPlayed(out, 0, reference, 2, fullGain());
    expectSilent(out, frames);

    KSound notOgg;
    std::string wave = makeWav(sine(100, 1, kRate, 300.0, 1000.0), 1, kRate);
    // A valid wave file is still refused, as openStreamData takes Ogg data.
    EXPECT_FALSE(notOgg.openStreamData(newBytes(wave), uint32_t(wave.size())));
}

// Jingles shorter than the ring: without loop they play to their end and stop, with loop
// they repeat without a gap.
TEST_F(KSoundTest, StreamShorterThanTheRingPlays) {
    // 4410 frames end inside the first half of 8192 frames, 12000 inside the second. When looped,
    // the shorter one has to start over within the filling of a single half.
    for (uint32_t frames : {4410u, 12000u}) {
        SCOPED_TRACE(frames);
        std::string ogg = encodeOgg(sine(frames, 2, kRate, 300.0, 10000.0), 2, kRate);
        std::vector<int16_t> reference = decodeOgg(ogg);
        size_t length = reference.size() / 2;
        ASSERT_LT(length * 4, 65536u);

        KSound once;
        ASSERT_TRUE(once.openStreamData(newBytes(ogg), uint32_t(ogg.size())));
        once.playStream(false);
        EXPECT_TRUE(once.isPlaying());
        std::vector<int16_t> out = run(uint32_t(length));
        // The whole ring and some frames more, so that the stop has come even if silence is played
        // to the end of the ring.
        std::vector<int16_t> rest = run(2 * 8192 + 2000);
        out.insert(out.end(), rest.begin(), rest.end());
        EXPECT_FALSE(once.isPlaying());
        expectPlayed(out, 0, reference, 2, fullGain());
        expectSilent(out, length);

        KSound looped;
        ASSERT_TRUE(looped.openStreamData(newBytes(ogg), uint32_t(ogg.size())));
        looped.playStream(true);
        out = run(uint32_t(5 * length));
        EXPECT_TRUE(looped.isPlaying());
        for (size_t i = 0; i < 5 * length; ++i)
            ASSERT_NEAR(out[2 * i], reference[(i % length) * 2] * fullGain(), 1.0) << "frame " << i;
        looped.stopStream();
    }
}

TEST_F(KSoundTest, StreamPausesAndResumesInPlace) {
    std::string ogg = encodeOgg(sine(44100, 2, kRate, 300.0, 10000.0), 2, kRate);
    std::vector<int16_t> reference = decodeOgg(ogg);
    KSound stream;
    ASSERT_TRUE(stream.openStreamData(newBytes(ogg), uint32_t(ogg.size())));
    stream.playStream(false);
    run(10000);
    KSound::suspendAll();
    EXPECT_FALSE(stream.isPlaying());
    expectSilent(run(5000));
    KSound::resumeAll();
    EXPECT_TRUE(stream.isPlaying());
    std::vector<int16_t> out = run(20000);
    // Playback was suspended at frame 10000. The 5000 silent frames are not taken from the stream,
    // so the next 20000 continue right there and end at 30000.
    std::vector<int16_t> expected(reference.begin() + 2 * 10000, reference.begin() + 2 * 30000);
    expectPlayed(out, 0, expected, 2, fullGain());

    stream.pause(true);
    expectSilent(run(1000));
    stream.pause(false);
    out = run(1000);
    // A pause on the stream itself also keeps the place: the first frame after it is frame 30000.
    ASSERT_NEAR(out[0], reference[2 * 30000] * fullGain(), 1.0);
}

TEST_F(KSoundTest, StreamStoppedWhileSuspendedIsNeverFedAgain) {
    constexpr int32_t kHalfBytes = 1323 * 4;
    // Kept by pointer so that it can be destroyed in the middle of the test. Any fill or rewind
    // call after that would use freed memory.
    auto feeder = std::make_unique<Feeder>();
    KSound stream;
    stream.createCustomStream(2, 16, kRate, Feeder::rewind, Feeder::fill, feeder.get(), kHalfBytes);
    stream.playStream(true);
    run(5000);
    KSound::suspendAll();
    stream.stopStream();
    // The feeder goes with the stop, as a closed movie does.
    feeder.reset();
    // resumeAll restarts what was playing at suspension, but a stream stopped in between must no
    // longer count as that.
    KSound::resumeAll();
    EXPECT_FALSE(stream.isPlaying());
    expectSilent(run(5000));

    // Played again with a new feeder, it starts from the beginning.
    Feeder next;
    // The same KSound gets a new source, so nothing of the stopped stream may show: the output has
    // to begin at frame 0 of the new feeder.
    stream.createCustomStream(2, 16, kRate, Feeder::rewind, Feeder::fill, &next, kHalfBytes);
    stream.playStream(true);
    std::vector<int16_t> out = run(1000);
    for (size_t i = 0; i < 1000; ++i)
        ASSERT_NEAR(out[2 * i], Feeder::value(i) * fullGain(), 1.0) << "frame " << i;
}

TEST_F(KSoundTest, LostStreamRingIsRecreated) {
    std::string ogg = encodeOgg(sine(44100, 2, kRate, 300.0, 10000.0), 2, kRate);
    KSound stream;
    ASSERT_TRUE(stream.openStreamData(newBytes(ogg), uint32_t(ogg.size())));
    platform::SoundDevice::loseAllBuffers();
    // Finds the ring lost and only re-creates it, although the stream already reports itself as
    // playing afterwards.
    stream.playStream(true);
    EXPECT_NE(log().find("Sound: buffer lost, re-creating for stream"), std::string::npos);
    EXPECT_TRUE(stream.isPlaying());
    // The new ring is silent and not playing until the stream is started again.
    stream.playStream(true);
    std::vector<int16_t> out = run(2000);
    // Looks for any sound at all and leaves open from which place in the stream it comes.
    bool heard = false;
    for (int16_t value : out)
        heard = heard || value != 0;
    EXPECT_TRUE(heard);
}

namespace {

// Plays a looping stream on the default device for a few seconds; 0 when it played in real
// time without an underrun.
int playOnTheRealDevice() {
    testsupport::TempDir dir;
    std::string logFile = dir.file("log.txt");
    KMiscTools::enableLog(logFile.c_str(), "sound", "test", false);
    // Undoes any earlier choice of the null device, and has to come before the first KSound of the
    // process.
    AudioOutput::useNullDevice(false);
    std::string ogg = encodeOgg(sine(22050, 2, kRate, 300.0, 10000.0), 2, kRate);
    bool opened = false;
    bool playing = false;
    uint64_t mixed = 0;
    // Declared outside the block below, so it outlives the stream that reads from it and its count
    // can still be checked afterwards.
    Feeder feeder;
    {
        // The block ends before the log is closed and read, so both sounds are gone by then and
        // their last messages are included.
        KSound stream;
        opened = stream.openStreamData(newBytes(ogg), uint32_t(ogg.size()));
        // A second stream, fed here: what it is asked for follows the device's play cursor on
        // whichever device plays it, also the system's own on Windows, whose mixing is not ours
        // to count.
        KSound probe;
        probe.createCustomStream(2, 16, kRate, Feeder::rewind, Feeder::fill, &feeder, KSound::kStreamHalfBytes);
        uint64_t before = AudioOutput::getFramesMixed();
        stream.playStream(true);
        probe.playStream(true);
        // The checks below ask for one second of sound only, so the rest of these 2.5 seconds is
        // slack for a device that starts slowly.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        mixed = AudioOutput::getFramesMixed() - before;
        playing = stream.isPlaying() && probe.isPlaying();
        stream.stopStream();
        probe.stopStream();
    }
    KMiscTools::closeLog();
    std::string text = testsupport::readFile(logFile);
    // Beyond the first filling of both halves, a second of refills at least.
    const uint64_t refilled = feeder.frames - 2 * uint64_t(KSound::kStreamHalfBytes / 4);
    // Goes to the error output of the child process, so a failure comes with its figures and the
    // log.
    fprintf(stderr, "opened %d, playing %d, frames mixed %llu, refilled %llu\n%s", opened, playing,
            (unsigned long long)mixed, (unsigned long long)refilled, text.c_str());
#ifdef _WIN32
    const bool mixedInTime = true;
#else
    const bool mixedInTime = mixed >= uint64_t(kRate);
#endif
    // The check that both halves were filled also guards refilled: the subtraction is unsigned, so
    // with fewer frames it would wrap to a huge number and pass its own check.
    bool ok = opened && playing && mixedInTime && feeder.frames >= 2 * uint64_t(KSound::kStreamHalfBytes / 4) &&
              refilled >= uint64_t(kRate) && text.find("underrun") == std::string::npos &&
              text.find("Sound: primary buffer started") != std::string::npos;
    return ok ? 0 : 1;
}

} // namespace

// In a process of its own: the sound device is chosen once per process.
TEST(KSoundRealTimeTest, StreamPlaysOnTheRealDeviceWithoutUnderrun) {
    if (testsupport::runningUnderWine())
        GTEST_SKIP() << "Wine's sound on a machine without a sound card plays into ALSA's null device, which "
                        "keeps no time: the play cursor runs several times faster than real time";
    // In this style the child runs the test program anew instead of going on from a copy of the
    // current process, so it has not inherited a device chosen by earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child only. std::exit hands the function's result over as the exit
    // code, and 0 is the pass.
    EXPECT_EXIT(std::exit(playOnTheRealDevice()), ::testing::ExitedWithCode(0), "");
}
