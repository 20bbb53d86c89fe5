/*
 * Runs the level's weather as a cycle of pauses and showers. Update counts the pause down, then
 * StartShower sets the sound and pace, and particles spawn at a quickening rate from a fixed pool
 * until the duration is used up. After that nothing new spawns, and EndShower begins the next
 * pause once the last particle has died. The intensity rises and falls alongside and sets the
 * strength of the veil that some kinds lay over the board. Init must come first, as it looks up
 * the images and sets the timings.
 */
#include "game/scenery/Weather.h"

#include "framework/app/PineAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/RandomGenerator.h"
#include "game/board/NPlayer.h"

#include <algorithm>
#include <cmath>

namespace Pine {

namespace {

constexpr float kWeatherRadiansPerDegree = 3.14159265f / 180.0f;

// The fastest spawning each kind reaches.
int MinimumSpawnInterval(enWeather kind) {
    switch (kind) {
    case WEATHER_RAIN:
        return 1;
    case WEATHER_SNOW:
        return 6;
    case WEATHER_VOLCANO:
        return 5;
    default:
        return 20;
    }
}

const char* LoopSound(enWeather kind) {
    if (kind == WEATHER_RAIN)
        return "SND_RAIN";
    if (kind == WEATHER_SANDSTORM)
        return "SND_SANDSTORM";
    return nullptr;
}

} // namespace

Weather::Weather() : pool(kPoolSize), vertices(size_t(kPoolSize) * 6) {}

Weather::~Weather() = default;

void Weather::Init(const std::vector<enWeather>& weatherKinds, int showerDurationMs, int pauseMinMs,
                   int pauseMaxMs, int latencyMs) {
    Reset();
    raindrop = GetImageByName("IMG_SH_RAINDROP", true);
    snowflake = GetImageByName("IMG_SH_SNOWFLAKE", true);
    sand = GetImageByName("IMG_SH_SAND", true);
    volcano = GetImageByName("IMG_SH_VOLCANO", true);
    cloud = GetImageByName("IMG_SH_CLOUD", true);
    currentImage = raindrop;
    kinds.assign(weatherKinds.begin(), weatherKinds.end());
    showerDuration = showerDurationMs;
    pauseMin = pauseMinMs;
    pauseMax = pauseMaxMs;
    latency = latencyMs;
    // Only the first pause is the latency; EndShower draws later ones at random between pauseMin
    // and pauseMax.
    pauseLeft = latency;
}

// Leaves kind and pauseLeft alone: StartShower sets kind before calling this, and EndShower still
// reads it afterwards.
void Weather::Reset() {
    intensity = 0;
    active = false;
    elapsed = 0;
    spawnClock = 0;
    for (Particle& particle : pool)
        particle.Kill();
    nextIndex = 0;
}

void Weather::Clear() {
    // Checked before Reset, which clears active and with it the sign that a loop may be playing.
    if (active)
        if (const char* sound = LoopSound(kind))
            NPlayer::GetInstance()->StopSoundCycled(sound);
    Reset();
    kinds.clear();
}

void Weather::StartShower(enWeather newKind) {
    if (pauseMax == 0)
        return;
    if (newKind != WEATHER_NONE) {
        minSpawnInterval = MinimumSpawnInterval(newKind);
        duration = showerDuration;
    }
    if (const char* sound = LoopSound(newKind))
        NPlayer::GetInstance()->PlaySoundCycled(sound);
    // SpawnParticle halves a cloud's random y, so a bandY of 358 puts it between 333 and 692, and
    // 0 between -25 and 334. The bottom band quarters it instead, giving about 524 to 704.
    if (newKind == WEATHER_CLOUDS)
        bandY = RandomInt(0, 1) == 0 ? 358.0f : 0.0f;
    else if (newKind == WEATHER_CLOUDS_UPPER)
        bandY = 0.0f;
    else if (newKind == WEATHER_CLOUDS_BOTTOM)
        bandY = 537.0f;
    // A successful spawn shortens this by 1 ms, so rain reaches its 1 ms minimum after 29 spawns.
    spawnInterval = 30;
    kind = newKind;
    Reset();
    // Must follow Reset, which clears it.
    active = true;
}

void Weather::EndShower() {
    Reset();
    active = false;
    if (const char* sound = LoopSound(kind))
        NPlayer::GetInstance()->StopSoundCycled(sound);
    pauseLeft = RandomInt(pauseMin, pauseMax);
}

// Takes the first dead slot at or after nextIndex, wrapping round, and fails only when the whole
// pool is alive.
bool Weather::SpawnParticle() {
    Particle* particle = nullptr;
    for (int i = 0; i < kPoolSize && !particle; i++) {
        const int index = (nextIndex + i) % kPoolSize;
        if (pool[size_t(index)].dead) {
            particle = &pool[size_t(index)];
            nextIndex = (index + 1) % kPoolSize;
        }
    }
    if (!particle)
        return false;
    Particle& p = *particle;
    int x0 = int(RandomFloat(-10, 1014));
    const int y0 = int(RandomFloat(-50, 668));
    float speed = 0, heading = 0;
    // Slots are reused, so values left by another kind must go: rain sets no wobble and clouds set
    // no spin.
    p.ax = p.ay = 0;
    p.angularVelocity = 0;
    p.spinAmplitude = p.spinFrequency = 0;
    p.wobbleAmplitude = p.wobbleFrequency = p.wobblePhase = p.wobbleOffset = 0;
    p.dieAtZeroScale = true;
    p.startY = float(y0);
    switch (kind) {
    case WEATHER_RAIN: {
        // The drops lean a little more the further left they fall.
        p.lifetime = RandomInt(1000, 1500);
        speed = RandomFloat(35, 70) * 6;
        // Ninety degrees is straight down. A drop at x = 1014 heads at about 89.8 degrees, one at
        // -10 at about 77.3.
        heading = (90 - float(1034 - x0) / 1024 * 12.5f) * kWeatherRadiansPerDegree;
        p.ax = std::cos(heading) * -150;
        p.ay = std::sin(heading) * -150;
        p.startAngle = -heading;
        // Drops starting lower are smaller: q is 0 at y = -50 and 0.5 at 668, where the scale is
        // 0.45 to 0.5.
        const float q = float(y0 + 50) / 718 * 0.5f;
        p.startScale = RandomFloat(0.95f - q, 1.0f - q);
        p.scaleVelocity = speed / 420 * -1.5f;
        p.fadeInRate = 8, p.fadeOutRate = 2;
        p.image = raindrop;
        break;
    }
    case WEATHER_SNOW:
    case WEATHER_VOLCANO: {
        const bool snow = kind == WEATHER_SNOW;
        p.lifetime = snow ? RandomInt(5000, 6000) : RandomInt(1000, 1500);
        speed = RandomFloat(7, 15) * 5;
        heading = RandomFloat(45, 135) * kWeatherRadiansPerDegree;
        p.startAngle = -45 * kWeatherRadiansPerDegree;
        p.startScale = RandomFloat(0.85f, 1.0f);
        p.scaleVelocity = speed / 75 * -0.4f;
        // Ash fades out over its last half second like the snow.
        p.fadeInRate = snow ? 8 : 4, p.fadeOutRate = 2;
        p.spinAmplitude = 45 * kWeatherRadiansPerDegree, p.spinFrequency = 3;
        p.wobbleAmplitude = 6, p.wobbleFrequency = 3;
        p.image = snow ? snowflake : volcano;
        break;
    }
    case WEATHER_SANDSTORM:
        // Sand drifts to the right, so starting further left keeps the left edge supplied.
        x0 -= 100;
        p.lifetime = RandomInt(5000, 6000);
        speed = RandomFloat(7, 15) * 20;
        heading = RandomFloat(-25, 25) * kWeatherRadiansPerDegree;
        p.startAngle = -45 * kWeatherRadiansPerDegree;
        p.startScale = RandomFloat(0.75f, 0.95f);
        p.scaleVelocity = speed / 300 * -0.2f;
        p.fadeInRate = 4, p.fadeOutRate = 4;
        p.spinAmplitude = 45 * kWeatherRadiansPerDegree, p.spinFrequency = 3;
        p.wobbleAmplitude = 6, p.wobbleFrequency = 3;
        p.image = sand;
        break;
    case WEATHER_CLOUDS:
    case WEATHER_CLOUDS_UPPER:
    case WEATHER_CLOUDS_BOTTOM:
        x0 -= 100;
        p.startY = float(y0) * (kind == WEATHER_CLOUDS_BOTTOM ? 0.25f : 0.5f) + bandY;
        p.lifetime = RandomInt(5000, 6000);
        speed = RandomFloat(7, 15) * 5 / 3;
        heading = 0;
        p.startAngle = 0;
        p.startScale = RandomFloat(0.75f, 0.95f);
        p.scaleVelocity = speed / 25 * -0.2f;
        p.fadeInRate = 4, p.fadeOutRate = 4;
        p.wobbleAmplitude = 6, p.wobbleFrequency = 3;
        p.image = cloud;
        break;
    default:
        return true; // no weather: nothing to show
    }
    p.startX = float(x0);
    p.startVX = std::cos(heading) * speed;
    p.startVY = std::sin(heading) * speed;
    // Draw uses one image for the whole batch; that holds because StartShower empties the pool, so
    // live particles share a kind.
    currentImage = p.image;
    p.Spawn();
    return true;
}

void Weather::Update(int elapsedMs) {
    if (!active) {
        if (intensity > 0)
            intensity -= float(elapsedMs) / 1000.0f;
        pauseLeft -= elapsedMs;
        // Switched off: no kind is drawn.
        if (pauseLeft < 1 && pauseMax != 0)
            StartShower(kinds.GetRandom(WEATHER_RAIN));
        return;
    }
    if (elapsed < duration) {
        elapsed += elapsedMs;
        // Full in half a second, where the fade takes about one; it may overshoot 1 by a frame's
        // step.
        if (intensity < 1)
            intensity += 2.0f * float(elapsedMs) / 1000.0f;
        // With 70 ms due and an interval of 30, the loop spawns at 30 and again 29 later, and the
        // remaining 11 ms carry over to the next frame.
        int due = elapsed - spawnClock;
        bool failed = false;
        while (due > spawnInterval) {
            spawnClock += spawnInterval;
            due -= spawnInterval;
            // Once the pool is full the clock still advances, so missed spawns are dropped rather
            // than caught up later.
            if (failed || kind == WEATHER_NONE)
                continue;
            failed = !SpawnParticle();
            // The floor of 1 keeps the loop finite, as an interval of 0 would never use up the
            // time due.
            if (!failed)
                spawnInterval = std::max(spawnInterval - 1, std::max(minSpawnInterval, 1));
        }
    } else {
        if (intensity > 0)
            intensity -= float(elapsedMs) / 1000.0f;
        bool anyAlive = false;
        for (const Particle& particle : pool)
            anyAlive = anyAlive || !particle.dead;
        // Waiting for the last particle avoids cutting any off, since EndShower's Reset kills the
        // pool.
        if (!anyAlive) {
            EndShower();
            return;
        }
    }
    // A dead particle's update does nothing; the pool holds plain particles.
    for (Particle& particle : pool)
        if (!particle.dead)
            particle.Particle::Update(elapsedMs);
}

void Weather::Draw(Graphics* graphics) {
    if (intensity > 0) {
        const Color saved = graphics->GetColor();
        // At full intensity the veil's alpha is 40 of 255; kinds that leave the veil at alpha 0
        // draw none.
        const int a = int(intensity * 40);
        Color veil(255, 255, 255, 0);
        switch (kind) {
        case WEATHER_RAIN:
        case WEATHER_VOLCANO:
            veil = Color(0, 0, 0, a);
            break;
        case WEATHER_SNOW:
            graphics->SetDrawMode(0);
            veil = Color(255, 255, 255, a);
            break;
        case WEATHER_CLOUDS_BOTTOM:
            graphics->SetDrawMode(0);
            break;
        default:
            break;
        }
        graphics->SetColor(veil);
        if (veil.alpha > 0)
            graphics->FillRect(0, 0, 1024, 718);
        graphics->SetDrawMode(1);
        graphics->SetColor(saved);
    }
    if (!active)
        return;
    graphics->PushState();
    graphics->SetColor(Color(255, 255, 255, 255));
    graphics->SetColorizeImages(true);
    graphics->SetLinearFilter(true);
    // The quads are written where they are drawn from, not copied there: only the first ones,
    // this frame's, are drawn.
    vertices.resize(pool.size() * 6);
    size_t used = 0;
    // A particle without a quad leaves its place to the next, so the batch has no gaps.
    for (const Particle& particle : pool)
        if (particle.GetQuad(vertices.data() + used))
            used += 6;
    if (used)
        graphics->DrawTrianglesTex(currentImage, vertices.data(), int(used / 3));
    graphics->PopState();
}

} // namespace Pine
