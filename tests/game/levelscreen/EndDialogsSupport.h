#pragma once

#include "tests/game/screens/ScreenFlowSupport.h"

#include "framework/controls/NText.h"
#include "game/profiles/ProfileData.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace enddialogs {

using flowtest::FlowApp;
using flowtest::LogReader;

// The screen flow over a per-user folder of the case's own, so the player files and settings the
// dialogs write are the case's alone.
class EndDialogsFlow : public flowtest::ScreenFlow {
  protected:
    template <typename Body> void RunAtHome(Body body) {
        Isolated([&] {
            const std::string home = temp.path() + "/home";
            std::filesystem::create_directories(home);
            setenv("XDG_DATA_HOME", home.c_str(), 1);
            userFolder = home + "/Kelvara/";
            FlowApp app(window.get());
            ASSERT_EQ(app.error, "");
            LogReader log(logPath);
            body(app, log);
            EXPECT_EQ(app.fatals, std::vector<std::string>());
        });
    }
    std::string userFolder;
};

// The text a text control of a dialog shows; "?" when there is no such control.
inline std::string TextOf(FlowApp& app, const std::string& dialog, const std::string& id) {
    Pine::NDialog* shown = app.Named(dialog);
    auto* text = shown ? dynamic_cast<Pine::NText*>(shown->FindControl(id).get()) : nullptr;
    return text ? NarrowString(text->GetText()) : std::string("?");
}

// What a level's end records: the stored record of the level with the fields of the new result
// over it, handed to the profile manager, which keeps the better one and saves.
inline void RecordResult(FlowApp& app, int level, int state, int score, int resources, int built,
                         int elapsedMs) {
    Pine::ProfileManager* profiles = app.GetProfileManager();
    profiles->SetCurrentLevel(level);
    Pine::LevelProgress& result = profiles->GetLastResult();
    result = profiles->GetLevelTable().levels[level];
    result.state = state;
    result.score = score;
    result.resources = resources;
    result.builtSites = built;
    result.artefacts = 0;
    result.elapsedMs = elapsedMs;
    profiles->SaveLevelResult();
}

// Levels first..last won with the score each, as earlier plays left them in the player file.
inline void WinLevels(FlowApp& app, int first, int last, int state, int score) {
    for (int level = first; level <= last; ++level) {
        Pine::LevelProgress& record = app.GetProfileManager()->GetLevelTable().levels[level];
        record.state = state;
        record.score = score;
    }
    app.GetProfileManager()->SaveProfile();
}

} // namespace enddialogs
