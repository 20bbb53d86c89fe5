#pragma once

#include "framework/util/FatalError.h"
#include "framework/effects/IXmlEffectListener.h"
#include "framework/effects/XmlEffect.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace effecttest {

// Thrown by the test's fatal handler, so a fatal error unwinds instead of ending the process.
struct FatalRaised : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class FatalCatcher {
  public:
    FatalCatcher() {
        previous = Pine::SetFatalErrorHandler([](const std::string& text) { throw FatalRaised(text); });
    }
    ~FatalCatcher() { Pine::SetFatalErrorHandler(previous); }

  private:
    Pine::FatalErrorHandler previous;
};

// The fatal text of the call, or "" when it was not fatal.
template <typename Call> std::string fatalText(Call call) {
    try {
        call();
    } catch (const FatalRaised& raised) {
        return raised.what();
    }
    return std::string();
}

// A working folder holding res/animations/, so fixture animations load by name.
class AnimationFolder {
  public:
    AnimationFolder() : saved(std::filesystem::current_path()) {
        std::filesystem::create_directories(dir.path() + "/res/animations");
        std::filesystem::current_path(dir.path());
    }
    ~AnimationFolder() { std::filesystem::current_path(saved); }
    void write(const std::string& name, const std::string& xml) {
        testsupport::writeFile(dir.path() + "/res/animations/" + name + ".xml", xml);
    }

  private:
    testsupport::TempDir dir;
    std::filesystem::path saved;
};

struct Notice {
    int timeMs;
    std::string effect;
    std::string completion;
    std::string action;
};

class RecordingListener : public Pine::IXmlEffectListener {
  public:
    void OnCommandComplete(std::string effectName, std::string completion, std::string actionId) override {
        notices.push_back({now, effectName, completion, actionId});
        if (onNotice)
            onNotice(notices.back());
    }
    int now = 0;
    std::vector<Notice> notices;
    std::function<void(const Notice&)> onNotice;
};

// Steps the effect in 10 ms updates, keeping the listener's clock.
inline void run(Pine::XmlEffect& effect, RecordingListener& listener, int ms) {
    for (int elapsed = 0; elapsed < ms; elapsed += 10) {
        listener.now += 10;
        effect.Update(10);
    }
}

} // namespace effecttest
