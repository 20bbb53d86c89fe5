#pragma once

#include "tests/game/screens/ScreenFlowSupport.h"

#include "framework/controls/NButton.h"
#include "game/map/Dot.h"
#include "game/map/MapDlg.h"
#include "game/map/NMapField.h"
#include "game/map/NTooltipField.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace maptest {

using flowtest::FlowApp;
using flowtest::LogReader;

// The screen flow with the sounds played recorded by name.
class MapApp : public FlowApp {
  public:
    explicit MapApp(KWindow* openWindow) : FlowApp(openWindow) {
        if (!resourceManager->LoadGroup(L"SOUNDS"))
            error += "no sounds";
    }
    void PlaySample(int sampleId, bool loop, unsigned argument) override {
        for (const char* name :
             {"SND_MAP_POINT_SEL", "SND_MAP_POINT_CLICK", "SND_BONUS_ON_PANEL", "SND_RES_GENERATED"})
            if (GetSoundByName(name, false) == sampleId)
                sounds.push_back(name);
        FlowApp::PlaySample(sampleId, loop, argument);
    }
    std::vector<std::string> TakeSounds() {
        std::vector<std::string> taken;
        taken.swap(sounds);
        return taken;
    }

    Pine::MapDlg* Map() { return dynamic_cast<Pine::MapDlg*>(Named("MapMenu")); }
    Pine::NMapField* Field() { return Map() ? Map()->GetMapField() : nullptr; }
    Pine::ProfileManager& Profiles() { return *GetProfileManager(); }
    Pine::LevelTable& Table() { return GetProfileManager()->GetLevelTable(); }
    // Opens the map as the menu does and waits for the fade to end.
    Pine::NMapField* OpenMap() {
        Dialogs().OpenMap(false);
        Settle();
        return Field();
    }
    // The middle of a level's mark, where a player points at it.
    bool DotCentre(int levelIndex, int* x, int* y) {
        Pine::NMapField::DotPtr dot = Field() ? Field()->GetDot(levelIndex) : Pine::NMapField::DotPtr();
        if (!dot)
            return false;
        *x = dot->centreX;
        *y = dot->centreY;
        return true;
    }
    void MoveTo(int x, int y) {
        Widgets().MouseMove(x, y);
        Tick();
    }
    // One click (code 1) or the second click of a double click (code 2) of the left button.
    void Press(int x, int y, int code) {
        Widgets().MouseMove(x, y);
        Widgets().MouseDown(x, y, code);
        Widgets().MouseUp(x, y, code);
        Tick();
    }
    void DoubleClick(int x, int y) {
        Press(x, y, 1);
        Press(x, y, 2);
    }
    void Type(const std::wstring& text) {
        for (wchar_t c : text)
            Widgets().KeyChar(c);
        Tick();
    }
    // Levels 1 to count in the state, with scores and times, saved as a player's file has them.
    void SetLevels(int first, int last, int state, int score = 1000, int elapsedMs = 90000) {
        for (int level = first; level <= last; ++level) {
            Pine::LevelProgress& record = Table().levels[level];
            record.state = state;
            record.score = score;
            record.elapsedMs = elapsedMs;
        }
        Profiles().SaveProfile();
    }
    void SetRelaxMode() {
        Profiles().SetMode(0);
        Profiles().SaveProfile();
    }

  private:
    std::vector<std::string> sounds;
};

// A map file with a point for every level, rows of ten from the top left, each point a little
// lower than the one before so the order on the screen is the level order; all above the buttons.
inline std::string FullMap() {
    std::string text = "<map><dots>";
    for (int i = 0; i < 41; ++i)
        text += "<point x=\"" + std::to_string(80 + (i % 10) * 90) + "\" y=\"" +
                std::to_string(120 + (i / 10) * 125 + (i % 10) * 4) + "\" type=\"1\"/>";
    return text + "</dots></map>";
}

// Stands for a file left out of a mirrored tree.
inline const std::string kMissing = "<missing file>";

// Fills the folder with the files of the source folder (linked where it can), except the files replaced by
// the given texts (paths relative to the folder): their folders are made and filled the same way.
inline void Mirror(const std::filesystem::path& from, const std::filesystem::path& to,
                   const std::map<std::string, std::string>& replaced) {
    std::filesystem::create_directories(to);
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().filename().string();
        bool inside = false;
        std::map<std::string, std::string> below;
        for (const auto& [relative, text] : replaced) {
            if (relative == name)
                inside = true;
            else if (relative.rfind(name + "/", 0) == 0)
                below[relative.substr(name.size() + 1)] = text;
        }
        if (inside)
            continue;
        if (!below.empty())
            Mirror(entry.path(), to / name, below);
        else if (entry.is_directory())
            Mirror(entry.path(), to / name, {});
        else {
            // The data folder refuses symbolic links that lead out of it.
            testsupport::shareFile(entry.path().string(), (to / name).string());
        }
    }
    for (const auto& [relative, text] : replaced)
        if (relative.find('/') == std::string::npos && text != kMissing)
            testsupport::writeFile((to / relative).string(), text);
}

// Each case in a child process with its own window, per-user folder and, when files are given,
// a data tree of its own: the program's res/ with those files (paths below res/) replaced.
class MapFlow : public flowtest::ScreenFlow {
  protected:
    template <typename Body>
    void RunWith(const std::map<std::string, std::string>& files, Body body,
                 const std::vector<std::string>& expectedFatals = {}) {
        // Every run starts from a new player's folder and data tree.
        const std::string run = std::to_string(++runs);
        Isolated([&] {
            const std::string home = temp.path() + "/home" + run;
            std::filesystem::create_directories(home);
            setenv("XDG_DATA_HOME", home.c_str(), 1);
            userFolder = home + "/Kelvara/";
            if (!files.empty()) {
                const std::filesystem::path tree = temp.path() + "/tree" + run;
                Mirror(std::filesystem::current_path() / "res", tree / "res", files);
                std::filesystem::current_path(tree);
            }
            MapApp app(window.get());
            ASSERT_EQ(app.error, "");
            LogReader log(logPath);
            body(app, log);
            EXPECT_EQ(app.fatals, expectedFatals);
        });
    }
    template <typename Body> void Run(Body body) { RunWith({}, body); }
    std::string userFolder;

  private:
    int runs = 0;
};

} // namespace maptest
