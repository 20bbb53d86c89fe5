#include "platform/particles/ParticleEmitter.h"

#include <algorithm>
#include <bit>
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

// The one test of death everywhere: a particle lives while its age is below its life.
inline bool isDead(float age, float life) {
    return age >= life;
}

// Two floats side by side, as one 8-byte value (the device's layout is little-endian).
static_assert(std::endian::native == std::endian::little);
constexpr uint64_t floatPair(float first, float second) {
    return uint64_t(std::bit_cast<uint32_t>(first)) | uint64_t(std::bit_cast<uint32_t>(second)) << 32;
}

// One corner of a quad as the device reads it: z 0 and w 1, then the corner's texture coordinates.
inline void putCorner(uint8_t* to, float x, float y, uint32_t color, uint64_t uv) {
    namespace G = PyroParticles::PyroGraphics;
    static_assert(G::kOffsetW == G::kOffsetZ + 4 && G::kOffsetV == G::kOffsetU + 4);
    static_assert(G::kOffsetY == G::kOffsetX + 4 && G::kOffsetZ == G::kOffsetY + 4);
    const float head[4] = {x, y, 0.0f, 1.0f};
    std::memcpy(to + G::kOffsetX, head, sizeof head);
    std::memcpy(to + G::kOffsetColor, &color, 4);
    std::memcpy(to + G::kOffsetU, &uv, 8);
}

// Moves every particle of `count` slots (a multiple of four) on by h seconds, as advanceParticle
// does, and turns it; returns how many are alive after it. Each slot's sums are the same, bit for
// bit, whether worked four at a time or one by one.
#if defined(__GNUC__)
typedef float Floats4 __attribute__((vector_size(16)));
typedef int32_t Ints4 __attribute__((vector_size(16)));

inline Floats4 load4(const float* from) {
    Floats4 v;
    std::memcpy(&v, from, sizeof v);
    return v;
}

inline void store4(float* to, Floats4 v) {
    std::memcpy(to, &v, sizeof v);
}

size_t advanceSlots(size_t count, float h, float pullX, float pullY, float dragFactor, float* x, float* y,
                    float* vx, float* vy, float* age, const float* life, float* angle, const float* spin) {
    const Floats4 h4 = {h, h, h, h}, pullX4 = {pullX, pullX, pullX, pullX},
                  pullY4 = {pullY, pullY, pullY, pullY},
                  drag4 = {dragFactor, dragFactor, dragFactor, dragFactor};
    Ints4 alive = {0, 0, 0, 0};
    for (size_t i = 0; i < count; i += 4) {
        const Floats4 newAge = load4(age + i) + h4;
        store4(age + i, newAge);
        const Floats4 newVX = (load4(vx + i) + pullX4) * drag4;
        const Floats4 newVY = (load4(vy + i) + pullY4) * drag4;
        store4(vx + i, newVX);
        store4(vy + i, newVY);
        store4(x + i, load4(x + i) + newVX * h4);
        store4(y + i, load4(y + i) + newVY * h4);
        store4(angle + i, load4(angle + i) + load4(spin + i) * h4);
        // Comparisons give -1 where true: one more for each slot that is not dead.
        alive -= ~(newAge >= load4(life + i));
    }
    return size_t(alive[0]) + size_t(alive[1]) + size_t(alive[2]) + size_t(alive[3]);
}
#else
size_t advanceSlots(size_t count, float h, float pullX, float pullY, float dragFactor, float* x, float* y,
                    float* vx, float* vy, float* age, const float* life, float* angle, const float* spin) {
    size_t alive = 0;
    for (size_t i = 0; i < count; ++i) {
        age[i] += h;
        vx[i] = (vx[i] + pullX) * dragFactor;
        vy[i] = (vy[i] + pullY) * dragFactor;
        x[i] += vx[i] * h;
        y[i] += vy[i] * h;
        angle[i] += spin[i] * h;
        alive += isDead(age[i], life[i]) ? 0 : 1;
    }
    return alive;
}
#endif

} // namespace

ParticleEmitter::ParticleEmitter(std::shared_ptr<ParticleLibraryCore> libraryCore,
                                 std::shared_ptr<ParticleFileData> fileData,
                                 const ParticleEmitterDescription* description, uint32_t emitterSeed)
    : core(std::move(libraryCore)), data(std::move(fileData)), d(description), seed(emitterSeed),
      random(emitterSeed) {
    // Room for dead slots beside the most particles there may be, so that a full emitter is not
    // packed at every birth.
    const size_t most = size_t(std::max(d->maxParticles, 0));
    capacity = (most + most / 4 + 8 + 3) & ~size_t(3);
    store = std::make_unique<float[]>(capacity * kFields);
    Reset();
}

void ParticleEmitter::Reset() {
    clearSlots(0);
    slots = live = 0;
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
    return live > 0 || (spawning && emissionPending()) ? 1 : 0;
}

int ParticleEmitter::GetNumParticles() const {
    return int(live);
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

void ParticleEmitter::clearSlots(size_t first) {
    const size_t end = std::min((slots + 3) & ~size_t(3), capacity);
    if (first >= end)
        return;
    // Age 0 and life 0: dead.
    for (int f = 0; f < kFields; ++f)
        std::fill(field(Field(f)) + first, field(Field(f)) + end, 0.0f);
}

void ParticleEmitter::pack() {
    const float* age = field(kAge);
    const float* life = field(kLife);
    size_t kept = 0;
    for (size_t i = 0; i < slots; ++i) {
        if (isDead(age[i], life[i]))
            continue;
        if (kept != i)
            for (int f = 0; f < kFields; ++f)
                field(Field(f))[kept] = field(Field(f))[i];
        ++kept;
    }
    clearSlots(kept);
    slots = kept;
    live = kept;
}

void ParticleEmitter::step(double h, float fromX, float fromY, float toX, float toY, bool spawn) {
    const float hf = float(h);
    const float dragFactor = d->drag > 0 ? std::exp(-d->drag * hf) : 1.0f;
    // Whole blocks of four slots, four at a time; the dead slots move too, which is harmless, and
    // stay dead, as their age only grows.
    live = advanceSlots((slots + 3) & ~size_t(3), hf, d->gravityX * hf, d->gravityY * hf, dragFactor,
                        field(kX), field(kY), field(kVX), field(kVY), field(kAge), field(kLife),
                        field(kAngle), field(kSpin));
    // Packed once the dead are a quarter as many as the living (and more than two): each survivor
    // moves now and then, not every step.
    if (slots - live > live / 4 + 2)
        pack();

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
    if (live >= size_t(d->maxParticles))
        return;
    float u = float(std::clamp((eventTime - stepStart) / h, 0.0, 1.0));
    struct {
        float x, y, vx, vy, age, life, sizeStart, sizeEnd, angle, spin;
    } p{};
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
    if (isDead(age, p.life))
        return;
    p.age = age;
    advanceParticle(p.x, p.y, p.vx, p.vy, age, d->gravityX, d->gravityY,
                    d->drag > 0 ? std::exp(-d->drag * age) : 1.0f);
    p.angle += p.spin * age;
    if (slots == capacity)
        pack();
    const size_t i = slots++;
    field(kX)[i] = p.x;
    field(kY)[i] = p.y;
    field(kVX)[i] = p.vx;
    field(kVY)[i] = p.vy;
    field(kAge)[i] = p.age;
    field(kLife)[i] = p.life;
    field(kSizeStart)[i] = p.sizeStart;
    field(kSizeEnd)[i] = p.sizeEnd;
    field(kAngle)[i] = p.angle;
    field(kSpin)[i] = p.spin;
    ++live;
}

void ParticleEmitter::Render() {
    namespace G = PyroParticles::PyroGraphics;
    G::IDevice* device = core->device;
    if (!device || live == 0)
        return;
    G::IVertexBuffer* vertices = core->quadBuffer(uint32_t(std::max(d->maxParticles, 0)));
    if (!vertices || vertices->Lock() != 0)
        return;
    auto* out = static_cast<uint8_t*>(vertices->GetData());
    if (!out) {
        vertices->Unlock();
        return;
    }
    const float* const x = field(kX);
    const float* const y = field(kY);
    const float* const age = field(kAge);
    const float* const life = field(kLife);
    const float* const sizeStart = field(kSizeStart);
    const float* const sizeEnd = field(kSizeEnd);
    const float* const angle = field(kAngle);
    const size_t last = d->colors.size() - 1;
    for (size_t i = 0; i < slots; ++i) {
        if (isDead(age[i], life[i]))
            continue;
        float f = std::clamp(age[i] / life[i], 0.0f, 1.0f);
        float half = 0.5f * (sizeStart[i] + (sizeEnd[i] - sizeStart[i]) * f);
        uint32_t color = d->colors[size_t(f * float(last) + 0.5f)];
        float turn = angle[i] * kDegrees;
        float c, s;
        if (turn == 0) {
            // Most particles never turn: the cosine of 0 is 1 and its sine is the angle itself (0
            // or -0).
            c = half;
            s = turn * half;
        } else {
            c = std::cos(turn) * half;
            s = std::sin(turn) * half;
        }
        // Corners at (-1, -1), (1, -1), (1, 1), (-1, 1) turned by the angle: counter-clockwise on
        // screen, where y grows downward.
        const float px = x[i], py = y[i];
        constexpr uint32_t size = PyroParticles::PyroGraphics::kVertexSize;
        putCorner(out, px - c - s, py + s - c, color, floatPair(0, 0));
        putCorner(out + size, px + c - s, py - s - c, color, floatPair(1, 0));
        putCorner(out + 2 * size, px + c + s, py - s + c, color, floatPair(1, 1));
        putCorner(out + 3 * size, px - c + s, py + s + c, color, floatPair(0, 1));
        out += 4 * size;
    }
    vertices->Unlock();
    device->SetRenderState(G::kRenderStateAdditive, d->additive ? 1 : 0);
    device->SetTexture(0, size_t(d->texture) < data->textures.size() ? data->textures[size_t(d->texture)]
                                                                     : nullptr);
    device->RenderQuads(vertices, 0, uint32_t(live), 0);
}

} // namespace platform
