#pragma once

#include "game/effects/Particle.h"

namespace Pine {

// A homing particle: it steers towards its target, slows down near it and dies on arrival. It
// may carry an effect (its trail) that it owns, moves along and draws under its image.
class TargetParticle : public Particle {
  public:
    TargetParticle() = default;
    ~TargetParticle() override;
    TargetParticle(const TargetParticle&) = delete;
    TargetParticle& operator=(const TargetParticle&) = delete;

    void Draw(Graphics* graphics) override;
    void Update(int elapsedMs) override;
    void ResetState() override;

    IMoveItem* attached = nullptr; // owned
    float targetX = 0, targetY = 0;
    float steering = 0;
    float damping = 1.0f;
    float previousDistance = 100000000.0f;
    float arriveRadius = 50.0f;
    float killRadius = 5.0f;
};

} // namespace Pine
