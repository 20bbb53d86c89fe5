#pragma once

#include "platform/particles/ParticleFile.h"

#include <memory>
#include <vector>

namespace platform {

class ParticleEmitter : public PyroParticles::IPyroParticleEmitter {
  public:
    static constexpr double kMaxSubStep = 0.02;
    // Longer steps are cut to this; nothing in an effect lives that long unseen.
    static constexpr double kMaxStep = 10.0;

    ParticleEmitter(std::shared_ptr<ParticleLibraryCore> core, std::shared_ptr<ParticleFileData> data,
                    const ParticleEmitterDescription* description, uint32_t seed);
    ~ParticleEmitter() override;
    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    void Reset() override;
    void Render() override;
    void Prepare(float time, float dt) override;
    void MoveAndAdvance(float time, float dt, float x, float y, float z, bool spawn) override;
    int HasParticles() const override;
    int GetNumParticles() const override;
    void SetRandomSeed(uint32_t seed) override;

  private:
    struct Particle {
        float x, y, vx, vy;
        float age, life;
        float sizeStart, sizeEnd;
        float angle, spin;
    };

    void step(double h, float fromX, float fromY, float toX, float toY, bool spawn);
    void spawnAt(double eventTime, double stepStart, double h, float fromX, float fromY, float toX,
                 float toY);
    bool emissionPending() const;
    double windowEnd() const;

    std::shared_ptr<ParticleLibraryCore> core;
    std::shared_ptr<ParticleFileData> data;
    const ParticleEmitterDescription* d;
    uint32_t seed;
    ParticleRandom random;

    std::vector<Particle> particles;
    double clock = 0;
    double nextEmission = 0;
    double nextBurst = 0;
    bool placed = false;
    float lastX = 0, lastY = 0;
    bool spawning = false;

    PyroParticles::PyroGraphics::IVertexBuffer* vertices = nullptr; // owned
    PyroParticles::PyroGraphics::IDevice* verticesDevice = nullptr;
};

} // namespace platform
