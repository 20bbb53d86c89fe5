// kelvara_packer: packs data folders into the game's archive.
//   kelvara_packer [--tar] [--settings FILE [--create-settings]] --root DIR --output FILE FOLDER...
// A ZIP takes its password from the settings file (made with a fresh password when it is missing
// and --create-settings is given); the password is never printed.
#include "engine/resource/KArchiveSettings.h"
#include "tools/packer/ArchivePacker.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// Returns 2 for a wrong command line, 1 when reading or writing fails and 0 on success.
int main(int argc, char** argv) {
    bool tar = false, createSettings = false;
    std::string settings, root, output;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // An option that lacks its value because it comes last falls through to the "--" test and
        // is reported as unknown. Otherwise the next argument is taken as the value, whatever it
        // looks like.
        bool hasValue = i + 1 < argc;
        if (arg == "--tar")
            tar = true;
        else if (arg == "--create-settings")
            createSettings = true;
        else if (arg == "--settings" && hasValue)
            settings = argv[++i];
        else if (arg == "--root" && hasValue)
            root = argv[++i];
        else if (arg == "--output" && hasValue)
            output = argv[++i];
        else if (arg.rfind("--", 0) == 0) {
            fprintf(stderr, "kelvara_packer: unknown option %s\n", arg.c_str());
            return 2;
        } else
            folders.push_back(arg);
    }
    if (root.empty() || output.empty() || folders.empty()) {
        fprintf(stderr, "usage: kelvara_packer [--tar] [--settings FILE [--create-settings]] --root DIR "
                        "--output FILE FOLDER...\n");
        return 2;
    }

    std::string error;
    std::vector<std::string> names;
    if (!ArchivePacker::collectFiles(root, folders, names, error)) {
        fprintf(stderr, "kelvara_packer: %s\n", error.c_str());
        return 1;
    }
    bool good;
    // A tar carries no password, so the settings options have no effect on this path.
    if (tar) {
        good = ArchivePacker::writeTar(root, names, output, error);
    } else {
        std::string password;
        // Without --settings the password stays empty and writeZip leaves the members unencrypted.
        if (!settings.empty() && !KArchiveSettings::readPassword(settings.c_str(), password)) {
            // An existing file without a readable password is an error even with
            // --create-settings, so a settings file already there is not overwritten.
            if (!createSettings || std::filesystem::exists(settings)) {
                fprintf(stderr, "kelvara_packer: no password in %s\n", settings.c_str());
                return 1;
            }
            password = ArchivePacker::makePassword();
            // The settings are saved before the archive is built, so no archive is left with a
            // password that was recorded nowhere. If packing then fails, the settings file
            // remains.
            if (!ArchivePacker::writeSettings(settings, password, error)) {
                fprintf(stderr, "kelvara_packer: %s\n", error.c_str());
                return 1;
            }
            printf("kelvara_packer: wrote a new password into %s\n", settings.c_str());
        }
        good = ArchivePacker::writeZip(root, names, output, password, error);
    }
    if (!good) {
        fprintf(stderr, "kelvara_packer: %s\n", error.c_str());
        return 1;
    }
    printf("kelvara_packer: packed %zu files into %s\n", names.size(), output.c_str());
    return 0;
}
