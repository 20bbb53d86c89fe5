#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// The readers take file names, so every input goes through one scratch file per process in
// the working folder (inside the data folder the resource layer reads), removed at exit.
inline std::string writeFuzzInput(const uint8_t* data, size_t size, const char* extension) {
    struct Scratch {
        std::string path;
        ~Scratch() {
            if (!path.empty())
                unlink(path.c_str());
        }
    };
    static Scratch scratch;
    scratch.path = "kelvara_fuzz_" + std::to_string(getpid()) + extension;
    FILE* file = fopen(scratch.path.c_str(), "wb");
    if (!file)
        return std::string();
    if (size)
        fwrite(data, 1, size, file);
    fclose(file);
    return scratch.path;
}
