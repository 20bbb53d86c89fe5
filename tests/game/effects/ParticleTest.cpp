#include "game/effects/IParticleDeathListener.h"
#include "game/effects/Particle.h"
#include "game/effects/TargetParticle.h"

#include "framework/graphics/Transform.h"
#include "tests/game/board/BoardTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using Pine::Particle;
using Pine::TargetParticle;

class DeathCounter : public Pine::IParticleDeathListener {
  public:
    void OnParticleDied(Particle* particle) override {
        deaths++;
        last = particle;
    }
    int deaths = 0;
    Particle* last = nullptr;
};

// Fading out: the last 500 ms at the fade-out rate, or from a fraction of the lifetime on, the
// alpha then being what is left of the life over that fraction.
TEST(Particle, FadesOutFromItsFadeStartAndDiesOnce) {
    struct Case {
        float fadeOutStart;
        int lifetime;
        float fadeOutRate;
        int fadeAge;      // the age at the first update that fades
        float alphaAfter; // alpha after that update
        int deathUpdates; // updates until it dies
    };
    const Case cases[] = {
        {0.0f, 1000, 4.0f, 500, 0.96f, 75},
        {0.5f, 2000, 0.0f, 1000, 1.0f, 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fade start " << c.fadeOutStart << ", lifetime " << c.lifetime);
        DeathCounter counter;
        Particle p;
        p.lifetime = c.lifetime;
        p.fadeInRate = 1000; // fully in after the first update
        p.fadeOutRate = c.fadeOutRate;
        p.listener = &counter;
        p.Spawn();
        p.fadeOutStart = c.fadeOutStart; // the spawn clears it
        int updates = 0;
        while (!p.dead && updates < 1000) {
            const int age = p.age;
            p.Update(10);
            updates++;
            if (age < c.fadeAge)
                EXPECT_FLOAT_EQ(p.alpha, 1.0f) << "at age " << age;
            else if (age == c.fadeAge)
                EXPECT_NEAR(p.alpha, c.alphaAfter, 1e-5);
            if (c.fadeOutStart > 0 && age >= c.fadeAge && !p.dead)
                EXPECT_NEAR(p.alpha, float(c.lifetime - age) / float(c.lifetime) / c.fadeOutStart, 1e-5);
        }
        EXPECT_NEAR(updates, c.deathUpdates, 1);
        EXPECT_EQ(p.alpha, 0.0f);
        EXPECT_EQ(counter.deaths, 1);
        EXPECT_EQ(counter.last, &p);
        p.Update(10);
        EXPECT_EQ(counter.deaths, 1) << "a dead particle stays still";
    }
}

TEST(Particle, WithFractionHalfOfTwoSecondsItIsHalfFadedAtOneAndAHalf) {
    Particle p;
    p.lifetime = 2000;
    p.fadeInRate = 1000;
    p.Spawn();
    p.fadeOutStart = 0.5f;
    while (p.age < 1500)
        p.Update(10);
    p.Update(10);
    EXPECT_FLOAT_EQ(p.alpha, 0.5f);
}

TEST(Particle, ShrinksAwayWhenItDiesAtZeroScale) {
    DeathCounter counter;
    Particle p;
    p.lifetime = 100000;
    p.startScale = 0.5f;
    p.scaleVelocity = -2.0f;
    p.dieAtZeroScale = true;
    p.listener = &counter;
    p.Spawn();
    int updates = 0;
    while (!p.dead && updates < 100) {
        p.Update(10);
        updates++;
    }
    EXPECT_NEAR(updates, 25, 1);
    EXPECT_EQ(counter.deaths, 1);
    Pine::PineTriVertex quad[6];
    EXPECT_FALSE(p.GetQuad(quad));
}

// Velocity changes first, then the position moves with the new velocity; spin and wobble
// follow the age before the update.
TEST(Particle, MovesWithTheNewVelocityAndSwaysWithItsAge) {
    Particle p;
    p.lifetime = 100000;
    p.startX = 100, p.startY = 50;
    p.startVX = 10, p.startVY = -20;
    p.ax = 100, p.ay = 0;
    p.angularVelocity = 2;
    p.spinAmplitude = 0.5f, p.spinFrequency = 3;
    p.wobbleAmplitude = 6, p.wobbleFrequency = 4, p.wobblePhase = 1;
    p.Spawn();
    p.Update(100);
    EXPECT_FLOAT_EQ(p.vx, 20.0f);
    EXPECT_FLOAT_EQ(p.x, 102.0f);
    EXPECT_FLOAT_EQ(p.y, 48.0f);
    EXPECT_FLOAT_EQ(p.angle, 0.2f);
    EXPECT_FLOAT_EQ(p.angleOffset, 0.0f);
    EXPECT_FLOAT_EQ(p.wobbleOffset, std::sin(1.0f) * 6);
    p.Update(100);
    EXPECT_FLOAT_EQ(p.angleOffset, std::sin(0.3f) * 0.5f);
    EXPECT_FLOAT_EQ(p.wobbleOffset, std::sin(0.4f + 1.0f) * 6);
}

// The batched quad lies where the image draw puts the picture: centred on the swayed point,
// scaled and turned the same way, and turned anew when its turn changes between quads.
TEST(Particle, TheQuadCoversWhatTheImageDrawCovers) {
    auto image = boardtest::Sized(32, 16, 1, 2); // two cels of 16 x 16
    Particle p;
    p.image = image.get();
    p.lifetime = 100000;
    p.fadeInRate = 5;
    p.startX = 200, p.startY = 100;
    p.startScale = 1.5f;
    p.startAngle = 0.7f;
    p.wobbleAmplitude = 4, p.wobbleFrequency = 2, p.wobblePhase = 1;
    p.Spawn();
    p.Update(100);
    // The same turn twice, a turn back to none, and a turn made of the angle and the spin's
    // offset.
    const struct {
        float angle, offset;
    } turns[] = {{0.7f, 0}, {0.7f, 0}, {-1.2f, 0}, {0, 0}, {0.7f, 0}, {0.5f, 0.2f}, {0.3f, 0.2f}};
    for (const auto& turn : turns) {
        p.angle = turn.angle, p.angleOffset = turn.offset;
        Pine::PineTriVertex quad[6];
        ASSERT_TRUE(p.GetQuad(quad));
        Pine::Transform transform;
        transform.Scale(1.5f, 1.5f);
        transform.Rotate(turn.angle + turn.offset);
        const Matrix3& m = transform.GetMatrix();
        const float cx = 200 + p.wobbleOffset, cy = 100;
        const float corners[4][2] = {{-8, -8}, {8, -8}, {-8, 8}, {8, 8}};
        const Pine::PineTriVertex expected[4] = {quad[0], quad[1], quad[2], quad[5]};
        for (int i = 0; i < 4; i++) {
            Matrix3::Vector v = Matrix3::TransformPoint(m, corners[i][0], corners[i][1], 1);
            EXPECT_NEAR(expected[i].x, cx + v.x, 1e-3) << "corner " << i << " turned " << turn.angle;
            EXPECT_NEAR(expected[i].y, cy + v.y, 1e-3) << "corner " << i << " turned " << turn.angle;
        }
        // The two triangles share the diagonal's corners.
        EXPECT_EQ(std::memcmp(&quad[3], &quad[2], sizeof quad[2]), 0);
        EXPECT_EQ(std::memcmp(&quad[4], &quad[1], sizeof quad[1]), 0);
        EXPECT_FLOAT_EQ(quad[5].u, 0.5f) << "the first cel only";
        EXPECT_FLOAT_EQ(quad[5].v, 1.0f);
        EXPECT_EQ(quad[0].color, (uint32_t(0.5f * 255) << 24) | 0xFFFFFFu);
    }
}

// A homing particle that misses: it dies on the first update whose distance is larger than the
// one before, without ever coming within its kill radius.
TEST(TargetParticle, AnOvershootEndsItWhenTheDistanceGrows) {
    DeathCounter counter;
    TargetParticle p;
    p.listener = &counter;
    p.targetX = 1000, p.targetY = 0;
    p.startX = 960, p.startY = 13; // inside the arrival radius
    p.startVX = 3000;              // 30 pixels a step straight at it
    p.steering = 0;
    p.Spawn();
    float previous = 1e9f;
    int updates = 0;
    bool grew = false;
    while (!p.dead && updates < 50) {
        const float d = std::hypot(p.targetX - p.x, p.targetY - p.y);
        EXPECT_GT(d, p.killRadius);
        grew = d > previous;
        previous = d;
        p.Update(10);
        updates++;
        if (!p.dead)
            EXPECT_FALSE(grew) << "still alive after the distance grew";
    }
    EXPECT_TRUE(p.dead);
    EXPECT_TRUE(grew);
    EXPECT_EQ(counter.deaths, 1);
    EXPECT_LE(updates, 4);
}

// Within 100 pixels of its target it fades with the distance.
TEST(TargetParticle, NearItsTargetItFadesWithTheDistance) {
    TargetParticle p;
    p.targetX = 0, p.targetY = 0;
    p.startX = 300, p.startY = 0;
    p.startVX = -200;
    p.steering = 0;
    p.Spawn();
    EXPECT_FLOAT_EQ(p.alpha, 1.0f) << "a homing particle starts opaque";
    for (int i = 0; i < 1000 && !p.dead; i++) {
        const float d = std::hypot(p.x, p.y);
        p.Update(10);
        if (!p.dead && d <= 100)
            EXPECT_LE(p.alpha, d / 100 + 1e-6f);
        if (!p.dead && d > 100)
            EXPECT_FLOAT_EQ(p.alpha, 1.0f);
    }
    EXPECT_TRUE(p.dead);
}

} // namespace
