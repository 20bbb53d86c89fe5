/*
 * Scans a small key=value text file line by line and hands back the trimmed value of its first
 * "password" key.
 */
#include "engine/resource/KArchiveSettings.h"

#include <fstream>

namespace {

std::string trim(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos)
        return "";
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(start, end - start + 1);
}

} // namespace

bool KArchiveSettings::readPassword(const char* path, std::string& password) {
    if (!path)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line)) {
        std::string text = trim(line);
        if (text.empty() || text[0] == '#')
            continue;
        // Only the first '=' splits the line, so a value may contain more of them: "password =
        // a=b" gives "a=b".
        size_t equals = text.find('=');
        if (equals == std::string::npos || trim(text.substr(0, equals)) != "password")
            continue;
        password = trim(text.substr(equals + 1));
        return true;
    }
    return false;
}
