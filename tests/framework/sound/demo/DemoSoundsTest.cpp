#include "engine/sound/KSound.h"
#include "engine/system/KMiscTools.h"
#include "framework/sound/MusicManager.h"
#include "framework/sound/SoundManager.h"
#include "platform/audio/AudioOutput.h"
#include "tests/engine/sound/SoundFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cmath>
#include <filesystem>
#include <set>

namespace {

// The music the game's loading step loads, by stream id.
const char* const kTracks[] = {"res/music/menu.ogg",   "res/music/game01.ogg", "res/music/game02.ogg",
                               "res/music/game03.ogg", "res/music/game04.ogg", "res/music/game05.ogg",
                               "res/music/game06.ogg"};

std::wstring wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

class DemoSoundsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL's dummy device (SDL_AUDIODRIVER=dummy), as the game opens it.
        platform::AudioOutput::useNullDevice(false);
        KMiscTools::enableLog(dir.file("log.txt").c_str(), "sound", "test", false);
    }
    void TearDown() override { KMiscTools::closeLog(); }
    testsupport::TempDir dir;
};

} // namespace

TEST_F(DemoSoundsTest, MusicTracksAreDistinctLoopableAndAFewSecondsLong) {
    std::set<std::string> seen;
    for (const char* track : kTracks) {
        std::string bytes = testsupport::readFile(testsupport::binDir() + "/" + track);
        ASSERT_FALSE(bytes.empty()) << track;
        EXPECT_TRUE(seen.insert(bytes).second) << track << " is a copy";
        std::vector<int16_t> pcm = soundfixtures::decodeOgg(bytes);
        double seconds = double(pcm.size()) / 2.0 / 44100.0;
        EXPECT_GE(seconds, 3.0) << track;
        EXPECT_LE(seconds, 10.0) << track;
        // Quiet at both ends, so the loop point does not click.
        ASSERT_GT(pcm.size(), 200u);
        for (size_t i = 0; i < 100; ++i) {
            EXPECT_LT(std::abs(int(pcm[i])), 1500) << track << " start " << i;
            EXPECT_LT(std::abs(int(pcm[pcm.size() - 1 - i])), 1500) << track << " end " << i;
        }
    }
}

// The start-up road of the music: the loading step loads the seven tracks under their ids and
// stops them; the menu then plays stream 0 once with a fade-in at 0.6.
TEST_F(DemoSoundsTest, MenuMusicPlaysFromTheDemoData) {
    Pine::MusicManager music;
    for (int id = 0; id < 7; ++id) {
        ASSERT_TRUE(music.LoadStream(id, wide(kTracks[id]))) << kTracks[id];
        music.StopStream(id);
    }
    music.PlayStreamEx(0, -1, 0.6, true);
    EXPECT_TRUE(music.GetSoundInstance(0)->isPlaying());
    float level = 0.0f;
    for (int update = 1; update < 169; ++update) {
        music.Update();
        level += 0.6f;
        ASSERT_EQ(music.GetCurrentStreamVolume(0), int(level)) << update;
    }
    music.Update();
    EXPECT_EQ(music.GetCurrentStreamVolume(0), 100);
    EXPECT_TRUE(music.IsStreamPlaying(0));
    EXPECT_TRUE(music.GetSoundInstance(0)->isPlaying());
    for (int id = 1; id < 7; ++id)
        EXPECT_FALSE(music.IsStreamPlaying(id));
    music.UnloadAllStreams();
}

// Every sound of the manifest's SOUNDS group loads through the manager into a slot of its own,
// and no two are the same file.
TEST_F(DemoSoundsTest, EveryManifestSoundLoads) {
    pugi::xml_document manifest;
    ASSERT_TRUE(manifest.load_file((testsupport::binDir() + "/res/xml/resources.xml").c_str()));
    Pine::SoundManager sounds;
    std::set<int> ids;
    std::set<std::string> contents;
    int count = 0;
    for (pugi::xml_node group : manifest.child("ResourceManifest").children("Resources")) {
        if (std::string(group.attribute("id").value()) != "SOUNDS")
            continue;
        for (pugi::xml_node sound : group.children("Sound")) {
            std::string path = sound.attribute("path").value();
            int id = sounds.AutoLoadSample(wide(path), sound.attribute("volume").as_int(100));
            EXPECT_GE(id, 0) << path;
            ids.insert(id);
            ++count;
            std::string bytes;
            for (const char* extension : {".wav", ".ogg"})
                if (std::filesystem::exists(testsupport::binDir() + "/" + path + extension))
                    bytes += testsupport::readFile(testsupport::binDir() + "/" + path + extension);
            EXPECT_TRUE(contents.insert(bytes).second) << path;
        }
    }
    EXPECT_GE(count, 80);
    EXPECT_EQ(int(ids.size()), count);
    // One of them plays.
    sounds.PlaySample(*ids.begin());
    EXPECT_TRUE(sounds.IsSamplePlaying(*ids.begin()));
}
