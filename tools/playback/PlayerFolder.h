#pragma once

#include "framework/util/Buffer.h"
#include "game/profiles/PlayerFiles.h"
#include "game/profiles/ProfileData.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace playtest {

// What the player's folder holds before start-up, written into the game's per-user folder (given
// with a slash at its end); nothing for a first start.
using HomeSetUp = std::function<void(const std::string& userFolder)>;

// A returning player's progress: the levels before `level` won before evening in both modes, with
// the scores given from the first level on, as the map stored it, and the opening comics and the
// valleys' tutorial seen.
inline Pine::ProfileData WonBefore(int level, const std::vector<int>& scores) {
    Pine::ProfileData progress;
    for (Pine::LevelTable* table : {&progress.normal, &progress.relax}) {
        for (int won = 1; won < level; ++won) {
            table->levels[won].state = Pine::LevelProgress::kWonExpert;
            table->levels[won].score = size_t(won - 1) < scores.size() ? scores[size_t(won - 1)] : 0;
        }
        table->wonLevelsCount = level - 1;
        table->storedBestCounts[0] = level - 1;
        table->openingComicsShown = 1;
        table->valleyTutorialShown = 1;
    }
    return progress;
}

namespace detail {

inline void WriteBytes(const std::string& path, const void* bytes, size_t count) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes), std::streamsize(count));
}

inline void WriteBuffer(const std::string& path, const Pine::Buffer& buffer) {
    WriteBytes(path, buffer.GetData(), size_t(buffer.GetByteCount()));
}

} // namespace detail

// The player's folder of someone who has played before: the name the game greets, the player list
// and the player file.
inline HomeSetUp ReturningPlayer(const std::string& name, const Pine::ProfileData& progress) {
    return [name, progress](const std::string& userFolder) {
        const std::string settings = "<Properties><String id=\"UserName\">" + name + "</String></Properties>";
        detail::WriteBytes(userFolder + "settings.xml", settings.data(), settings.size());
        Pine::Buffer users;
        Pine::PlayerFiles::BuildUsers({name}, users);
        detail::WriteBuffer(userFolder + "users.dat", users);
        Pine::Buffer profile;
        Pine::PlayerFiles::BuildProfile(progress, profile);
        detail::WriteBuffer(userFolder + "profile_" + name + ".dat", profile);
    };
}

} // namespace playtest
