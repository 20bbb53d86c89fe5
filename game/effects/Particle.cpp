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
    // Most of the others keep their turn from frame to frame: its cosine and sine are kept.
    float c = 1, s = turn;
    if (turn != 0) {
        if (turn != turnWorkedOut) {
            turnWorkedOut = turn;
            turnCos = std::cos(turn);
            turnSin = std::sin(turn);
        }
        c = turnCos;
        s = turnSin;
    }
    const float centreX = WobbledX(), centreY = y;
    const uint32_t color = (uint32_t(std::clamp(int(alpha * 255), 0, 255)) << 24) | 0xFFFFFFu;
    // Each corner is worked out in registers and written field by field: a corner built whole
    // on the stack and copied went out in halves and came back in one piece, which the processor
    // cannot forward from its stores, and that wait was most of this function's time.
    const float tlX = centreX + c * -halfW + s * -halfH, tlY = centreY - s * -halfW + c * -halfH;
    const float trX = centreX + c * halfW + s * -halfH, trY = centreY - s * halfW + c * -halfH;
    const float blX = centreX + c * -halfW + s * halfH, blY = centreY - s * -halfW + c * halfH;
    const float brX = centreX + c * halfW + s * halfH, brY = centreY - s * halfW + c * halfH;
    auto put = [color](PineTriVertex& vertex, float px, float py, float cu, float cv) {
        vertex.x = px, vertex.y = py, vertex.u = cu, vertex.v = cv, vertex.color = color;
    };
    put(out[0], tlX, tlY, 0, 0), put(out[1], trX, trY, u, 0), put(out[2], blX, blY, 0, v);
    put(out[3], blX, blY, 0, v), put(out[4], trX, trY, u, 0), put(out[5], brX, brY, u, v);
    return true;
}

} // namespace Pine
