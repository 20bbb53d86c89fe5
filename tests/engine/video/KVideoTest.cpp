#include "engine/sound/KSound.h"
#include "platform/audio/AudioOutput.h"
#include "tests/engine/sound/SoundFixtures.h"
#include "tests/engine/video/VideoFixture.h"
#include "tools/movies/MovieMaker.h"

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>
#include <chrono>
#include <thread>
#include <vector>

using platform::AudioOutput;

namespace {

constexpr int64_t kFrameMs = 40; // the demo movies run at 25 frames a second

TEST_F(VideoTest, OpensOnlyOggExtensions) {
    struct Case {
        const char* path;
        bool opens;
    } cases[] = {
        {"res/movies/plain.ogv", true}, {"res/movies/PLAIN.OGV", true},    {"res/movies/plain.ogm", false},
        {"res/movies/plain", false},    {"res/movies/missing.ogv", false},
    };
    for (const Case& c : cases) {
        KVideo video;
        EXPECT_EQ(video.openStream(c.path, false, nullptr, nullptr, false, false), c.opens) << c.path;
    }
    EXPECT_EQ(log().find("KVideo"), std::string::npos) << "refusals are the caller's to log";
}

TEST_F(VideoTest, AudioChunkHoldsFourFramesOfSound) {
    struct Case {
        int32_t rate, channels;
        bool video;
        uint32_t num, den;
        int32_t chunk;
    } cases[] = {
        {44100, 2, true, 25, 1, 14112}, {44100, 2, true, 30000, 1001, 12164}, {8000, 1, true, 30, 1, 1066},
        {1000, 1, true, 30, 1, 512},    {44100, 2, false, 25, 1, 16384},      {44100, 3, false, 25, 1, 16383},
        {8000, 1, true, 1, 2, 32000}, // below one frame a second: a second of sound
    };
    for (const Case& c : cases)
        EXPECT_EQ(KVideo::computeAudioChunk(c.rate, c.channels, c.video, c.num, c.den), c.chunk)
            << c.rate << " Hz, " << c.channels << " channels, " << c.num << "/" << c.den;
}

TEST_F(VideoTest, ConvertsStudioRangeColoursAndOddRows) {
    // Three pixels a row (odd), two rows; chroma shared by each pair of pixels.
    unsigned char luma[2][4] = {{16, 235, 81, 99}, {126, 126, 126, 99}};
    unsigned char cb[1][2] = {{128, 90}};
    unsigned char cr[1][2] = {{128, 240}};
    yuv_buffer yuv{};
    yuv.y_width = 4, yuv.y_height = 2, yuv.y_stride = 4;
    yuv.uv_width = 2, yuv.uv_height = 1, yuv.uv_stride = 2;
    yuv.y = &luma[0][0], yuv.u = &cb[0][0], yuv.v = &cr[0][0];
    const uint32_t sentinel = 0x12345678;
    std::vector<uint32_t> pixels(3 * 2 + 1, sentinel);
    KVideo::convertPicture(yuv, 0, 0, 3, 2, true, pixels.data());
    EXPECT_EQ(pixels[0], 0xFF000000u) << "black";
    EXPECT_EQ(pixels[1], 0xFFFFFFFFu) << "white";
    // Red in Rec. 601: green and blue clamp at 0.
    EXPECT_EQ(pixels[2] & 0xFFFF00u, 0u);
    EXPECT_GE(pixels[2] & 0xFF, 250u);
    EXPECT_EQ(pixels[3], pixels[4]) << "grey pair";
    EXPECT_EQ(pixels[3] & 0xFF, (pixels[3] >> 8) & 0xFF);
    EXPECT_NE(pixels[5], pixels[3]) << "the odd last pixel takes the second chroma sample";
    EXPECT_EQ(pixels[6], sentinel) << "nothing beyond the last row";
    KVideo::convertPicture(yuv, 0, 0, 1, 1, false, pixels.data());
    EXPECT_EQ(pixels[0], 0u) << "a masked video's own alpha is 0";
}

// The conversion's formula, in the precision the player has always used: luma and chroma in
// single precision, the products in double, cut toward zero and clamped.
uint32_t formulaPixel(int y, int cb, int cr) {
    auto clampByte = [](double value) { return std::clamp(int(value), 0, 255); };
    double luma = double(float(y - 16) / 219.0f);
    float blueChroma = float(cb - 128) / 224.0f, redChroma = float(cr - 128) / 224.0f;
    int r = clampByte(255.0 * (luma + 1.4020000100135803 * redChroma));
    int g = clampByte(255.0 * (luma - 0.3441362834574507 * blueChroma - 0.714136273324661 * redChroma));
    int b = clampByte(255.0 * (luma + 1.7719999998807907 * blueChroma));
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xFF000000u;
}

// Every combination of luma and the two chroma values gives the formula's bits: a picture
// 512 wide holds every Cb in a row of chroma samples, 64 chroma rows give every luma value four
// at a time, for 16 Cr values a picture. With each width of instructions the processor has.
class VideoConversionPathTest : public VideoTest,
                                public ::testing::WithParamInterface<KVideo::ConversionPath> {};

INSTANTIATE_TEST_SUITE_P(EveryPath, VideoConversionPathTest,
                         ::testing::Values(KVideo::ConversionPath::Widest, KVideo::ConversionPath::Avx2,
                                           KVideo::ConversionPath::Baseline));

TEST_P(VideoConversionPathTest, ConversionGivesTheFormulasBitsForEveryColour) {
    constexpr int kWidth = 512, kCrPerPicture = 16, kChromaRows = 64 * kCrPerPicture,
                  kHeight = 2 * kChromaRows;
    std::vector<unsigned char> luma(size_t(kWidth) * kHeight), cb(size_t(kWidth / 2) * kChromaRows),
        cr(cb.size());
    std::vector<uint32_t> pixels(luma.size());
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x)
            luma[size_t(row) * kWidth + x] = uint8_t(4 * ((row / 2) % 64) + 2 * (row % 2) + x % 2);
    for (int firstCr = 0; firstCr < 256; firstCr += kCrPerPicture) {
        for (int row = 0; row < kChromaRows; ++row)
            for (int i = 0; i < kWidth / 2; ++i) {
                cb[size_t(row) * (kWidth / 2) + i] = uint8_t(i);
                cr[size_t(row) * (kWidth / 2) + i] = uint8_t(firstCr + row / 64);
            }
        yuv_buffer yuv{};
        yuv.y_width = kWidth, yuv.y_height = kHeight, yuv.y_stride = kWidth;
        yuv.uv_width = kWidth / 2, yuv.uv_height = kChromaRows, yuv.uv_stride = kWidth / 2;
        yuv.y = luma.data(), yuv.u = cb.data(), yuv.v = cr.data();
        KVideo::convertPicture(yuv, 0, 0, kWidth, kHeight, true, pixels.data(), GetParam());
        for (int row = 0; row < kHeight; ++row)
            for (int x = 0; x < kWidth; ++x) {
                size_t at = size_t(row) * kWidth + x;
                int y = luma[at], blue = x / 2, red = firstCr + (row / 2) / 64;
                ASSERT_EQ(pixels[at], formulaPixel(y, blue, red))
                    << "Y " << y << " Cb " << blue << " Cr " << red;
            }
    }
}

// Rows whose width leaves pixels over after the widest steps, with a picture offset inside the
// frame (odd, so chroma pairs start mid-way).
TEST_P(VideoConversionPathTest, ConversionFinishesRowsOfAnyWidth) {
    constexpr int kStride = 48, kRows = 4;
    std::vector<unsigned char> luma(size_t(kStride) * kRows), cb(size_t(kStride / 2) * kRows / 2),
        cr(cb.size());
    uint32_t seed = 7;
    auto next = [&] { return uint8_t((seed = seed * 1103515245u + 12345u) >> 24); };
    for (auto* plane : {&luma, &cb, &cr})
        for (unsigned char& value : *plane)
            value = next();
    yuv_buffer yuv{};
    yuv.y_width = kStride, yuv.y_height = kRows, yuv.y_stride = kStride;
    yuv.uv_width = kStride / 2, yuv.uv_height = kRows / 2, yuv.uv_stride = kStride / 2;
    yuv.y = luma.data(), yuv.u = cb.data(), yuv.v = cr.data();
    for (int offsetX : {0, 3})
        for (int width = 1; width <= 37; ++width) {
            std::vector<uint32_t> pixels(size_t(width) * 2 + 1, 0x12345678u);
            KVideo::convertPicture(yuv, offsetX, 2, width, 2, true, pixels.data(), GetParam());
            for (int row = 0; row < 2; ++row)
                for (int x = 0; x < width; ++x) {
                    int chroma = (2 / 2 + row / 2) * (kStride / 2) + offsetX / 2 + x / 2;
                    ASSERT_EQ(
                        pixels[size_t(row) * width + x],
                        formulaPixel(luma[size_t(2 + row) * kStride + offsetX + x], cb[chroma], cr[chroma]))
                        << "width " << width << " offset " << offsetX << " row " << row << " x " << x;
                }
            EXPECT_EQ(pixels.back(), 0x12345678u) << "width " << width;
        }
}

// Plays a movie without sound step by step: at 20 ms into frame n's interval, frame n (and no
// later one) is current; then the end is reached.
void playInStep(KVideo& video, ManualClock& clock, int64_t openedAt, int frames, int64_t passOffset = 0) {
    for (int n = 0; n < frames; ++n) {
        clock.set(openedAt + passOffset + n * kFrameMs + kFrameMs / 2);
        bool beyond = false;
        const int before = video.getCurrentFrame(); // the last pass's frame, at a pass's start
        ASSERT_TRUE(updateUntil(video,
                                [&] {
                                    beyond = beyond || (video.getCurrentFrame() > n &&
                                                        video.getCurrentFrame() != before);
                                    return video.getCurrentFrame() == n;
                                }))
            << "frame " << n << " never came";
        ASSERT_FALSE(beyond) << "a frame after " << n << " was shown early";
        for (int i = 0; i < 5; ++i)
            video.updateFrame();
        ASSERT_EQ(video.getCurrentFrame(), n) << "the next frame is not due yet";
        if (n + 1 < frames)
            ASSERT_FALSE(video.isEndReached());
    }
}

TEST_F(VideoTest, PlaysEveryFrameOnTimeToTheEnd) {
    struct Case {
        const char* name;
        bool whole;
    } cases[] = {{"plain.ogv", true}, {"plain.ogv", false}, {"odd.ogv", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.whole ? " whole" : " in blocks"));
        const moviemaker::MovieRecipe* recipe = moviemaker::findMovie(c.name);
        ManualClock clock;
        KVideo video;
        std::string path = std::string("res/movies/") + c.name;
        ASSERT_TRUE(video.openStream(path.c_str(), c.whole, nullptr, nullptr, false, false));
        EXPECT_EQ(video.getFrameWidth(), recipe->width);
        EXPECT_EQ(video.getFrameHeight(), recipe->height);
        EXPECT_EQ(video.getFramePicture(), nullptr) << "no renderer, no picture";
        // Even the last frame, in the file's last short block, is shown.
        playInStep(video, clock, 0, recipe->frames);
        EXPECT_TRUE(updateUntil(video, [&] { return video.isEndReached(); }));
        EXPECT_FALSE(video.isFrameReady());
    }
    EXPECT_NE(log().find("KVideo: res/movies/odd.ogv: frame content is 161x121 with offset (6,4)."),
              std::string::npos)
        << log();
}

TEST_F(VideoTest, ScanFindsEveryFrame) {
    KVideo video;
    ASSERT_TRUE(video.openStream("res/movies/plain.ogv", true, nullptr, nullptr, false, true));
    EXPECT_EQ(video.getTotalFrames(), 25u);
    EXPECT_NEAR(video.getTotalDuration(), 1.0, 1e-9);
}

TEST_F(VideoTest, LoopingStartsTheClockAgainForEachPass) {
    ManualClock clock;
    KVideo video;
    ASSERT_TRUE(video.openStream("res/movies/plain.ogv", false, nullptr, nullptr, true, false));
    playInStep(video, clock, 0, 25);
    // The second pass's frames were decoded while the first pass's clock was far beyond them:
    // they are kept, and shown as the restarted clock reaches them.
    playInStep(video, clock, 0, 25, 1000);
    playInStep(video, clock, 0, 3, 2000);
    EXPECT_FALSE(video.isEndReached());
    // A rewind plays from the start again, on a clock that starts at the next update. The
    // decoder may refill its slots before that update (the pause lets it): none of them is late.
    video.rewind();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    clock.set(5000);
    video.updateFrame();
    playInStep(video, clock, 5000, 3);
}

TEST_F(VideoTest, LateFramesAreDroppedBeforeConversion) {
    ManualClock clock;
    KVideo video;
    ASSERT_TRUE(video.openStream("res/movies/plain.ogv", true, nullptr, nullptr, false, false));
    // Frame 1, not 0 (current before any frame is shown): the decoder is now under way, only
    // some frames ahead, when the clock jumps further than it has decoded.
    clock.set(kFrameMs + kFrameMs / 2);
    ASSERT_TRUE(updateUntil(video, [&] { return video.getCurrentFrame() == 1; }));
    clock.set(600); // frame 15's interval
    std::vector<int> shown;
    ASSERT_TRUE(updateUntil(video, [&] {
        if (shown.empty() || shown.back() != video.getCurrentFrame())
            shown.push_back(video.getCurrentFrame());
        return video.getCurrentFrame() >= 15;
    }));
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_LT(shown.size(), 15u) << "frames decoded after the jump and already over were dropped";
    EXPECT_EQ(shown.back(), 15);
}

TEST_F(VideoTest, BrokenFilesFailOrPlayNothing) {
    std::string movie = testsupport::readFile(testsupport::binDir() + "/res/movies/plain.ogv");
    ASSERT_GT(movie.size(), 4096u);
    {
        KVideo video;
        std::string cut = file("cut.ogv", movie.substr(0, 120));
        EXPECT_FALSE(video.openStream(cut.c_str(), false, nullptr, nullptr, false, false));
        EXPECT_NE(log().find("KVideo: " + cut + ": end of file while searching for codec headers, ERROR"),
                  std::string::npos);
    }
    {
        // Only sound, and no sound object to play it: no stream at all.
        std::vector<int16_t> tone = soundfixtures::sine(8000, 2, 44100, 440.0, 8000.0);
        std::string ogg = file("tone.ogg", soundfixtures::encodeOgg(tone, 2, 44100));
        KVideo video;
        EXPECT_TRUE(video.openStream(ogg.c_str(), true, nullptr, nullptr, false, false));
        EXPECT_NE(log().find("KVideo: " + ogg + ": no video stream found, WARNING"), std::string::npos);
        for (int i = 0; i < 20; ++i)
            video.updateFrame();
        EXPECT_FALSE(video.isEndReached());
        EXPECT_FALSE(video.isFrameReady());
    }
    {
        KVideo never;
        never.updateFrame();
        never.rewind();
        EXPECT_FALSE(never.isEndReached());
    }
}

// A sound object that, like the streaming thread, calls the fill routine from a thread of its
// own when asked to play, holding its own lock, and notes whether that call could finish.
class ThreadedFeedSound : public KSoundBase {
  public:
    void playStream(bool) override {
        std::lock_guard<std::mutex> soundLock(lock);
        auto fed = std::async(std::launch::async, [this] {
            std::vector<unsigned char> buffer(static_cast<size_t>(half));
            return fill(user, buffer.data(), half);
        });
        finishedInTime = fed.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        ++plays;
        fed.wait();
    }
    void stopStream() override { ++stops; }
    void createCustomStream(int32_t, int32_t, int32_t, KSoundRewindCallback, KSoundFillCallback newFill,
                            void* newUser, int32_t halfBufferSize) override {
        fill = newFill;
        user = newUser;
        half = halfBufferSize;
    }
    void pause(bool) override {}

    std::mutex lock;
    KSoundFillCallback fill = nullptr;
    void* user = nullptr;
    int32_t half = 0;
    std::atomic<int> plays{0};
    int stops = 0;
    bool finishedInTime = false;
};

TEST_F(VideoTest, SoundStartsWithoutTheVideoLockHeld) {
    ManualClock clock;
    ThreadedFeedSound sound;
    {
        KVideo video;
        ASSERT_TRUE(video.openStream("res/movies/sound.ogv", true, nullptr, &sound, false, false));
        EXPECT_EQ(video.getAudioChunk(), 14112);
        EXPECT_EQ(sound.half, 2 * 14112);
        ASSERT_TRUE(updateUntil(video, [&] { return sound.plays > 0; }));
        EXPECT_TRUE(sound.finishedInTime) << "the fill waited for the update: lock order broken";
    }
    EXPECT_EQ(sound.stops, 1) << "closing stops the stream";
}

class VideoSoundTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        AudioOutput::useNullDevice(true);
        anchor = std::make_unique<KSound>();
        KSound::setGlobalVolumes(100, 100);
        AudioOutput::takeOutput();
    }
    void TearDown() override {
        anchor.reset();
        VideoTest::TearDown();
    }
    std::unique_ptr<KSound> anchor;
};

TEST_F(VideoSoundTest, SoundSteersTheClockToTheEnd) {
    const moviemaker::MovieRecipe* recipe = moviemaker::findMovie("sound.ogv");
    ManualClock clock;
    KSound sound;
    KVideo video;
    ASSERT_TRUE(video.openStream("res/movies/sound.ogv", true, nullptr, &sound, false, false));
    // Until the sound starts, the clock stands at 0 whatever the time: only the first frame.
    clock.set(500);
    ASSERT_TRUE(updateUntil(video, [&] { return sound.isPlaying(); }));
    EXPECT_EQ(video.getCurrentFrame(), 0);

    std::vector<int64_t> firstShown(size_t(recipe->frames), -1);
    firstShown[0] = 0;
    int64_t elapsed = 0;
    int16_t loudest = 0;
    // Under load the decoder can fall behind the sound, which then plays silence for a while and
    // the end comes later: step on until it comes, within a generous limit of real time.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!video.isEndReached() && std::chrono::steady_clock::now() < limit) {
        elapsed += 20;
        clock.set(500 + elapsed);
        AudioOutput::advanceMilliseconds(20);
        for (int16_t sample : AudioOutput::takeOutput())
            loudest = std::max<int16_t>(loudest, int16_t(std::abs(sample)));
        // The frame whose interval the sound is in, give or take one.
        int64_t expected = std::min<int64_t>(recipe->frames - 1, elapsed / kFrameMs - 1);
        video.updateFrame();
        ASSERT_TRUE(
            updateUntil(video, [&] { return video.getCurrentFrame() >= expected || video.isEndReached(); }))
            << "at " << elapsed << " ms";
        int current = video.getCurrentFrame();
        if (firstShown[size_t(current)] < 0)
            firstShown[size_t(current)] = elapsed;
    }
    EXPECT_TRUE(video.isEndReached()) << "current " << video.getCurrentFrame() << " playing "
                                      << sound.isPlaying() << " elapsed " << elapsed;
    int shown = 0;
    for (int n = 0; n < recipe->frames; ++n) {
        if (firstShown[size_t(n)] < 0)
            continue;
        ++shown;
        EXPECT_GE(firstShown[size_t(n)], n * kFrameMs - 20) << "frame " << n << " came early";
        EXPECT_LE(firstShown[size_t(n)], n * kFrameMs + 2 * kFrameMs) << "frame " << n << " came late";
    }
    EXPECT_GE(shown, recipe->frames * 9 / 10);
    EXPECT_GE(firstShown.back(), 0) << "the last frame was shown";
    // The tone (0.3 of full scale) was played.
    EXPECT_GT(loudest, 8500);
    EXPECT_LT(loudest, 11500);
}

TEST_F(VideoSoundTest, SoundOnlyFilePlaysOutToItsEnd) {
    std::vector<int16_t> tone = soundfixtures::sine(44100, 2, 44100, 441.0, 9000.0);
    std::string ogg = file("tone.ogg", soundfixtures::encodeOgg(tone, 2, 44100));
    ManualClock clock;
    KSound sound;
    KVideo video;
    ASSERT_TRUE(video.openStream(ogg.c_str(), false, nullptr, &sound, false, false));
    EXPECT_EQ(video.getAudioChunk(), 16384);
    int16_t loudest = 0;
    int step = 0;
    // Bounded by real time, not by steps: a decoder that falls behind leaves the sound to play
    // silence for a while, and the end comes later.
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (; !video.isEndReached() && std::chrono::steady_clock::now() < limit; ++step) {
        clock.set(20 * step);
        AudioOutput::advanceMilliseconds(20);
        for (int16_t sample : AudioOutput::takeOutput())
            loudest = std::max<int16_t>(loudest, int16_t(std::abs(sample)));
        // Give the decoder the time it needs to keep the buffers filled.
        ASSERT_TRUE(updateUntil(video, [&] { return sound.isPlaying() || video.isEndReached(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        video.updateFrame();
    }
    EXPECT_TRUE(video.isEndReached()) << "every sound buffer was handed out";
    // The end comes when the last buffer goes to the sound, whose ring holds two (0.37 s).
    EXPECT_GE(step, 30) << "a second of sound is handed out as it plays";
    EXPECT_GT(loudest, 8000);
    EXPECT_FALSE(video.isFrameReady());
}

} // namespace
