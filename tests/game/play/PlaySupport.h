#pragma once

#include "game/profiles/ProfileData.h"
#include "game/profiles/ProfileManager.h"
#include "tools/playback/PlayerFolder.h"
#include "tools/playback/RecordPlayer.h"
#include "tests/game/screens/ProgramScript.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace playtest {

inline std::string RecordsFolder() {
    return testsupport::sourceDir() + "/tests/game/play/records/";
}

// What a run of the program from start-up left behind.
struct PlayOutcome {
    bool ran = false;
    std::string result; // what the run's steps wrote
    std::string log;    // the program's log.txt
    std::string users;  // users.dat
    std::string scores; // scores.dat
    std::string profile;
    std::string output; // the child's own output
    // Every file the player's folder held at the end: its name (UTF-8) and bytes.
    std::vector<std::pair<std::string, std::string>> files;
};

// A file's bytes and the files of a folder, by UTF-8 names, which a narrow path on Windows would
// take for the system's code page.
inline std::string ReadUtf8Named(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::pair<std::string, std::string>> FilesIn(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    std::error_code missing;
    const std::filesystem::path path(std::u8string(folder.begin(), folder.end()));
    for (const auto& entry : std::filesystem::directory_iterator(path, missing)) {
        if (!entry.is_regular_file())
            continue;
        const std::u8string name = entry.path().filename().u8string();
        files.emplace_back(std::string(name.begin(), name.end()), ReadUtf8Named(entry.path()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Runs the real program from start-up in a fresh home (a first start unless `setUp` fills the
// player's folder), fed the records one after another, and stops it when the last record ends.
// The steps (`prepare` adds them) look at the program after every update, one after the other,
// and only look: the records play. What they append to `result` comes back, followed by the
// numbers of the steps reached.
inline PlayOutcome PlayRecords(const std::vector<std::string>& records,
                               const std::function<void(RecordPlayer&, std::string& result)>& prepare,
                               const std::string& playerName, const HomeSetUp& setUp = nullptr) {
    testsupport::TempDir home;
    const std::string resultFile = home.file("result");
    const std::string userFolder = home.path() + "/data/Kelvara/";
    PlayOutcome outcome;
    auto child = testsupport::runInChild([&] {
        programtest::MoveHomeTo(home);
        if (setUp)
            setUp(userFolder);
        std::string result;
        {
            RecordPlayer game;
            for (const std::string& name : records)
                game.Add(LoadInputRecord(RecordsFolder() + name), name);
            for (const std::string& error : game.errors)
                result += "record error: " + error + "\n";
            if (const char* folder = std::getenv("KELVARA_PLAY_TRACE"); folder && *folder) {
                const char* pictures = std::getenv("KELVARA_PLAY_PICTURES");
                game.TraceInto(folder, pictures ? std::atoi(pictures) : 0);
            }
            // A frame a second of the script's clock: the game plays the same however often it
            // is drawn (the drawing cadence test), and the checks that look at the screen draw
            // their own frames.
            game.drawEvery = 100;
            prepare(game, result);
            // The run ends with the last record, or earlier where `prepare` says so.
            game.tickLimit = std::min(game.tickLimit, game.End());
            if (!game.Init())
                return 1;
            game.RunMainLoop();
            result += "steps " + game.reached;
        }
        testsupport::writeFile(resultFile, result);
        return 0;
    });
    outcome.ran = child.exited && child.exitCode == 0;
    outcome.output = child.output;
    outcome.result = testsupport::readFile(resultFile);
    outcome.log = testsupport::readFile(userFolder + "log.txt");
    outcome.users = testsupport::readFile(userFolder + "users.dat");
    outcome.scores = testsupport::readFile(userFolder + "scores.dat");
    outcome.files = FilesIn(userFolder);
    const std::string profileName = "profile_" + playerName + ".dat";
    for (const auto& [name, bytes] : outcome.files)
        if (name == profileName)
            outcome.profile = bytes;
    return outcome;
}

using programtest::MissingInOrder;

// profile_<NAME>.dat: the version byte, the game mode and its padding, the normal table's
// reserved int, then 28 bytes a level from record 0, the state and the score first.
inline int LevelState(const std::string& profile, int level) {
    return programtest::ReadInt(profile, 1 + 4 + 4 + 28 * size_t(level));
}
inline int LevelScore(const std::string& profile, int level) {
    return programtest::ReadInt(profile, 1 + 4 + 4 + 28 * size_t(level) + 4);
}
// The same in the relax mode's table, which follows the normal one.
inline int RelaxLevelState(const std::string& profile, int level) {
    return programtest::ReadInt(profile, 1 + 4 + Pine::LevelTable::kSize + 4 + 28 * size_t(level));
}
inline int RelaxLevelScore(const std::string& profile, int level) {
    return programtest::ReadInt(profile, 1 + 4 + Pine::LevelTable::kSize + 4 + 28 * size_t(level) + 4);
}

} // namespace playtest
