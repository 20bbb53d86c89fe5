#pragma once

// Shared ground of the sound and music manager tests: the null audio device (its clock moves
// only when a test advances it), a scratch folder the resource layer may read, and the log.

#include "engine/resource/KResource.h"
#include "engine/sound/KSound.h"
#include "engine/system/KMiscTools.h"
#include "framework/sound/MusicSoundBase.h"
#include "platform/audio/AudioOutput.h"
#include "tests/engine/sound/SoundFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace managertest {

constexpr int kRate = 44100;

class ManagerFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::AudioOutput::useNullDevice(true);
        KResource::setUserFolder(dir.path().c_str());
        KMiscTools::enableLog(logPath().c_str(), "sound", "test", false);
        anchor = std::make_unique<KSound>();
        Pine::MusicSoundBase::ResumeAllSounds();
        Pine::MusicSoundBase::SetGlobalMusicVolume(100);
        Pine::MusicSoundBase::SetGlobalSoundVolume(100);
        platform::AudioOutput::takeOutput();
        logStart = log().size();
    }
    void TearDown() override {
        anchor.reset();
        KMiscTools::closeLog();
    }

    std::string logPath() const { return dir.file("log.txt"); }
    std::string log() const { return testsupport::readFile(logPath()); }
    // The log written since the last call (or since SetUp).
    std::string newLog() {
        std::string all = log();
        std::string fresh = all.substr(std::min(logStart, all.size()));
        logStart = all.size();
        return fresh;
    }
    // Writes a file into the scratch folder; its absolute path.
    std::string file(const std::string& name, const std::string& bytes) const {
        testsupport::writeFile(dir.file(name), bytes);
        return dir.file(name);
    }
    std::wstring widePath(const std::string& name) const {
        std::string path = dir.file(name);
        return std::wstring(path.begin(), path.end());
    }
    // A mono WAV of a steady tone, frames long.
    std::wstring toneWav(const std::string& name, size_t frames) {
        file(name, soundfixtures::makeWav(soundfixtures::sine(frames, 1, kRate, 441.0, 12000.0), 1, kRate));
        return widePath(name);
    }
    static int peak(const std::vector<int16_t>& samples) {
        int most = 0;
        for (int16_t s : samples)
            most = std::max(most, std::abs(int(s)));
        return most;
    }
    static int playFor(uint32_t frames) {
        platform::AudioOutput::advance(frames);
        return peak(platform::AudioOutput::takeOutput());
    }

    testsupport::TempDir dir;
    std::unique_ptr<KSound> anchor;
    size_t logStart = 0;
};

} // namespace managertest
