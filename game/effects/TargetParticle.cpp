/*
 * Steers a particle to a target point. An update of a live particle damps its velocity, adds a
 * pull along the unit vector to the target and moves it, then sets alpha from the distance and
 * ends the flight on arrival. ResetState has to come before a new flight, since the overshoot test
 * compares with the distance it puts back. Draw shifts the picture by the wobble offset that the
 * last update left.
 */
#include "game/effects/TargetParticle.h"

#include "framework/effects/NPyroEffect.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/PineImage.h"
#include "framework/graphics/Transform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Pine {

namespace {

// The square root as the steering has always taken it: the float's exponent halved, which is
// close enough for a speed and cheap.
float RoughSqrt(float value) {
    // Shifting the difference from the bits of 1.0 halves the exponent: 4.0 gives exactly 2.0,
    // while 2.0 gives 1.5 and not 1.414.
    const int32_t bits = std::bit_cast<int32_t>(value);
    return std::bit_cast<float>(((bits - 0x3F800000) >> 1) + 0x3F800000);
}

} // namespace

TargetParticle::~TargetParticle() {
    delete attached;
}

void TargetParticle::ResetState() {
    Particle::ResetState();
    alpha = 1.0f;
    previousDistance = 100000000.0f;
}

void TargetParticle::Update(int elapsedMs) {
    if (dead)
        return;
    const float dt = float(elapsedMs) / 1000.0f;
    const float t = float(age) / 1000.0f;
    if (spinFrequency != 0)
        angleOffset = std::sin(t * spinFrequency) * spinAmplitude;
    if (wobbleFrequency != 0)
        wobbleOffset = std::sin(wobbleFrequency * t) * wobbleAmplitude;
    const float toX = targetX - x, toY = targetY - y;
    const float distance = std::sqrt(toX * toX + toY * toY);
    const float nx = distance > 0 ? toX / distance : 0, ny = distance > 0 ? toY / distance : 0;
    angle += dt * angularVelocity;
    vx *= damping;
    vy *= damping;
    // With the default radius of 50 this second damping starts below a distance of 150.
    if (distance < 3 * arriveRadius) {
        vx *= damping;
        vy *= damping;
    }
    vx += nx * steering * dt;
    vy += ny * steering * dt;
    if (distance > arriveRadius) {
        x += vx * dt;
        y += vy * dt;
    }
    if (attached)
        attached->Update(elapsedMs);
    scale += scaleVelocity * dt;
    // Inside the radius it moves straight along the line to the target, without the sideways part
    // of its velocity. A distance larger than the last one means it has flown past, which also
    // ends the flight.
    if (distance <= arriveRadius) {
        const float speed = RoughSqrt(vx * vx + vy * vy);
        x += nx * speed * dt;
        y += ny * speed * dt;
        if (distance <= killRadius || distance > previousDistance) {
            Die();
            return;
        }
    }
    if (distance > 100) {
        alpha = std::min(alpha + fadeInRate * dt, 1.0f);
    } else {
        // Caps alpha by distance: 40 away it is at most 0.4.
        alpha = std::min(alpha, distance / 100);
        if (alpha <= 0) {
            Die();
            return;
        }
    }
    previousDistance = distance;
    age += elapsedMs;
}

void TargetParticle::Draw(Graphics* graphics) {
    if (dead || (!image && !attached) || alpha <= 0 || scale <= 0)
        return;
    float drawX = x, drawY = y;
    if (wobbleFrequency != 0) {
        // Sideways to the flight.
        const float speed = std::sqrt(vx * vx + vy * vy);
        if (speed > 0) {
            // The offset goes along the velocity turned by a quarter: flying right, an offset of 4
            // takes 4 from drawY.
            drawX += wobbleOffset * (vy / speed);
            drawY += wobbleOffset * (-vx / speed);
        }
    }
    if (attached) {
        if (auto* effect = dynamic_cast<NPyroEffect*>(attached)) {
            effect->x = drawX;
            effect->y = drawY;
        }
        attached->Draw(graphics);
    }
    if (!image)
        return;
    Transform transform;
    transform.Scale(scale, scale);
    transform.Rotate(angle + angleOffset);
    graphics->SetAlpha(alpha >= 1 ? 255 : int(alpha * 255));
    graphics->DrawImageTransformSrc(image, transform, image->GetCelRectByIndex(cel), drawX, drawY);
}

} // namespace Pine
