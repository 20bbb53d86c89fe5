#pragma once

#include "game/screens/DialogManager.h"
#include "tests/game/board/LevelTestSupport.h"

#include <string>
#include <vector>

namespace leveltest {

// The screen flow as far as a level reaches it: the popups a level opens, which would wait for
// the player, are only recorded.
class RecordingDialogs : public Pine::DialogManager {
  public:
    explicit RecordingDialogs(Pine::GameApp* application) : Pine::DialogManager(application) {}
    void OpenTutorial(const std::string& image, const std::string& text) override {
        tutorials.push_back(image + " " + text);
    }
    void OpenTimeOut() override { ++timeOuts; }
    void OpenStatistics(int level) override { statistics.push_back(level); }
    void OpenItemInfo(const Pine::SharedItemRef<Pine::PineImage>&, const std::wstring& text) override {
        infos.push_back(text);
    }

    std::vector<std::string> tutorials; // "image text", in the order they opened
    int timeOuts = 0;
    std::vector<int> statistics;
    std::vector<std::wstring> infos;
};

// The level application with the recording dialogs as its screen flow.
class RecordingApp : public LevelApp {
  public:
    explicit RecordingApp(KWindow* openWindow) : LevelApp(openWindow) {
        dialogManager.reset(dialogs = new RecordingDialogs(this));
    }
    RecordingDialogs* dialogs = nullptr;
};

} // namespace leveltest
