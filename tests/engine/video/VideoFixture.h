#pragma once

#include "engine/resource/KResource.h"
#include "engine/system/KMiscTools.h"
#include "engine/video/KVideo.h"
#include "platform/system/Clock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

// A manual engine clock for playing movies step by step: the video's clock moves only when the
// test sets it, while its decoder thread runs freely.
class ManualClock {
  public:
    ManualClock() {
        KMiscTools::getMilliseconds(); // fixes the engine clock's origin on the real clock
        base = platform::monotonicNanoseconds();
        now = base;
        platform::setClockSource(&source);
    }
    ~ManualClock() { platform::setClockSource(nullptr); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Milliseconds after the clock was made.
    void set(int64_t milliseconds) { now = base + milliseconds * 1000000; }

  private:
    static int64_t source() { return now.load(); }
    static inline std::atomic<int64_t> now{0};
    int64_t base = 0;
};

// Calls update until done() holds, for at most a few seconds of real time (the decoder thread
// needs some); returns whether it held.
inline bool updateUntil(KVideo& video, const std::function<bool()>& done, int seconds = 20) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        video.updateFrame();
    }
    return true;
}

class VideoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        KResource::setUserFolder(dir.path().c_str());
        KMiscTools::enableLog(logPath().c_str(), "video", "test", false);
    }
    void TearDown() override { KMiscTools::closeLog(); }

    std::string logPath() const { return dir.file("log.txt"); }
    std::string log() const { return testsupport::readFile(logPath()); }
    std::string file(const std::string& name, const std::string& bytes) const {
        testsupport::writeFile(dir.file(name), bytes);
        return dir.file(name);
    }

    testsupport::TempDir dir;
};
