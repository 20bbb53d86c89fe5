#pragma once

#include <cstdint>

// MT19937 with a fixed seed: every run sees the same sequence, which the game relies on.
class RandomGenerator {
  public:
    static constexpr uint32_t kDefaultSeed = 4357;

    RandomGenerator();
    void Seed(uint32_t seed);
    // The next output with its top bit cleared: 0 .. 2^31 - 1.
    int32_t Next();

    // The program-wide generator, seeded before the program entry.
    static RandomGenerator& Instance();

  private:
    static constexpr int kStateSize = 624;
    uint32_t state[kStateSize];
    int32_t index = kStateSize;
};

// A value from min to max, both included. An empty range (max < min) gives min.
int RandomInt(int min, int max);
// min + (max - min) x r x 2^-31; may round up to max.
float RandomFloat(float min, float max);
