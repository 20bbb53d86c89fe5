// Frame sounds reach the game's sound front, which plays them through the application's sound
// manager by the slot ids of the resource manifest.
#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "framework/app/PineAppBase.h"
#include "framework/resources/ResourceManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/Utils.h"
#include "game/anim/AnimObject.h"
#include "game/anim/AnimOncePart.h"
#include "game/anim/AnimPart.h"
#include "game/anim/CycledAnimPart.h"
#include "game/anim/MultiAnimObject.h"
#include "game/anim/ReverseAnimOncePart.h"
#include "tests/game/anim/AnimTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Pine;
using animtest::MakeCelImage;

namespace {

// Loads nothing: every sample gets a slot named after its file, and plays and stops are noted
// as "play NAME@ms" and "stop NAME@ms" on the test's clock.
class RecordingSounds : public SoundManager {
  public:
    // Keeps a pointer to the clock, not its value, so each entry gets the time of the call. The
    // clock has to outlive this object.
    explicit RecordingSounds(const int* clock) : clock(clock) {}
    int AutoLoadSample(const std::wstring& path, int) override {
        std::string file = NarrowString(path);
        // For a path without a slash, find_last_of returns npos and npos + 1 wraps to 0, which
        // keeps the whole string.
        names[nextId] = file.substr(file.find_last_of('/') + 1);
        return nextId++;
    }
    void ReleaseSample(int) override {}
    void ReleaseAllSamples() override {}
    void PlaySample(int id) override { Note("play", id); }
    void PlaySample(int id, unsigned) override { Note("play", id); }
    // Writes an entry even when the sample isn't playing, so a needless stop by the caller shows
    // up in the log.
    void StopSample(int id) override {
        playing.erase(id);
        log.push_back("stop " + names[id] + "@" + std::to_string(*clock));
    }
    // Samples have no length here: one counts as playing from its play until it is stopped.
    bool IsSamplePlaying(int id) override { return playing.count(id) != 0; }

    std::vector<std::string> log;

  private:
    void Note(const char* what, int id) {
        playing.insert(id);
        log.push_back(std::string(what) + " " + names[id] + "@" + std::to_string(*clock));
    }
    const int* clock;
    int nextId = 3;
    std::map<int, std::string> names;
    std::set<int> playing;
};

class SoundApp : public PineAppBase {
  public:
    // The recorder is installed before LoadGroup, because the sounds of the group get their slots
    // and names through its AutoLoadSample. If parsing fails, the group isn't loaded and loaded
    // stays false.
    SoundApp(const int* clock, const std::string& manifest) {
        sounds = new RecordingSounds(clock);
        soundManager = sounds;
        resourceManager = new ResourceManager();
        loaded =
            resourceManager->ParseResourcesFile(WidenString(manifest)) && resourceManager->LoadGroup(L"G");
    }
    // The same object as soundManager, kept under its own type so that tests can read the log.
    RecordingSounds* sounds;
    bool loaded = false;
};

class FrameSounds : public ::testing::Test {
  protected:
    void SetUp() override {
        // The log is opened first. The folder must be admitted and the manifest written before
        // SoundApp is made, since its constructor already reads the file.
        KMiscTools::enableLog(dir.file("log.txt").c_str(), "test", "1", false);
        // The manifest is read through the engine's file layer, which admits this scratch folder.
        KResource::setUserFolder(dir.path().c_str());
        testsupport::writeFile(dir.file("resources.xml"),
                               "<ResourceManifest><Resources id=\"G\"><SetDefaults path=\"" + dir.path() +
                                   "\"/><Sound id=\"SND_HIT\" path=\"hit\"/><Sound id=\"SND_SAW\" "
                                   "path=\"saw\"/></Resources></ResourceManifest>");
        app = std::make_unique<SoundApp>(&clock, dir.file("resources.xml"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its samples.
        ASSERT_TRUE(app->loaded) << NarrowString(app->GetResourceManager()->GetErrorText());
    }
    void TearDown() override {
        // The app goes first, so the log stays open for as long as the app exists.
        app.reset();
        KMiscTools::closeLog();
    }

    template <typename Player> void Play(Player& player, const std::vector<int>& updates) {
        for (int ms : updates) {
            // The clock moves before the update, so a sound started inside it is noted at the end
            // of the step. With updates of 100 and 250 ms, frame 2 is passed in the second one and
            // its sound is noted at 350.
            clock += ms;
            player.Update(ms);
        }
    }
    static std::vector<int> Ticks(int count) { return std::vector<int>(size_t(count), animtest::kTickMs); }
    std::string Log() const {
        std::string text;
        for (const std::string& line : app->sounds->log)
            text += (text.empty() ? "" : ", ") + line;
        return text;
    }

    // Members are destroyed in reverse order, so the folder and the clock outlast app, whose
    // recorder points at the clock.
    testsupport::TempDir dir;
    int clock = 0;
    std::unique_ptr<SoundApp> app;
    // A pass takes 4 frames of 100 ms here and 2 frames of 50 ms for twoCels.
    std::unique_ptr<PineImage> fourCels = MakeCelImage(4, 1, 10);
    std::unique_ptr<PineImage> twoCels = MakeCelImage(2, 1, 5);
};

TEST_F(FrameSounds, PlayOnceWhenAPartReachesOrPassesTheirFrames) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<AbstractAnimPart>(PineImage*)> make;
        std::vector<int> updates;
        const char* log;
    };
    auto once = [](const char* sound, int frame1, int frame2) {
        return [=](PineImage* image) { return std::make_unique<AnimOncePart>(image, sound, frame1, frame2); };
    };
    auto reverse = [](const char* sound, int frame1, int frame2) {
        return [=](PineImage* image) {
            return std::make_unique<ReverseAnimOncePart>(image, sound, frame1, frame2);
        };
    };
    // A 250 ms step from frame 0 passes frames 1 and 2 together and still gives one play.
    // Backwards the pass starts at frame 3, so frame 1 comes at 200 ms. The cycled part starts on
    // frame 0 in silence and plays it on each wrap, 400 ms apart.
    const Case cases[] = {
        {"on its frame", once("SND_HIT", 2, -1), Ticks(35), "play hit@200"},
        {"two frames", once("SND_HIT", 1, 3), Ticks(35), "play hit@100, play hit@300"},
        {"jumped over", once("SND_HIT", 2, -1), {100, 250}, "play hit@350"},
        {"both in one step", once("SND_HIT", 1, 2), {250}, "play hit@250"},
        // The first frame is where the pass starts, not a frame it reaches.
        {"first frame", once("SND_HIT", 0, -1), Ticks(35), ""},
        {"on the wrap",
         [](PineImage* image) { return std::make_unique<CycledAnimPart>(image, "SND_SAW", 0, -1); },
         Ticks(85), "play saw@400, play saw@800"},
        {"backwards", reverse("SND_HIT", 1, -1), Ticks(35), "play hit@200"},
        {"backwards jumped over", reverse("SND_HIT", 1, -1), {150, 150}, "play hit@300"},
        {"general part", [](PineImage* image) { return std::make_unique<AnimPart>(image, "SND_SAW", 3, -1); },
         Ticks(35), "play saw@300"},
        {"no frames", once("SND_HIT", -1, -1), Ticks(85), ""},
        {"no name", once("", 2, -1), Ticks(35), ""},
        {"unknown name", once("SND_NONE", 2, -1), Ticks(35), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so clock and log start over for each.
        clock = 0;
        app->sounds->log.clear();
        auto part = c.make(fourCels.get());
        part->Reset();
        Play(*part, c.updates);
        EXPECT_EQ(Log(), c.log);
    }
}

TEST_F(FrameSounds, AnimObjectPlaysOnItsFramesEachPass) {
    AnimObject object;
    object.SetImage(fourCels.get(), 0);
    object.SetSound("SND_HIT", 2, -1);
    object.SetPlaying(true);
    // A pass lasts 400 ms, which puts frame 2 at 200 and 600. The next one, at 1000, lies beyond
    // the 850 ms played.
    Play(object, Ticks(85));
    EXPECT_EQ(Log(), "play hit@200, play hit@600");
}

TEST_F(FrameSounds, SequenceSilencesAPartThatEndsOrIsStopped) {
    MultiAnimObject sequence;
    sequence.SetLoop(false);
    // This part finishes on entering frame 3 at 300 ms, and the stop is expected at that moment.
    // The second part has no sound, and without looping the first doesn't come round again.
    sequence.AddPart(MultiAnimObject::PartPointer(new AnimOncePart(fourCels.get(), "SND_SAW", 2, -1)));
    sequence.AddPart(MultiAnimObject::PartPointer(new AnimOncePart(twoCels.get(), "", -1, -1)));
    sequence.Start();
    Play(sequence, Ticks(50));
    // The next part cuts the sound of the one before.
    EXPECT_EQ(Log(), "play saw@200, stop saw@300");

    app->sounds->log.clear();
    clock = 0;
    // Empties the sequence, so the cycled part added next is the one that Start plays.
    sequence.Reset();
    sequence.AddPart(MultiAnimObject::PartPointer(new CycledAnimPart(fourCels.get(), "SND_HIT", 2, -1)));
    sequence.Start();
    Play(sequence, Ticks(25));
    // A cycled part doesn't end by itself at 250 ms, so the stop noted here comes from this call.
    // It also takes the sample out of the recorder's playing set, which is why the second Stop
    // below finds nothing to silence.
    sequence.Stop();
    EXPECT_EQ(Log(), "play hit@200, stop hit@250");
    // Nothing is stopped when the sound is already over.
    app->sounds->log.clear();
    sequence.Stop();
    EXPECT_EQ(Log(), "");
}

} // namespace
