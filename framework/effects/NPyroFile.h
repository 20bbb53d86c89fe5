#pragma once

#include "platform/particles/IPyroFileIO.h"

#include <string>

class KResource;

namespace Pine {

// Reads an effect file, and the texture images it names, through the engine's resource layer, so
// that files inside the game's archives are found.
class NPyroFile : public PyroParticles::IPyroFileIO {
  public:
    // A file that cannot be opened shows up as failing reads.
    explicit NPyroFile(const std::string& path);
    ~NPyroFile() override;
    NPyroFile(const NPyroFile&) = delete;
    NPyroFile& operator=(const NPyroFile&) = delete;

    int Read(void* buffer, int size) override;
    int Write(const void* buffer, int size) override;
    int Seek(int offset, int origin) override;
    int Tell() override;
    bool ReadImage(const char* path, std::vector<uint8_t>& rgba, int& width, int& height) override;

  private:
    KResource* resource; // owned
    bool open = false;
};

} // namespace Pine
