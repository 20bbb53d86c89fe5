#include "game/board/NPlayer.h"

#include "framework/app/PineAppBase.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/Utils.h"
#include "tests/framework/sound/ManagerFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Pine::NPlayer;

constexpr int kToneRate = 22050;

// The application's sound and music managers and a resource manager that knows four sounds.
class SoundApp : public Pine::PineAppBase {
  public:
    SoundApp() {
        soundManager = new Pine::SoundManager();
        musicManager = new Pine::MusicManager();
        resourceManager = new Pine::ResourceManager();
    }
    ~SoundApp() override {
        delete resourceManager;
        delete musicManager;
        delete soundManager;
        resourceManager = nullptr;
        musicManager = nullptr;
        soundManager = nullptr;
    }
};

// The sound front on the null audio device, whose clock moves 10 ms per application tick.
class NPlayerTest : public managertest::ManagerFixture {
  protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        app = std::make_unique<SoundApp>();
        // 50 ms blips; 30 ms loops, so a loop whose fade has ended falls silent within three ticks
        // (the pass that runs plays out); two-second tracks, longer than a music fade-in. Each
        // sound has a file of its own: the sound manager shares a slot between equal files.
        file("blip.wav", Tone(kToneRate / 20, 660.0));
        file("loop.wav", Tone(kToneRate * 3 / 100, 330.0));
        file("fon.wav", Tone(kToneRate * 3 / 100, 440.0));
        file("map.wav", Tone(kToneRate * 3 / 100, 550.0));
        file("track.ogg", soundfixtures::encodeOgg(
                              soundfixtures::sine(2 * kToneRate, 1, kToneRate, 220.0, 9000.0), 1, kToneRate));
        file("resources.xml",
             "<ResourceManifest><Resources id=\"S\"><SetDefaults path=\"" + dir.path() +
                 "\"/><Sound id=\"SND_BLIP\" path=\"blip.wav\"/>"
                 "<Sound id=\"SND_LOOP\" path=\"loop.wav\"/>"
                 "<Sound id=\"SND_FON\" path=\"fon.wav\"/>"
                 "<Sound id=\"SND_FON_MAP\" path=\"map.wav\"/></Resources></ResourceManifest>");
        Pine::ResourceManager* resources = app->GetResourceManager();
        ASSERT_TRUE(resources->ParseResourcesFile(widePath("resources.xml")));
        ASSERT_TRUE(resources->LoadGroup(L"S")) << NarrowString(resources->GetErrorText());
        for (int id = 0; id < 7; ++id)
            ASSERT_TRUE(music()->LoadStream(id, widePath("track.ogg")));
        NPlayer::ReleaseInstance();
        player = NPlayer::GetInstance();
        newLog();
    }
    void TearDown() override {
        player = nullptr;
        NPlayer::ReleaseInstance();
        app.reset();
        ManagerFixture::TearDown();
    }

    static std::string Tone(size_t frames, double frequency) {
        return soundfixtures::makeWav(soundfixtures::sine(frames, 1, kToneRate, frequency, 9000.0), 1,
                                      kToneRate);
    }
    Pine::SoundManager* sounds() { return app->GetSoundManager(); }
    Pine::MusicManager* music() { return app->GetMusicManager(); }
    int id(const char* name) { return GetSoundByName(name, true); }
    // One application tick: 10 ms of sound, the managers' update, then the front's. The loudest
    // sample of those 10 ms.
    int Tick(const std::function<void()>& beforeFront = {}) {
        platform::AudioOutput::advanceMilliseconds(10);
        const int loudest = peak(platform::AudioOutput::takeOutput());
        music()->Update();
        sounds()->Update();
        if (beforeFront)
            beforeFront();
        player->Update();
        return loudest;
    }
    // Ticks until the sample stops; the number of ticks, or -1 when it plays on.
    int TicksUntilSilent(int sample, int limit) {
        for (int i = 1; i <= limit; ++i) {
            Tick();
            if (!sounds()->IsSamplePlaying(sample))
                return i;
        }
        return -1;
    }
    // A loop fading out from full volume at speed ends on tick 100 / speed + 1 and falls silent
    // when the pass that plays then is over.
    void ExpectFadeOut(int sample, float speed) {
        const int end = int(100 / speed + 0.5f) + 1;
        const int silent = TicksUntilSilent(sample, end + 100);
        EXPECT_GE(silent, end);
        EXPECT_LE(silent, end + 3);
    }
    void Ticks(int count) {
        for (int i = 0; i < count; ++i)
            Tick();
    }
    // The lines the front logged since the last call.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        std::string text = newLog();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            // After the "hh:mm:ss: " time stamp.
            lines.push_back(line.size() > 10 ? line.substr(10) : line);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return lines;
    }

    std::unique_ptr<SoundApp> app;
    NPlayer* player = nullptr;
};

TEST_F(NPlayerTest, OneShotAndCycledSoundsByName) {
    const int blip = id("SND_BLIP"), loop = id("SND_LOOP");
    player->PlaySound("SND_BLIP");
    EXPECT_TRUE(sounds()->IsSamplePlaying(blip));
    Ticks(10);
    EXPECT_FALSE(sounds()->IsSamplePlaying(blip)) << "a one-shot plays once";

    player->PlaySound("SND_BLIP", true);
    Ticks(20);
    EXPECT_TRUE(sounds()->IsSamplePlaying(blip)) << "looped at its own volume";
    player->StopSound("SND_BLIP");
    EXPECT_FALSE(sounds()->IsSamplePlaying(blip));
    sounds()->RemoveLoopingSample(blip);
    EXPECT_TRUE(Lines().empty());

    player->PlaySoundCycled("SND_LOOP");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"PlaySoundCycled: SND_LOOP, " + std::to_string(loop)}));
    const int first = Tick();
    Ticks(110); // past the sample's end and the fade-in at 1.0 a tick
    EXPECT_TRUE(sounds()->IsSamplePlaying(loop));
    EXPECT_GT(Tick(), first + 1000) << "faded in";
    player->PlaySoundCycled("SND_LOOP");
    EXPECT_EQ(TicksUntilSilent(loop, 300), -1) << "a running loop is left as it is";
    Lines();

    player->StopSoundCycled("SND_LOOP");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"StopSoundCycled: SND_LOOP, " + std::to_string(loop)}));
    ExpectFadeOut(loop, 1.0f);

    player->PlaySoundCycled("SND_FON");
    player->PlaySound("SND_BLIP");
    player->StopAllSounds();
    EXPECT_FALSE(sounds()->IsSamplePlaying(id("SND_FON")));
    EXPECT_FALSE(sounds()->IsSamplePlaying(blip));
    Ticks(60);
    EXPECT_FALSE(sounds()->IsSamplePlaying(id("SND_FON"))) << "no loop is left to repeat";
}

TEST_F(NPlayerTest, UnknownNamesDoNothingAndOnlyTheCycledStopLogs) {
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> logged;
    } cases[] = {
        {"play", [&] { player->PlaySound("SND_NOPE"); }, {}},
        {"play looped", [&] { player->PlaySound("SND_NOPE", true, 100); }, {}},
        {"stop", [&] { player->StopSound("SND_NOPE"); }, {}},
        {"cycled", [&] { player->PlaySoundCycled("SND_NOPE"); }, {}},
        {"empty name", [&] { player->PlaySoundCycled(""); }, {}},
        {"stop cycled",
         [&] { player->StopSoundCycled("SND_NOPE"); },
         {"StopSoundCycled FAILED: SND_NOPE, -1"}},
        {"ambient", [&] { player->PlayAmbient("SND_NOPE"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        Ticks(3);
        EXPECT_EQ(Lines(), c.logged);
        EXPECT_EQ(player->ambientId, -1);
        EXPECT_EQ(player->ambientName, "");
        for (const char* name : {"SND_BLIP", "SND_LOOP", "SND_FON", "SND_FON_MAP"})
            EXPECT_FALSE(sounds()->IsSamplePlaying(id(name))) << name;
    }
}

TEST_F(NPlayerTest, OneAmbientLoopAtATime) {
    const int fon = id("SND_FON"), map = id("SND_FON_MAP");
    player->PlayAmbient("SND_FON");
    EXPECT_EQ(player->ambientName, "SND_FON");
    EXPECT_EQ(player->ambientId, fon);
    const int first = Tick();
    Ticks(100);
    EXPECT_GT(Tick(), first + 100) << "fades in";

    // A fade-out at 0.2 a tick would silence it on the 501st tick.
    player->PlayAmbient("SND_FON");
    EXPECT_EQ(TicksUntilSilent(fon, 600), -1) << "the same name leaves the loop undisturbed";

    player->PlayAmbient("SND_FON_MAP");
    EXPECT_EQ(player->ambientName, "SND_FON_MAP");
    EXPECT_EQ(player->ambientId, map);
    {
        SCOPED_TRACE("the old loop fades out at 0.2");
        ExpectFadeOut(fon, 0.2f);
    }
    EXPECT_TRUE(sounds()->IsSamplePlaying(map));

    // Back to the first loop while it still fades out: it plays on.
    player->PlayAmbient("SND_FON");
    Ticks(100);
    player->PlayAmbient("SND_FON_MAP");
    EXPECT_EQ(player->ambientName, "SND_FON_MAP");
    EXPECT_EQ(TicksUntilSilent(map, 700), -1);

    player->PlayAmbient("SND_NOPE");
    EXPECT_EQ(player->ambientId, -1);
    EXPECT_EQ(player->ambientName, "");
    {
        SCOPED_TRACE("an unknown name still stops the old loop");
        ExpectFadeOut(map, 0.2f);
    }

    player->PlayAmbient("SND_FON");
    Ticks(10);
    player->StopAmbient();
    EXPECT_EQ(player->ambientId, -1);
    EXPECT_EQ(player->ambientName, "");
    ExpectFadeOut(fon, 0.2f);
    EXPECT_TRUE(Lines().empty());
}

// A change of the front's current track.
struct TrackChange {
    int track;
    bool endedFirst; // the old track had ended when the front replaced it
};

TEST_F(NPlayerTest, MenuMusicRepeatsAndInGameTracksRotateAtATracksEnd) {
    // Runs the ticks, or until that many changes, and notes every change of the current track.
    auto run = [&](int ticks, size_t until = 0, bool pauseAtEnds = false) {
        std::vector<TrackChange> changes;
        for (int i = 0; i < ticks && (until == 0 || changes.size() < until); ++i) {
            const int before = player->currentTrack;
            bool ended = false;
            bool paused = false;
            Tick([&] {
                ended = before != -1 && !music()->IsStreamPlaying(before);
                if (ended && pauseAtEnds) {
                    Pine::MusicSoundBase::PauseAllSounds();
                    paused = true;
                }
            });
            if (paused) {
                EXPECT_EQ(player->currentTrack, before) << "nothing replaces a track while sound is paused";
                Ticks(5);
                EXPECT_EQ(player->currentTrack, before);
                Pine::MusicSoundBase::ResumeAllSounds();
                player->Update();
            }
            if (player->currentTrack != before)
                changes.push_back({player->currentTrack, ended});
        }
        return changes;
    };
    auto tracks = [](const std::vector<TrackChange>& changes) {
        std::vector<int> list;
        for (const TrackChange& change : changes) {
            list.push_back(change.track);
            EXPECT_TRUE(change.endedFirst) << change.track;
        }
        return list;
    };

    player->PlayMenuMusic();
    EXPECT_TRUE(player->menu);
    EXPECT_EQ(player->currentTrack, 0);
    EXPECT_TRUE(player->IsMusicPlaying());
    EXPECT_EQ(Lines(), (std::vector<std::string>{"PlayMusic: 0"}));
    std::vector<TrackChange> changes = run(450);
    EXPECT_TRUE(changes.empty()) << "the menu track is replayed in place";
    // Replayed twice in those 4.5 s, and logged only when it began.
    EXPECT_TRUE(Lines().empty());
    player->PlayMenuMusic();
    EXPECT_TRUE(Lines().empty()) << "the menu track asked for again goes on";

    // A level start: the music stops first, then the rotation begins with the first track.
    player->StopMusic();
    EXPECT_FALSE(player->IsMusicPlaying());
    player->gameRotation = true;
    player->PlayNextGameMusic();
    EXPECT_EQ(player->currentTrack, 1);
    EXPECT_FALSE(music()->IsStreamPlaying(2));
    EXPECT_EQ(tracks(run(6 * 300, 6)), (std::vector<int>{2, 3, 4, 5, 6, 1}));
    // Each new track is named once.
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"PlayMusic: 1", "PlayMusic: 2", "PlayMusic: 3", "PlayMusic: 4",
                                        "PlayMusic: 5", "PlayMusic: 6", "PlayMusic: 1"}));
    EXPECT_EQ(tracks(run(300, 1, true)), (std::vector<int>{2})) << "rotation resumes after a pause";

    // The next level moves on from where the counter stands.
    player->StopMusic();
    player->gameRotation = true;
    player->PlayNextGameMusic();
    EXPECT_EQ(player->currentTrack, 3);

    // The comics screen repeats its track.
    player->StopMusic();
    player->repeat = true;
    music()->PlayStreamEx(4, -1, 0.6, true);
    player->currentTrack = 4;
    EXPECT_TRUE(run(450).empty());
    EXPECT_TRUE(player->IsMusicPlaying());

    // Stopped music stays silent.
    player->StopMusic();
    EXPECT_EQ(player->currentTrack, -1);
    Lines();
    Ticks(400);
    for (int stream = 0; stream < 7; ++stream)
        EXPECT_FALSE(music()->IsStreamPlaying(stream)) << stream;
    EXPECT_TRUE(Lines().empty());
}

} // namespace
