#pragma once

#include "framework/util/FatalError.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// The loader reads fixed paths below res/, so every fuzz process works in a data tree of its
// own: a fresh folder that becomes the working folder (the real res/ beside the program is never
// touched), removed at exit. Fatal errors are ignored: the loader abandons the file and the next
// input goes on.
class LevelFuzzTree {
  public:
    static LevelFuzzTree& Get() {
        static LevelFuzzTree tree;
        return tree;
    }

    void Write(const std::string& relative, const uint8_t* data, size_t size) {
        FILE* file = std::fopen(relative.c_str(), "wb");
        if (!file)
            std::abort();
        if (size)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    void Write(const std::string& relative, const std::string& text) {
        Write(relative, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

  private:
    LevelFuzzTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvara-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder = pattern;
        std::filesystem::create_directories(folder / "res/xml/levels");
        std::filesystem::current_path(folder);
        Pine::SetFatalErrorHandler([](const std::string&) {});
    }
    ~LevelFuzzTree() {
        std::error_code ignored;
        std::filesystem::current_path(folder.parent_path(), ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
};
