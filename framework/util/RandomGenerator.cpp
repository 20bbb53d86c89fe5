#include "framework/util/RandomGenerator.h"

RandomGenerator::RandomGenerator() {
    Seed(kDefaultSeed);
}

void RandomGenerator::Seed(uint32_t seed) {
    if (seed == 0)
        seed = kDefaultSeed;
    state[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
        state[i] = 1812433253u * (state[i - 1] ^ (state[i - 1] >> 30)) + uint32_t(i);
    index = kStateSize;
}

int32_t RandomGenerator::Next() {
    constexpr int kShift = 397;
    constexpr uint32_t kMatrix = 0x9908B0DFu;
    if (index >= kStateSize) {
        for (int i = 0; i < kStateSize; ++i) {
            uint32_t y = (state[i] & 0x80000000u) | (state[(i + 1) % kStateSize] & 0x7FFFFFFFu);
            state[i] = state[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
        }
        index = 0;
    }
    uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return int32_t(y & 0x7FFFFFFFu);
}

RandomGenerator& RandomGenerator::Instance() {
    // Built on first use, so static initialisers of other files can already draw from it.
    static RandomGenerator generator;
    return generator;
}

namespace {
// Forces construction before the program entry even when nothing draws early.
[[maybe_unused]] RandomGenerator& g_earlyGenerator = RandomGenerator::Instance();
} // namespace

int RandomInt(int min, int max) {
    int32_t r = RandomGenerator::Instance().Next();
    if (max < min)
        return min;
    // The span can exceed INT_MAX for extreme ranges, so work in 64 bits.
    int64_t span = int64_t(max) - int64_t(min) + 1;
    return int(int64_t(min) + r % span);
}

float RandomFloat(float min, float max) {
    int32_t r = RandomGenerator::Instance().Next();
    long double value = (long double)min + ((long double)max - min) * r * 4.656612873077393e-10L;
    return float(value);
}
