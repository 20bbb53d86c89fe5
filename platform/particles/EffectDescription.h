#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class EmitterShape { Point, Circle, Ring, Rect, Line };

struct ParticleTextureDescription {
    std::string id;
    std::string path;
};

struct ParticleEmitterDescription {
    std::string name;
    int texture = 0; // index into the file's textures
    bool additive = false;
    int maxParticles = 500;
    float offsetX = 0, offsetY = 0;
    EmitterShape shape = EmitterShape::Point;
    float radius = 0, width = 0, height = 0;
    float delay = 0;
    float duration = -1; // below 0: until spawning is switched off
    float rate = 0;      // particles per second
    int burst = 0;
    float burstInterval = 0; // 0: one burst when emission starts
    float lifeMin = 1, lifeMax = 1;
    float speedMin = 0, speedMax = 0;
    float angle = 90, spread = 0; // degrees, counter-clockwise on screen, 0 pointing right
    float gravityX = 0, gravityY = 0;
    float drag = 0;
    float sizeStart = 16, sizeEnd = 16, sizeRandom = 0;
    float rotationMin = 0, rotationMax = 0, spinMin = 0, spinMax = 0;
    // Colour over life as 0xAARRGGBB, sampled at 64 evenly spaced points.
    std::array<uint32_t, 64> colors{};
};

// A parsed effect file (root <pyro version="1">). Every fault is a CPyroException naming the
// element and what is wrong with it.
class EffectDescription {
  public:
    static constexpr size_t kMaxFileSize = 1 << 20;
    static constexpr int kMaxEmitters = 32;
    static constexpr int kMaxTextures = 32;
    static constexpr int kMaxParticlesPerEmitter = 10000;

    static EffectDescription parse(const char* data, size_t size);

    std::vector<ParticleTextureDescription> textures;
    std::vector<ParticleEmitterDescription> emitters;
};

} // namespace platform
