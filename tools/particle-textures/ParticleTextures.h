#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The particle textures of the demo data: white shapes whose alpha carries the form, so that the
// effect files colour them freely.
class ParticleTextures {
  public:
    struct Texture {
        std::string name;
        int32_t size = 0;
        std::vector<uint32_t> pixels; // engine layout, red in the low byte
    };

    static std::vector<Texture> makeAll();
    // Writes name.png for every texture into folder; false on the first failure.
    static bool writeAll(const std::string& folder);
};
