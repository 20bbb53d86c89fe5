#pragma once

#include <string>

// The settings that ship beside the executable with the packed data: for now the password of
// the data archive. The file holds "key=value" lines; lines starting with '#' are comments.
// The password is a secret of the data: it is never logged.
class KArchiveSettings {
  public:
    // File name of the settings, beside the executable.
    static constexpr const char* fileName = "archive.cfg";

    // The value of the "password" key of the settings file at path; false (password untouched)
    // when the file cannot be read or has no such key.
    static bool readPassword(const char* path, std::string& password);
};
