#pragma once

#include "platform/particles/ParticleFile.h"

#include <limits>
#include <memory>
#include <vector>

namespace platform {

class ParticleEmitter : public PyroParticles::IPyroParticleEmitter {
  public:
    static constexpr double kMaxSubStep = 0.02;
    // Longer steps are cut to this; nothing in an effect lives that long unseen.
    static constexpr double kMaxStep = 10.0;
    static constexpr double kNever = std::numeric_limits<double>::infinity();

    ParticleEmitter(std::shared_ptr<ParticleLibraryCore> core, std::shared_ptr<ParticleFileData> data,
                    const ParticleEmitterDescription* description, uint32_t seed);
    ~ParticleEmitter() override = default;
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
    // A particle's quantities, each kept in an array of its own (slot i of every array is one
    // particle), so that a step runs straight down each array. A particle's start and end sizes
    // are the effect's times its scale, the same products whether made at its birth or where
    // they are used. An emitter whose particles never turn keeps no angles and no spins.
    enum Field { kX, kY, kVX, kVY, kAge, kLife, kScale, kAngle, kSpin };

    void step(double h, float fromX, float fromY, float toX, float toY, bool spawn);
    void spawnAt(double eventTime, double stepStart, double h, float fromX, float fromY, float toX,
                 float toY);
    bool emissionPending() const;
    double windowEnd() const { return d->duration < 0 ? kNever : double(d->delay) + double(d->duration); }
    float* field(Field f) { return fields + size_t(f) * capacity; }
    size_t fieldCount() const { return turns ? kSpin + 1 : kAngle; }
    // Moves the live particles to the front, in their order, and makes every slot after them dead.
    void pack();
    // Moves the particles into arrays of `wanted` slots (rounded up to a cache line's worth, and
    // no more than mostSlots).
    void grow(size_t wanted);
    static constexpr size_t kLineFloats = 64 / sizeof(float);
    // Empties the slots from first up to the end of the last block of four in use.
    void clearSlots(size_t first);
    // Writes the live particles' quads into the locked buffer, handing whole hundreds to the device
    // on the way; returns how many were handed, or kLockLost when the buffer could not be locked
    // again after a hand-over.
    template <bool kTurns>
    size_t writeQuads(PyroParticles::PyroGraphics::IDevice* device,
                      PyroParticles::PyroGraphics::IVertexBuffer* vertices, uint8_t* quads);
    static constexpr size_t kLockLost = ~size_t(0);

    std::shared_ptr<ParticleLibraryCore> core;
    std::shared_ptr<ParticleFileData> data;
    const ParticleEmitterDescription* d;
    uint32_t seed;
    ParticleRandom random;

    // A particle that dies keeps its slot, dead (its age at or past its life), until the slots are
    // packed: the survivors keep their order, which is the order they are drawn in, without moving
    // every step. Every slot at or past `slots` is dead.
    std::unique_ptr<float[]> store;
    float* fields = nullptr; // the arrays, from the first cache line boundary in `store`
    size_t capacity = 0;     // slots in each array, a whole cache line's worth
    size_t mostSlots = 0;    // the most slots the arrays grow to
    bool turns = true;       // whether any particle's angle may be other than +0
    size_t slots = 0;        // slots in use, live or dead
    size_t live = 0;
    double clock = 0;
    double nextEmission = 0;
    double nextBurst = 0;
    bool placed = false;
    float lastX = 0, lastY = 0;
    bool spawning = false;
};

} // namespace platform
