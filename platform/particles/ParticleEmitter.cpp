#include "platform/particles/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr float kDegrees = 3.14159265358979f / 180.0f;

void advanceParticle(float& x, float& y, float& vx, float& vy, float h, float gx, float gy,
                     float dragFactor) {
    vx = (vx + gx * h) * dragFactor;
    vy = (vy + gy * h) * dragFactor;
    x += vx * h;
    y += vy * h;
}

} // namespace

ParticleEmitter::ParticleEmitter(std::shared_ptr<ParticleLibraryCore> libraryCore,
                                 std::shared_ptr<ParticleFileData> fileData,
                                 const ParticleEmitterDescription* description, uint32_t emitterSeed)
    : core(std::move(libraryCore)), data(std::move(fileData)), d(description), seed(emitterSeed),
      random(emitterSeed) {
    particles.reserve(size_t(d->maxParticles));
    Reset();
}

ParticleEmitter::~ParticleEmitter() {
    delete vertices;
}

void ParticleEmitter::Reset() {
    particles.clear();
    clock = 0;
    nextEmission = d->rate > 0 ? d->delay : kNever;
    nextBurst = d->burst > 0 ? d->delay : kNever;
    placed = false;
    spawning = false;
    random.setSeed(seed);
}

void ParticleEmitter::SetRandomSeed(uint32_t newSeed) {
    seed = newSeed;
    random.setSeed(seed);
}

void ParticleEmitter::Prepare(float time, float dt) {
    (void)time;
    (void)dt;
}

double ParticleEmitter::windowEnd() const {
    return d->duration < 0 ? kNever : double(d->delay) + double(d->duration);
}

bool ParticleEmitter::emissionPending() const {
    double end = windowEnd();
    return nextEmission < end || nextBurst < end;
}

int ParticleEmitter::HasParticles() const {
    return !particles.empty() || (spawning && emissionPending()) ? 1 : 0;
}

int ParticleEmitter::GetNumParticles() const {
    return int(particles.size());
}

void ParticleEmitter::MoveAndAdvance(float time, float dt, float x, float y, float z, bool spawn) {
    (void)time;
    (void)z;
    float toX = x + d->offsetX;
    float toY = y + d->offsetY;
    if (!placed) {
        lastX = toX;
        lastY = toY;
        placed = true;
    }
    spawning = spawn;
    double total = double(dt);
    if (!(total > 0)) {
        lastX = toX;
        lastY = toY;
        return;
    }
    total = std::min(total, kMaxStep);
    int steps = int(std::ceil(total / kMaxSubStep));
    double h = total / steps;
    float fromX = lastX, fromY = lastY;
    for (int i = 0; i < steps; ++i) {
        float a = float(i) / float(steps), b = float(i + 1) / float(steps);
        step(h, fromX + (toX - fromX) * a, fromY + (toY - fromY) * a, fromX + (toX - fromX) * b,
             fromY + (toY - fromY) * b, spawn);
    }
    lastX = toX;
    lastY = toY;
}

void ParticleEmitter::step(double h, float fromX, float fromY, float toX, float toY, bool spawn) {
    const float hf = float(h);
    const float dragFactor = d->drag > 0 ? std::exp(-d->drag * hf) : 1.0f;
    size_t kept = 0;
    for (size_t i = 0; i < particles.size(); ++i) {
        Particle& p = particles[i];
        p.age += hf;
        if (p.age >= p.life)
            continue;
        advanceParticle(p.x, p.y, p.vx, p.vy, hf, d->gravityX, d->gravityY, dragFactor);
        p.angle += p.spin * hf;
        particles[kept++] = p;
    }
    particles.resize(kept);

    const double start = clock;
    const double end = clock + h;
    const double stop = std::min(end, windowEnd());
    // Bursts and steady emission, each at its own moment inside the step.
    while (nextBurst < end) {
        if (nextBurst >= windowEnd()) {
            nextBurst = kNever;
            break;
        }
        if (spawn)
            for (int n = 0; n < d->burst; ++n)
                spawnAt(nextBurst, start, h, fromX, fromY, toX, toY);
        nextBurst = d->burstInterval > 0 ? nextBurst + d->burstInterval : kNever;
    }
    if (nextEmission < end) {
        double interval = 1.0 / double(d->rate);
        if (spawn) {
            while (nextEmission < stop) {
                spawnAt(nextEmission, start, h, fromX, fromY, toX, toY);
                nextEmission += interval;
            }
        } else if (nextEmission < stop) {
            nextEmission += std::ceil((stop - nextEmission) / interval) * interval;
        }
        if (nextEmission >= windowEnd())
            nextEmission = kNever;
    }
    clock = end;
}

void ParticleEmitter::spawnAt(double eventTime, double stepStart, double h, float fromX, float fromY,
                              float toX, float toY) {
    if (particles.size() >= size_t(d->maxParticles))
        return;
    float u = float(std::clamp((eventTime - stepStart) / h, 0.0, 1.0));
    Particle p{};
    p.x = fromX + (toX - fromX) * u;
    p.y = fromY + (toY - fromY) * u;
    switch (d->shape) {
    case EmitterShape::Point:
        break;
    case EmitterShape::Circle: {
        float r = d->radius * std::sqrt(random.unit());
        float a = random.range(0, 2 * 3.14159265f);
        p.x += r * std::cos(a);
        p.y += r * std::sin(a);
        break;
    }
    case EmitterShape::Ring: {
        float a = random.range(0, 2 * 3.14159265f);
        p.x += d->radius * std::cos(a);
        p.y += d->radius * std::sin(a);
        break;
    }
    case EmitterShape::Rect:
        p.x += random.range(-0.5f, 0.5f) * d->width;
        p.y += random.range(-0.5f, 0.5f) * d->height;
        break;
    case EmitterShape::Line:
        p.x += random.range(-0.5f, 0.5f) * d->width;
        break;
    }
    float angle = (d->angle + random.range(-0.5f, 0.5f) * d->spread) * kDegrees;
    float speed = random.range(d->speedMin, d->speedMax);
    p.vx = std::cos(angle) * speed;
    p.vy = -std::sin(angle) * speed;
    p.life = random.range(d->lifeMin, d->lifeMax);
    float scale = 1.0f + random.range(-d->sizeRandom, d->sizeRandom);
    p.sizeStart = d->sizeStart * scale;
    p.sizeEnd = d->sizeEnd * scale;
    p.angle = random.range(d->rotationMin, d->rotationMax);
    p.spin = random.range(d->spinMin, d->spinMax);
    // Born part-way through the step: catch up on the rest of it.
    float age = float((1.0 - double(u)) * h);
    if (age >= p.life)
        return;
    p.age = age;
    advanceParticle(p.x, p.y, p.vx, p.vy, age, d->gravityX, d->gravityY,
                    d->drag > 0 ? std::exp(-d->drag * age) : 1.0f);
    p.angle += p.spin * age;
    particles.push_back(p);
}

void ParticleEmitter::Render() {
    namespace G = PyroParticles::PyroGraphics;
    G::IDevice* device = core->device;
    if (!device || particles.empty())
        return;
    if (!vertices || verticesDevice != device) {
        delete vertices;
        vertices = nullptr;
        if (device->CreateVertexBuffer(&vertices, uint32_t(d->maxParticles) * 4, G::kVertexSize,
                                       G::kVertexFormat, 0) != 0 ||
            !vertices) {
            vertices = nullptr;
            return;
        }
        verticesDevice = device;
    }
    if (vertices->Lock() != 0)
        return;
    auto* out = static_cast<uint8_t*>(vertices->GetData());
    if (!out) {
        vertices->Unlock();
        return;
    }
    static constexpr float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    static constexpr float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float zero = 0.0f, one = 1.0f;
    const size_t last = d->colors.size() - 1;
    for (const Particle& p : particles) {
        float f = std::clamp(p.age / p.life, 0.0f, 1.0f);
        float half = 0.5f * (p.sizeStart + (p.sizeEnd - p.sizeStart) * f);
        uint32_t color = d->colors[size_t(f * float(last) + 0.5f)];
        float c = std::cos(p.angle * kDegrees) * half;
        float s = std::sin(p.angle * kDegrees) * half;
        for (int k = 0; k < 4; ++k) {
            // Counter-clockwise on screen, where y grows downward.
            float vx = p.x + corners[k][0] * c + corners[k][1] * s;
            float vy = p.y - corners[k][0] * s + corners[k][1] * c;
            std::memcpy(out + G::kOffsetX, &vx, 4);
            std::memcpy(out + G::kOffsetY, &vy, 4);
            std::memcpy(out + G::kOffsetZ, &zero, 4);
            std::memcpy(out + G::kOffsetW, &one, 4);
            std::memcpy(out + G::kOffsetColor, &color, 4);
            std::memcpy(out + G::kOffsetU, &uvs[k][0], 4);
            std::memcpy(out + G::kOffsetV, &uvs[k][1], 4);
            out += G::kVertexSize;
        }
    }
    vertices->Unlock();
    device->SetRenderState(G::kRenderStateAdditive, d->additive ? 1 : 0);
    device->SetTexture(0, size_t(d->texture) < data->textures.size() ? data->textures[size_t(d->texture)]
                                                                     : nullptr);
    device->RenderQuads(vertices, 0, uint32_t(particles.size()), 0);
}

} // namespace platform
