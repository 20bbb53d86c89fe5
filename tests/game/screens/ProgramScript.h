#pragma once

#include "tests/support/TestSupport.h"
#include "tools/playback/ProgramScript.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// A player known from an earlier start, so no name is asked for; with systemPointer, one who
// chose the system's pointer in the options.
inline void KnownPlayer(const std::string& userFolder, const std::string& name, bool systemPointer) {
    testsupport::writeFile(userFolder + "settings.xml",
                           "<Properties><String id=\"UserName\">" + name + "</String>" +
                               (systemPointer ? "<Boolean id=\"CustomCursors\">false</Boolean>" : "") +
                               "</Properties>");
}

// The first of the lines the log lacks in this order (others may stand between them), or "".
inline std::string MissingInOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = log.find(line, at);
        if (found == std::string::npos)
            return line;
        at = found + line.size();
    }
    return "";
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
