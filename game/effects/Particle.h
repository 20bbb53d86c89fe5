#pragma once

#include "framework/effects/IMoveItem.h"
#include "framework/graphics/PineTriVertex.h"

namespace Pine {

class IParticleDeathListener;
class PineImage;

// The game's own sprite particle: a point with velocity, acceleration, spin, sideways wobble,
// growth and a fade-in/fade-out life, drawn with one image. Angles are in radians, speeds per
// second, ages in milliseconds. Dead when made; Spawn brings it to life from its start values.
class Particle : public IMoveItem {
  public:
    Particle() = default;
    ~Particle() override = default;

    void Draw(Graphics* graphics) override;
    void Update(int elapsedMs) override;
    bool IsActive() override { return !dead; }
    void Start() override { Spawn(); }
    virtual void Spawn();
    virtual void Kill();
    virtual void ResetState();
    virtual void DrawUnrotated(Graphics* graphics);
    virtual void NotifyDeath();

    // Six vertices (two triangles) for a batched draw of the image's first cel; false, writing
    // nothing, when the particle would draw nothing.
    bool GetQuad(PineTriVertex* out) const;
    // Nothing is drawn: dead, no image, transparent or shrunk away.
    bool IsHidden() const { return dead || !image || alpha <= 0 || scale <= 0; }

    // What a draw reads comes first: a walk over a pool to draw it reads one or two lines of
    // memory a particle, and a dead particle's flag shares its image's line.
    PineImage* image = nullptr; // not owned
    bool dead = true;
    bool dieAtZeroScale = false;
    int cel = 0;
    float x = 0, y = 0;
    float alpha = 0, scale = 1;
    float angle = 0, angleOffset = 0;
    float wobbleFrequency = 0, wobbleOffset = 0;
    // The cosine and sine of the last turn a quad was worked out for.
    mutable float turnWorkedOut = 0, turnCos = 1, turnSin = 0;
    float startX = 0, startY = 0;
    float vx = 0, vy = 0, startVX = 0, startVY = 0;
    float ax = 0, ay = 0;
    float startAngle = 0, angularVelocity = 0;
    float spinAmplitude = 0, spinFrequency = 0;
    float wobbleAmplitude = 0, wobblePhase = 0;
    float startScale = 1, scaleVelocity = 0;
    float fadeInRate = 0, fadeOutRate = 0;
    // Fraction of the lifetime at which fading out starts; 0 means the last 500 ms.
    float fadeOutStart = 0;
    int age = 0, lifetime = 0;
    int direction = 1;
    IParticleDeathListener* listener = nullptr; // not owned

  protected:
    // The drawn x: moved sideways by the wobble while it swings.
    float WobbledX() const { return wobbleFrequency != 0 ? x + wobbleOffset : x; }
    void Die();
    void DrawImage(Graphics* graphics, bool rotated);
};

} // namespace Pine
