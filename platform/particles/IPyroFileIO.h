#pragma once

#include <cstdint>
#include <vector>

namespace PyroParticles {

// The program's reader of an effect file; the library reads the whole file through it, so files
// inside the game's archives load like loose ones.
class IPyroFileIO {
  public:
    virtual ~IPyroFileIO() = default;

    // size on success, -1 on failure.
    virtual int Read(void* buffer, int size) = 0;
    virtual int Write(const void* buffer, int size) = 0;
    // origin 0 from the start, 1 from the current position, 2 from the end; 0 on success, -1 on failure.
    virtual int Seek(int offset, int origin) = 0;
    virtual int Tell() = 0;

    // A texture image the effect file names by its data path, decoded to 8-bit RGBA rows (top
    // row first). The library has no image codecs of its own; false when the reader cannot help.
    virtual bool ReadImage(const char* path, std::vector<uint8_t>& rgba, int& width, int& height) {
        (void)path;
        (void)rgba;
        (void)width;
        (void)height;
        return false;
    }
};

} // namespace PyroParticles
