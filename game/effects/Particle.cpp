#include "game/effects/Particle.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/Transform.h"
#include "framework/util/RandomGenerator.h"
#include "game/effects/IParticleDeathListener.h"

#include <algorithm>
#include <cmath>

namespace Pine {

void Particle::Spawn() {
    dead = false;
    ResetState();
    angleOffset = 0;
    direction = RandomFloat(-1, 1) < 0 ? -1 : 1;
}

void Particle::Kill() {
    dead = true;
    alpha = 0;
}

void Particle::ResetState() {
    x = startX;
    y = startY;
    vx = startVX;
    vy = startVY;
    angle = startAngle;
    scale = startScale;
    alpha = 0;
    fadeOutStart = 0;
    angleOffset = 0;
    age = 0;
}

void Particle::NotifyDeath() {
    if (listener)
        listener->OnParticleDied(this);
}

void Particle::Die() {
    alpha = 0;
    dead = true;
    NotifyDeath();
}

void Particle::Update(int elapsedMs) {
    if (dead)
        return;
    const float dt = float(elapsedMs) / 1000.0f;
    const float t = float(age) / 1000.0f;
    if (spinFrequency != 0)
        angleOffset = std::sin(t * spinFrequency) * spinAmplitude;
    if (wobbleFrequency != 0)
        wobbleOffset = std::sin(wobbleFrequency * t + wobblePhase) * wobbleAmplitude;
    angle += dt * angularVelocity;
    vx += ax * dt;
    vy += ay * dt;
    x += vx * dt;
    y += vy * dt;
    scale += scaleVelocity * dt;
    if (dieAtZeroScale && scale <= 0) {
        Die();
        return;
    }
    const bool fading = (fadeOutStart == 0 && age >= lifetime - 500) ||
                        (fadeOutStart > 0 && float(age) >= float(lifetime) * fadeOutStart);
    if (fading) {
        if (fadeOutStart > 0)
            alpha = float(lifetime - age) / float(lifetime) / fadeOutStart;
        else
            alpha -= fadeOutRate * dt;
        if (alpha <= 0) {
            Die();
            return;
        }
    } else if (alpha < 1) {
        alpha = std::min(alpha + fadeInRate * dt, 1.0f);
    }
    age += elapsedMs;
}

void Particle::DrawImage(Graphics* graphics, bool rotated) {
    if (IsHidden())
        return;
    Transform transform;
    transform.Scale(scale, scale);
    if (rotated)
        transform.Rotate(angle + angleOffset);
    graphics->SetAlpha(alpha >= 1 ? 255 : int(alpha * 255));
    graphics->DrawImageTransformSrc(image, transform, image->GetCelRect(0, 0), WobbledX(), y);
}

void Particle::Draw(Graphics* graphics) {
    DrawImage(graphics, true);
}

void Particle::DrawUnrotated(Graphics* graphics) {
    DrawImage(graphics, false);
}

bool Particle::GetQuad(PineTriVertex* out) const {
    if (IsHidden())
        return false;
    const int celWidth = image->GetCelWidth(), celHeight = image->GetCelHeight();
    const float halfW = float(celWidth) / 2 * scale;
    const float halfH = float(celHeight) / 2 * scale;
    const float u = float(celWidth) / float(std::max(image->GetWidth(), 1));
    const float v = float(celHeight) / float(std::max(image->GetHeight(), 1));
    // Turned the way the image draw turns it, about the drawn centre.
    const float turn = angle + angleOffset;
    // Most particles never turn: the cosine of 0 is 1 and its sine is the angle itself (0 or -0).
    float c = 1, s = turn;
    if (turn != 0) {
        c = std::cos(turn);
        s = std::sin(turn);
    }
    const float centreX = WobbledX(), centreY = y;
    const uint32_t color = (uint32_t(std::clamp(int(alpha * 255), 0, 255)) << 24) | 0xFFFFFFu;
    auto corner = [&](float dx, float dy, float cu, float cv) {
        return PineTriVertex{centreX + c * dx + s * dy, centreY - s * dx + c * dy, cu, cv, color};
    };
    const PineTriVertex tl = corner(-halfW, -halfH, 0, 0), tr = corner(halfW, -halfH, u, 0);
    const PineTriVertex bl = corner(-halfW, halfH, 0, v), br = corner(halfW, halfH, u, v);
    out[0] = tl, out[1] = tr, out[2] = bl;
    out[3] = bl, out[4] = tr, out[5] = br;
    return true;
}

} // namespace Pine
