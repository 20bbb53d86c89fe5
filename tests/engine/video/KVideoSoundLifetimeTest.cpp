/*
 * Closes a movie while the sound it was feeding lives on, then checks that the sound stops and
 * stays silent. The null audio device moves only when the test advances it, so what was played can
 * be read back sample by sample. The sound is declared before the video and outlives it in each
 * pass.
 */
#include "engine/sound/KSound.h"
#include "platform/audio/AudioOutput.h"
#include "tests/engine/video/VideoFixture.h"

#include <memory>

using platform::AudioOutput;

namespace {

class VideoSoundLifetimeTest : public VideoTest {
  protected:
    void SetUp() override {
        VideoTest::SetUp();
        AudioOutput::useNullDevice(true);
        anchor = std::make_unique<KSound>();
        KSound::setGlobalVolumes(100, 100);
        AudioOutput::takeOutput();
    }
    void TearDown() override {
        // A failed ASSERT can leave the test while sounds are suspended, so they are resumed here.
        KSound::resumeAll();
        anchor.reset();
        VideoTest::TearDown();
    }
    std::unique_ptr<KSound> anchor;
};

// The sound outlives the movie it played: neither the streaming thread, nor a resume, nor
// playing the sound again may reach the deleted video.
TEST_F(VideoSoundLifetimeTest, ClosedMovieLeavesItsSoundUnfed) {
    for (bool suspendedAtClose : {false, true}) {
        SCOPED_TRACE(suspendedAtClose ? "closed while suspended" : "closed while playing");
        ManualClock clock;
        KSound sound;
        auto video = std::make_unique<KVideo>();
        ASSERT_TRUE(video->openStream("res/movies/sound.ogv", true, nullptr, &sound, false, false));
        ASSERT_TRUE(updateUntil(*video, [&] { return sound.isPlaying(); }));
        AudioOutput::advanceMilliseconds(100);
        if (suspendedAtClose)
            KSound::suspendAll();
        video.reset();
        KSound::resumeAll();
        // Throws away what was played before the close, so that only later samples are judged.
        AudioOutput::takeOutput();
        AudioOutput::advanceMilliseconds(500);
        EXPECT_FALSE(sound.isPlaying());

        // Asks for the stream again after its source is gone: it must end by itself and give only
        // zeros.
        sound.playStream(true);
        AudioOutput::advanceMilliseconds(500);
        EXPECT_FALSE(sound.isPlaying());
        for (int16_t sample : AudioOutput::takeOutput())
            ASSERT_EQ(sample, 0);
    }
}

} // namespace
