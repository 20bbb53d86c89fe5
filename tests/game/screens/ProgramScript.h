#pragma once

#include "tests/support/TestSupport.h"
#include "tools/playback/ProgramScript.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace programtest {

// A player's own folders under a test's temporary home, for the program in a child process:
// the game's per-user folder (returned, with a slash at its end) and its runtime folder.
inline std::string MoveHomeTo(const testsupport::TempDir& home) {
    const std::string userFolder = home.path() + "/data/Kelvara/";
    std::filesystem::create_directories(userFolder);
    std::filesystem::create_directories(home.path() + "/run");
    setenv("XDG_DATA_HOME", (home.path() + "/data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home.path() + "/run").c_str(), 1);
    return userFolder;
}

// A little-endian int of a player file.
inline int32_t ReadInt(const std::string& bytes, size_t offset) {
    if (offset + 4 > bytes.size())
        return -1;
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
    return int32_t(value);
}

} // namespace programtest
