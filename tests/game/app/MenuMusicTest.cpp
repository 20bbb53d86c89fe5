#include "engine/sound/KSound.h"
#include "engine/system/KMiscTools.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "game/app/GameApp.h"
#include "game/board/NPlayer.h"
#include "game/screens/DialogManager.h"
#include "platform/audio/AudioOutput.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The game up to its main menu, whose opening starts the menu music (stream 0) through the sound
// front behind the menu's fade; the run ends once the music's fade-in has had its 169 update
// ticks. The sound plays on the null device, whose clock moves 10 ms an update: on a real device
// the track's seconds pass on the wall clock while the updates wait for slow frames, and on a
// busy machine the track could end and start again with a new fade before the 169 ticks.
class MusicGame : public Pine::GameApp {
  public:
    // In front, as the player's window is at start-up: sound is not paused.
    bool HasFocus() override { return true; }
    void UpdateTick() override {
        platform::AudioOutput::advanceMilliseconds(10);
        const bool sounded = Loudest(platform::AudioOutput::takeOutput()) > 0;
        GameApp::UpdateTick();
        if (ticksSincePlay < 0) {
            if (loaded && dialogManager.get() && dialogManager->GetMainMenu() &&
                Pine::NPlayer::GetInstance()->currentTrack == 0) {
                Pine::MusicManager* music = GetMusicManager();
                for (int id = 0; id < 7; ++id)
                    loadedBeforeMenu += music->GetSoundInstance(id) ? 1 : 0;
                volumeAtStart = music->GetCurrentStreamVolume(0);
                ticksSincePlay = 0;
            }
            return;
        }
        Pine::MusicManager* music = GetMusicManager();
        ++ticksSincePlay;
        int volume = music->GetCurrentStreamVolume(0);
        if (volume < lastVolume)
            risingFade = false;
        lastVolume = volume;
        if (ticksSincePlay > 69)
            audibleTicks += sounded ? 1 : 0;
        if (ticksSincePlay == 169) {
            finalVolume = volume;
            playing = music->IsStreamPlaying(0) && music->GetSoundInstance(0)->isPlaying();
            for (int id = 1; id < 7; ++id)
                othersSilent = othersSilent && !music->IsStreamPlaying(id);
            RequestShutdown();
        }
    }
    static int Loudest(const std::vector<int16_t>& output) {
        int loudest = 0;
        for (int16_t sample : output)
            loudest = std::max(loudest, std::abs(int(sample)));
        return loudest;
    }

    int ticksSincePlay = -1;
    int audibleTicks = 0; // of the last 100 ticks, those whose 10 ms of output were not silent
    int loadedBeforeMenu = 0;
    int lastVolume = 0;
    bool risingFade = true;
    int volumeAtStart = -1;
    int finalVolume = -1;
    bool playing = false;
    bool othersSilent = true;
};

} // namespace

// The loading step loads the seven demo tracks, and the menu music fades in to full volume and
// plays, heard on the device; the log says so.
TEST(GameAppMusic, MenuMusicPlaysFromTheDemoDataAfterStartUp) {
    testsupport::TempDir home;
    std::string result = home.file("result");
    auto child = testsupport::runInChild([&] {
        platform::AudioOutput::useNullDevice(true);
        mkdir((home.path() + "/data").c_str(), 0700);
        mkdir((home.path() + "/run").c_str(), 0700);
        setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (home.path() + "/run").c_str(), 1);
        std::string out;
        {
            MusicGame game;
            if (!game.Init())
                return 1;
            game.RunMainLoop();
            out = std::to_string(game.loadedBeforeMenu) + " " + std::to_string(game.volumeAtStart) + " " +
                  (game.risingFade ? "rising " : "- ") + std::to_string(game.finalVolume) +
                  (game.playing ? " playing" : " -") + (game.othersSilent ? " alone" : " -") +
                  (game.audibleTicks == 100 ? " heard" : " unheard");
        }
        testsupport::writeFile(result, out);
        return 0;
    });
    ASSERT_TRUE(child.exited) << child.output;
    EXPECT_EQ(child.exitCode, 0) << child.output;
    const std::string log = testsupport::readFile(home.path() + "/data/Kelvara/log.txt");
    EXPECT_EQ(testsupport::readFile(result), "7 0 rising 100 playing alone heard") << log;
    EXPECT_NE(log.find(": PlayMusic: 0\n"), std::string::npos) << log;
    EXPECT_LT(log.find(": Open MainMenu\n"), log.find(": PlayMusic: 0\n")) << log;
}
