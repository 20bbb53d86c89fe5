#pragma once

#include <string>
#include <vector>

// Packs a data tree into the archive the engine mounts: a ZIP whose members carry the
// traditional PKWARE encryption, or a tar archive. Archives and settings are written to a
// temporary file first and renamed into place, so a failed run never leaves half a file.
class ArchivePacker {
  public:
    // Every regular file below root/folder for each folder, named relative to root with '/',
    // in sorted order.
    static bool collectFiles(const std::string& root, const std::vector<std::string>& folders,
                             std::vector<std::string>& names, std::string& error);
    // An empty password writes members unencrypted.
    static bool writeZip(const std::string& root, const std::vector<std::string>& names,
                         const std::string& output, const std::string& password, std::string& error);
    static bool writeTar(const std::string& root, const std::vector<std::string>& names,
                         const std::string& output, std::string& error);

    // A fresh random password of letters and digits.
    static std::string makePassword(size_t length = 13);
    // Writes the archive settings file that the game reads beside its executable.
    static bool writeSettings(const std::string& path, const std::string& password, std::string& error);
};
