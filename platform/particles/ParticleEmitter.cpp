#include "platform/particles/ParticleEmitter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace platform {

namespace {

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

// Moves every particle of `count` slots (a multiple of four) on by h seconds, as advanceParticle
// does, and turns it where the emitter's particles turn; returns how many are alive after it.
// Each slot's sums are the same, bit for bit, whether worked four at a time or one by one.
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

template <bool kTurns>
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
        if constexpr (kTurns)
            store4(angle + i, load4(angle + i) + load4(spin + i) * h4);
        // Comparisons give -1 where true: one more for each slot that is not dead.
        alive -= ~(newAge >= load4(life + i));
    }
    return size_t(alive[0]) + size_t(alive[1]) + size_t(alive[2]) + size_t(alive[3]);
}
#else
template <bool kTurns>
size_t advanceSlots(size_t count, float h, float pullX, float pullY, float dragFactor, float* x, float* y,
                    float* vx, float* vy, float* age, const float* life, float* angle, const float* spin) {
    size_t alive = 0;
    for (size_t i = 0; i < count; ++i) {
        age[i] += h;
        vx[i] = (vx[i] + pullX) * dragFactor;
        vy[i] = (vy[i] + pullY) * dragFactor;
        x[i] += vx[i] * h;
        y[i] += vy[i] * h;
        if constexpr (kTurns)
            angle[i] += spin[i] * h;
        alive += isDead(age[i], life[i]) ? 0 : 1;
    }
    return alive;
}
#endif

// The cosine and sine of angles in degrees, four at a time, without a call into the C library for
// each particle: whole quarter turns are taken off in degrees, which is exact in floats, and what
// is left, at most 45 degrees, goes through short series good to a rounding step or two. An angle
// of 0 gives exactly 1 and 0 (-0 for -0), as most particles never turn. The same on every system.
constexpr float kSine[4] = {-1.0f / 6, 1.0f / 120, -1.0f / 5040, 1.0f / 362880};
constexpr float kCosine[4] = {-1.0f / 2, 1.0f / 24, -1.0f / 720, 1.0f / 40320};
// Adding and taking away 1.5 * 2^23 rounds a float to a whole number.
constexpr float kRoundingShift = 12582912.0f;
// Turns beyond this many degrees (never met in an effect) go to the C library.
constexpr float kLargestTurn = 1.0e6f;

#if defined(__GNUC__)
using Block4 = Floats4;

// The series' constants, each over four lanes. The compiler would otherwise spread each scalar
// over four lanes at every use; handed over from memory it cannot see into, they are used as
// they are.
struct TurnTerms {
    Floats4 ninetieth, shift, ninety, degree, one, sine[4], cosine[4];
};

inline void hideTurnTerms(TurnTerms& terms) {
    const auto spread = [](float value) { return Floats4{value, value, value, value}; };
    terms = {spread(1.0f / 90.0f),
             spread(kRoundingShift),
             spread(90.0f),
             spread(kDegrees),
             spread(1.0f),
             {spread(kSine[0]), spread(kSine[1]), spread(kSine[2]), spread(kSine[3])},
             {spread(kCosine[0]), spread(kCosine[1]), spread(kCosine[2]), spread(kCosine[3])}};
    asm("" : "+m"(terms));
}

void turnOf4(const float* degrees, const TurnTerms& t, Block4& cosine, Block4& sine) {
    const Floats4 given = load4(degrees);
    // Out of reach (or not a number): 0 here, the C library's below.
    const Ints4 inReach = (given <= kLargestTurn) & (given >= -kLargestTurn);
    const Floats4 a = (Floats4)((Ints4)given & inReach);
    const Floats4 quarters = (a * t.ninetieth + t.shift) - t.shift;
    const Floats4 r = (a - quarters * t.ninety) * t.degree;
    const Floats4 r2 = r * r;
    const Floats4 s = r + r * r2 * (t.sine[0] + r2 * (t.sine[1] + r2 * (t.sine[2] + r2 * t.sine[3])));
    const Floats4 c = t.one + r2 * (t.cosine[0] + r2 * (t.cosine[1] + r2 * (t.cosine[2] + r2 * t.cosine[3])));
    // sin(r + q 90) and cos(r + q 90) by the quarter q: odd quarters swap the two, and the signs
    // follow the quadrant.
    // The quarter's bits moved into place: bit 0 spread over the lane (all ones when odd), bit 1
    // into the sign bit.
    const Ints4 q = __builtin_convertvector(quarters, Ints4);
    const Ints4 odd = (q << 31) >> 31;
    const Ints4 sineSign = (q & 2) << 30;
    const Ints4 cosineSign = ((q + 1) & 2) << 30;
    const Ints4 sBits = (Ints4)s, cBits = (Ints4)c;
    const Ints4 swapped = (sBits ^ cBits) & odd;
    sine = (Floats4)(sBits ^ swapped ^ sineSign);
    cosine = (Floats4)(cBits ^ swapped ^ cosineSign);
    // One test for the four lanes, which are all in reach but for a turn never met in an effect.
    const Ints4 pairs = inReach & __builtin_shufflevector(inReach, inReach, 2, 3, 0, 1);
    if (__builtin_expect((pairs[0] & pairs[1]) == 0, 0))
        for (int k = 0; k < 4; ++k)
            if (!inReach[k]) {
                cosine[k] = std::cos(given[k] * kDegrees);
                sine[k] = std::sin(given[k] * kDegrees);
            }
}
#else
struct Block4 {
    float values[4];
    float& operator[](int k) { return values[k]; }
};

struct TurnTerms {};

inline void hideTurnTerms(TurnTerms&) {}

void turnOf4(const float* degrees, const TurnTerms&, Block4& cosine, Block4& sine) {
    for (int k = 0; k < 4; ++k) {
        const float a = degrees[k];
        if (!(std::fabs(a) <= kLargestTurn)) {
            cosine[k] = std::cos(a * kDegrees);
            sine[k] = std::sin(a * kDegrees);
            continue;
        }
        const float quarters = (a * (1.0f / 90.0f) + kRoundingShift) - kRoundingShift;
        const float r = (a - quarters * 90.0f) * kDegrees;
        const float r2 = r * r;
        const float s = r + r * r2 * (kSine[0] + r2 * (kSine[1] + r2 * (kSine[2] + r2 * kSine[3])));
        const float c = 1.0f + r2 * (kCosine[0] + r2 * (kCosine[1] + r2 * (kCosine[2] + r2 * kCosine[3])));
        const int32_t q = int32_t(quarters);
        float turnedSine = q & 1 ? c : s, turnedCosine = q & 1 ? s : c;
        sine[k] = q & 2 ? -turnedSine : turnedSine;
        cosine[k] = (q + 1) & 2 ? -turnedCosine : turnedCosine;
    }
}
#endif

// Whether four angles are all +0 (their bits all zero), tested in one register: read back as
// whole words from a vector just written, they would wait for the write to reach memory.
inline bool unturned4(const float* degrees) {
#if defined(__GNUC__) && defined(__SSE2__)
    const Ints4 bits = (Ints4)load4(degrees);
    return __builtin_ia32_movmskps((Floats4)(bits == 0)) == 15;
#else
    uint64_t turned[2];
    std::memcpy(turned, degrees, sizeof turned);
    return (turned[0] | turned[1]) == 0;
#endif
}

// Four slots' quads, each written only where `alive` says (a bit a slot), in the colour its index
// picks from `colors`: corners at (-1, -1), (1, -1), (1, 1), (-1, 1) turned and scaled by (c, s)
// about (x, y), counter-clockwise on screen, where y grows downward. Only each corner's position and
// colour are written: the rest of every corner (z, w and its texture coordinates) is in the buffer
// from its making. Each corner sums in the same order in the vector and the plain forms, so the two
// give the same bits.
#if defined(__GNUC__)
template <bool kTurns>
inline uint8_t* putQuads4(uint8_t* to, const float* px, const float* py, Floats4 c, Floats4 s,
                          const int32_t colorIndex[4], const uint32_t* colors, unsigned alive) {
    namespace G = PyroParticles::PyroGraphics;
    static_assert(G::kOffsetY == G::kOffsetX + 4);
    typedef float Floats2 __attribute__((vector_size(8)));
    const Floats4 x = load4(px), y = load4(py);
    Floats4 x0, y0, x1, y1, x2, y2, x3, y3;
    if constexpr (kTurns) {
        const Floats4 xLess = x - c, xMore = x + c, yMore = y + s, yLess = y - s;
        x0 = xLess - s, y0 = yMore - c, x1 = xMore - s, y1 = yLess - c;
        x2 = xMore + s, y2 = yLess + c, x3 = xLess + s, y3 = yMore + c;
    } else {
        // The sums above with a sine of +0, but for the sign of a zero result.
        (void)s;
        const Floats4 xLess = x - c, xMore = x + c, yLess = y - c, yMore = y + c;
        x0 = xLess, y0 = yLess, x1 = xMore, y1 = yLess, x2 = xMore, y2 = yMore, x3 = xLess, y3 = yMore;
    }
    // Each corner's (x, y) pairs: slots 0 and 1 in the low, 2 and 3 in the high pair of pairs.
    const Floats4 low[4] = {
        __builtin_shufflevector(x0, y0, 0, 4, 1, 5), __builtin_shufflevector(x1, y1, 0, 4, 1, 5),
        __builtin_shufflevector(x2, y2, 0, 4, 1, 5), __builtin_shufflevector(x3, y3, 0, 4, 1, 5)};
    const Floats4 high[4] = {
        __builtin_shufflevector(x0, y0, 2, 6, 3, 7), __builtin_shufflevector(x1, y1, 2, 6, 3, 7),
        __builtin_shufflevector(x2, y2, 2, 6, 3, 7), __builtin_shufflevector(x3, y3, 2, 6, 3, 7)};
    for (int k = 0; k < 4; ++k) {
        if (!(alive & (1u << k)))
            continue;
        const Floats4* pairs = k < 2 ? low : high;
        const uint32_t color = colors[colorIndex[k]];
        for (int corner = 0; corner < 4; ++corner, to += G::kVertexSize) {
            const Floats2 position = k % 2 == 0 ? __builtin_shufflevector(pairs[corner], pairs[corner], 0, 1)
                                                : __builtin_shufflevector(pairs[corner], pairs[corner], 2, 3);
            std::memcpy(to + G::kOffsetX, &position, 8);
            std::memcpy(to + G::kOffsetColor, &color, 4);
        }
    }
    return to;
}
#else
inline void putCorner(uint8_t* to, float x, float y, uint32_t color) {
    namespace G = PyroParticles::PyroGraphics;
    std::memcpy(to + G::kOffsetX, &x, 4);
    std::memcpy(to + G::kOffsetY, &y, 4);
    std::memcpy(to + G::kOffsetColor, &color, 4);
}

inline void putQuad(uint8_t* to, float px, float py, float c, float s, uint32_t color) {
    constexpr uint32_t size = PyroParticles::PyroGraphics::kVertexSize;
    putCorner(to, px - c - s, py + s - c, color);
    putCorner(to + size, px + c - s, py - s - c, color);
    putCorner(to + 2 * size, px + c + s, py - s + c, color);
    putCorner(to + 3 * size, px - c + s, py + s + c, color);
}

template <bool kTurns>
inline uint8_t* putQuads4(uint8_t* to, const float* px, const float* py, Block4 c, Block4 s,
                          const int32_t colorIndex[4], const uint32_t* colors, unsigned alive) {
    for (int k = 0; k < 4; ++k)
        if (alive & (1u << k)) {
            if constexpr (kTurns) {
                putQuad(to, px[k], py[k], c[k], s[k], colors[colorIndex[k]]);
            } else {
                constexpr uint32_t size = PyroParticles::PyroGraphics::kVertexSize;
                const uint32_t color = colors[colorIndex[k]];
                putCorner(to, px[k] - c[k], py[k] - c[k], color);
                putCorner(to + size, px[k] + c[k], py[k] - c[k], color);
                putCorner(to + 2 * size, px[k] + c[k], py[k] + c[k], color);
                putCorner(to + 3 * size, px[k] - c[k], py[k] + c[k], color);
            }
            to += 4 * PyroParticles::PyroGraphics::kVertexSize;
        }
    return to;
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
    mostSlots = (most + most / 4 + 8 + kLineFloats - 1) & ~(kLineFloats - 1);
    // An emitter whose particles neither start turned nor spin keeps every angle at +0 (a range of
    // zeros draws +0): it keeps no angles.
    turns = !(d->rotationMin == 0 && d->rotationMax == 0 && d->spinMin == 0 && d->spinMax == 0);
    // The arrays start with room for as many particles as the emitter is expected to keep alive
    // (its rate times the longest life, and a burst) and a quarter as many dead, and grow when
    // that is short. A burning level steps and draws hundreds of small emitters a frame, most far
    // below their most particles: arrays made for the most spread those few particles over twice
    // the memory and more, and the frame ran slower for it, though it read no more of it. Made with
    // the emitter, they mostly lie beside it in memory.
    const double expected = (double(d->rate) * double(d->lifeMax) + double(d->burst)) * 1.25 + 4;
    grow(std::max(kLineFloats, expected > 0 ? size_t(std::min(expected, double(mostSlots))) : 0));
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
    const float fromX = lastX, fromY = lastY;
    // A step no longer than a sub-step, as a frame's is, goes in one: the sums the loop below
    // makes for a single sub-step, without its divisions.
    if (total <= kMaxSubStep) {
        step(total, fromX + (toX - fromX) * 0.0f, fromY + (toY - fromY) * 0.0f, fromX + (toX - fromX),
             fromY + (toY - fromY), spawn);
        lastX = toX;
        lastY = toY;
        return;
    }
    int steps = int(std::ceil(total / kMaxSubStep));
    double h = total / steps;
    for (int i = 0; i < steps; ++i) {
        float a = float(i) / float(steps), b = float(i + 1) / float(steps);
        step(h, fromX + (toX - fromX) * a, fromY + (toY - fromY) * a, fromX + (toX - fromX) * b,
             fromY + (toY - fromY) * b, spawn);
    }
    lastX = toX;
    lastY = toY;
}

void ParticleEmitter::grow(size_t wanted) {
    // Each quantity's array starts a cache line of its own, so that a small emitter's particles
    // take as few lines as they can: a frame of a level full of small emitters reads them all.
    wanted = std::min((wanted + kLineFloats - 1) & ~(kLineFloats - 1), mostSlots);
    auto grown = std::make_unique<float[]>(wanted * fieldCount() + kLineFloats);
    float* grownFields = grown.get();
    while (reinterpret_cast<uintptr_t>(grownFields) % 64 != 0)
        ++grownFields;
    // The slots after the last in use stay empty (age 0, life 0: dead), as the new arrays start.
    for (size_t f = 0; f < fieldCount(); ++f)
        std::copy(field(Field(f)), field(Field(f)) + slots, grownFields + f * wanted);
    store = std::move(grown);
    fields = grownFields;
    capacity = wanted;
}

void ParticleEmitter::clearSlots(size_t first) {
    const size_t end = std::min((slots + 3) & ~size_t(3), capacity);
    if (first >= end)
        return;
    // Age 0 and life 0: dead.
    for (size_t f = 0; f < fieldCount(); ++f)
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
            for (size_t f = 0; f < fieldCount(); ++f)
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
    live = (turns ? advanceSlots<true> : advanceSlots<false>)((slots + 3) & ~size_t(3), hf, d->gravityX * hf,
                                                              d->gravityY * hf, dragFactor, field(kX),
                                                              field(kY), field(kVX), field(kVY), field(kAge),
                                                              field(kLife), turns ? field(kAngle) : nullptr,
                                                              turns ? field(kSpin) : nullptr);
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
        float x, y, vx, vy, age, life, scale, angle, spin;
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
    p.scale = 1.0f + random.range(-d->sizeRandom, d->sizeRandom);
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
    // The arrays grow by half, a cache line at the least, up to room for the most particles
    // there may be and a quarter as many dead; only then are the full slots packed at a birth.
    if (slots == capacity) {
        if (capacity < mostSlots)
            grow(capacity + std::max(capacity / 2, kLineFloats));
        else
            pack();
    }
    const size_t i = slots++;
    field(kX)[i] = p.x;
    field(kY)[i] = p.y;
    field(kVX)[i] = p.vx;
    field(kVY)[i] = p.vy;
    field(kAge)[i] = p.age;
    field(kLife)[i] = p.life;
    field(kScale)[i] = p.scale;
    if (turns) {
        field(kAngle)[i] = p.angle;
        field(kSpin)[i] = p.spin;
    }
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
    auto* const quads = static_cast<uint8_t*>(vertices->GetData());
    if (!quads) {
        vertices->Unlock();
        return;
    }
    device->SetRenderState(G::kRenderStateAdditive, d->additive ? 1 : 0);
    device->SetTexture(0, size_t(d->texture) < data->textures.size() ? data->textures[size_t(d->texture)]
                                                                     : nullptr);
    const size_t handed =
        turns ? writeQuads<true>(device, vertices, quads) : writeQuads<false>(device, vertices, quads);
    if (handed == kLockLost)
        return;
    vertices->Unlock();
    if (live > handed)
        device->RenderQuads(vertices, uint32_t(handed), uint32_t(live - handed), 0);
}

// An emitter whose particles never turn keeps every angle at +0: its blocks take the cosine 1 and
// sine +0 the series would give them, and nothing of the series is made ready.
template <bool kTurns>
size_t ParticleEmitter::writeQuads(PyroParticles::PyroGraphics::IDevice* device,
                                   PyroParticles::PyroGraphics::IVertexBuffer* vertices, uint8_t* quads) {
    namespace G = PyroParticles::PyroGraphics;
    // The quads go to the device by the hundred as they are written, while their bytes are
    // still in the processor's nearest cache: written whole first, a large emitter's quads
    // have left it by the time the device reads them back. Whole hundreds, the size of the
    // device's batches, so that the batches are the same as in one hand-over.
    constexpr size_t kHandOver = 100;
    constexpr size_t kQuadBytes = 4 * G::kVertexSize;
    uint8_t* out = quads;
    size_t handed = 0;
    const float* const x = field(kX);
    const float* const y = field(kY);
    const float* const age = field(kAge);
    const float* const life = field(kLife);
    const float* const scale = field(kScale);
    const float sizeStart = d->sizeStart, sizeEnd = d->sizeEnd;
    const float* const angle = kTurns ? field(kAngle) : nullptr;
    const float last = float(d->colors.size() - 1);
    const uint32_t* const colors = d->colors.data();
    // A block's half sizes and colour indices, and which of its slots live (a bit a slot). The
    // colour of a dead slot is never written, so it takes the first.
    const auto sizeBlock = [&](size_t i, Block4& half, int32_t colorIndex[4]) -> unsigned {
#if defined(__GNUC__)
        // As std::clamp(age / life, 0, 1) gives it (NaN, for an empty slot, stays).
        const Floats4 ages = load4(age + i), lives = load4(life + i);
        Floats4 fraction = ages / lives;
        fraction = (Floats4)((Ints4)fraction & ~(fraction < 0.0f));
        const Ints4 over = fraction > 1.0f;
        fraction = (Floats4)(((Ints4)fraction & ~over) | (over & std::bit_cast<int32_t>(1.0f)));
        const Floats4 scales = load4(scale + i);
        const Floats4 start = scales * sizeStart;
        half = 0.5f * (start + (scales * sizeEnd - start) * fraction);
        const Ints4 living = ~(ages >= lives);
        const Ints4 index = __builtin_convertvector(fraction * last + 0.5f, Ints4) & living;
        std::memcpy(colorIndex, &index, sizeof index);
#if defined(__SSE__)
        return unsigned(__builtin_ia32_movmskps((Floats4)living));
#else
        return unsigned(living[0] & 1) | unsigned(living[1] & 2) | unsigned(living[2] & 4) |
               unsigned(living[3] & 8);
#endif
#else
        unsigned alive = 0;
        for (int k = 0; k < 4; ++k) {
            const float fraction = std::clamp(age[i + k] / life[i + k], 0.0f, 1.0f);
            const float start = scale[i + k] * sizeStart;
            half[k] = 0.5f * (start + (scale[i + k] * sizeEnd - start) * fraction);
            colorIndex[k] = 0;
            if (!isDead(age[i + k], life[i + k])) {
                alive |= 1u << k;
                colorIndex[k] = int32_t(fraction * last + 0.5f);
            }
        }
        return alive;
#endif
    };
    // Whole blocks of four slots: the slots past the last in use are dead. Where particles turn, a
    // run of blocks is sized and turned first, then written: each block's turn is a long chain of
    // dependent sums, and blocks worked apart from their writing overlap those chains, where one
    // block at a time waits on each. Unturned blocks are sized and written one by one.
    constexpr size_t kRunBlocks = 16;
    TurnTerms terms;
    if constexpr (kTurns)
        hideTurnTerms(terms);
    (void)terms;
    for (size_t first = 0; first < slots; first += kRunBlocks * 4) {
        const size_t blocks = std::min(kRunBlocks, (slots - first + 3) / 4);
        if constexpr (kTurns) {
            Block4 runC[kRunBlocks], runS[kRunBlocks];
            int32_t runColor[kRunBlocks][4];
            unsigned runAlive[kRunBlocks];
            // The turns first, in a loop of their own: short enough for the processor to work on
            // several blocks' series at once.
            for (size_t b = 0; b < blocks; ++b) {
                const size_t i = first + b * 4;
                // Four unturned particles (angle +0, as every particle of an effect without
                // rotation is) take the cosine 1 and sine +0 the series give them, without the
                // series.
                if (unturned4(angle + i)) {
                    for (int k = 0; k < 4; ++k)
                        runC[b][k] = 1.0f, runS[b][k] = 0.0f;
                } else {
                    turnOf4(angle + i, terms, runC[b], runS[b]);
                }
            }
            for (size_t b = 0; b < blocks; ++b) {
                Block4 half;
                runAlive[b] = sizeBlock(first + b * 4, half, runColor[b]);
#if defined(__GNUC__)
                runC[b] *= half;
                runS[b] *= half;
#else
                for (int k = 0; k < 4; ++k)
                    runC[b][k] = runC[b][k] * half[k], runS[b][k] = runS[b][k] * half[k];
#endif
            }
            for (size_t b = 0; b < blocks; ++b)
                out = putQuads4<true>(out, x + first + b * 4, y + first + b * 4, runC[b], runS[b],
                                      runColor[b], colors, runAlive[b]);
        } else {
            for (size_t b = 0; b < blocks; ++b) {
                const size_t i = first + b * 4;
                Block4 half;
                int32_t colorIndex[4];
                const unsigned alive = sizeBlock(i, half, colorIndex);
                out = putQuads4<false>(out, x + i, y + i, half, Block4{}, colorIndex, colors, alive);
            }
        }
        const size_t waiting = size_t(out - quads) / kQuadBytes - handed;
        if (waiting >= kHandOver && first + kRunBlocks * 4 < slots) {
            const size_t count = waiting / kHandOver * kHandOver;
            vertices->Unlock();
            device->RenderQuads(vertices, uint32_t(handed), uint32_t(count), 0);
            handed += count;
            if (vertices->Lock() != 0)
                return kLockLost;
        }
    }
    return handed;
}

} // namespace platform
