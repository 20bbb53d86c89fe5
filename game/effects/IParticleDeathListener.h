#pragma once

namespace Pine {

class Particle;

// Told when a particle dies (fades out, shrinks away or reaches its target).
class IParticleDeathListener {
  public:
    virtual ~IParticleDeathListener() = default;
    virtual void OnParticleDied(Particle* particle) = 0;
};

} // namespace Pine
