#pragma once

#include <cstdint>

namespace platform {

// Small seedable generator (xorshift32 seeded through splitmix): the same seed gives the same
// particles on every machine.
class ParticleRandom {
  public:
    explicit ParticleRandom(uint32_t seed = 1) { setSeed(seed); }

    void setSeed(uint32_t seed) {
        uint64_t z = uint64_t(seed) + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        state = uint32_t(z ^ (z >> 31));
        if (state == 0)
            state = 0x6D2B79F5u;
    }

    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    // [0, 1)
    float unit() { return float(next() >> 8) * (1.0f / 16777216.0f); }
    float range(float low, float high) { return low + (high - low) * unit(); }

  private:
    uint32_t state = 1;
};

} // namespace platform
