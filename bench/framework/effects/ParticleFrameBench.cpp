// What one frame of particles costs: 10 emitters of 300 live particles each, stepped by 16 ms
// and drawn through the particle device into a drawing context that only takes the triangles.
// The baseline writes and hands over the same number of quads and nothing else. A second case is
// the burning land under the fog of a fire level: the game's own fire effect on many cells, each
// stepped by 10 ms and drawn, against writing and handing over the same quads, taken in turns.
#include "framework/effects/CGraphics_Pine.h"
#include "framework/graphics/Graphics.h"
#include "platform/particles/IPyroParticleLibrary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEmitters = 10;
constexpr int kParticles = 300;

class TakingGraphics : public Pine::Graphics {
  public:
    TakingGraphics() : Pine::Graphics(nullptr) {}
    void DrawTrianglesTex(Pine::PineImage*, const Pine::PineTriVertex* vertices, int count) override {
        taken += vertices[0].x + float(count);
    }
    float taken = 0;
};

class Reader : public PyroParticles::IPyroFileIO {
  public:
    explicit Reader(std::string text) : text(std::move(text)) {}
    int Read(void* buffer, int size) override {
        if (size_t(position) + size_t(size) > text.size())
            return -1;
        std::memcpy(buffer, text.data() + position, size_t(size));
        position += size;
        return size;
    }
    int Write(const void*, int) override { return -1; }
    int Seek(int offset, int origin) override {
        position = (origin == 2 ? int(text.size()) : origin == 1 ? position : 0) + offset;
        return 0;
    }
    int Tell() override { return position; }
    bool ReadImage(const char*, std::vector<uint8_t>& rgba, int& width, int& height) override {
        rgba.assign(16 * 16 * 4, 255);
        width = height = 16;
        return true;
    }
    std::string text;
    int position = 0;
};

// 300 particles a second living one second: 300 alive once it has run a second.
const char* const kEffect = R"(<pyro version="1"><texture id="dot" path="dot.png"/>
  <emitter name="E" texture="dot" blend="additive" max="300" rate="300" shape="circle" radius="20">
    <life min="1" max="1"/><speed min="20" max="80"/><direction spread="360"/><gravity y="50"/><drag value="0.5"/>
    <size start="12" end="2" random="0.3"/><rotation min="0" max="360" spin_min="-90" spin_max="90"/>
    <color t="0" value="#FFFFE080"/><color t="1" value="#00FF4000"/></emitter></pyro>)";

void BM_ParticleFrame(benchmark::State& state) {
    TakingGraphics graphics;
    PyroParticles::CGraphics_Pine device(nullptr);
    device.SetContext(&graphics);
    PyroParticles::IPyroParticleLibrary* library = CreateParticleLibrary(65802);
    library->SetDevice(&device);
    Reader reader(kEffect);
    PyroParticles::IPyroFile* file = library->LoadPyroFile(&reader);
    file->CreateTextures();
    std::vector<PyroParticles::IPyroParticleEmitter*> emitters;
    for (int i = 0; i < kEmitters; ++i)
        emitters.push_back(file->CreateEmitter("E"));
    float time = 0;
    auto frame = [&] {
        time += 0.016f;
        for (size_t i = 0; i < emitters.size(); ++i) {
            emitters[i]->Prepare(time, 0.016f);
            emitters[i]->MoveAndAdvance(time, 0.016f, float(i) * 100, 300, 0, true);
        }
        for (PyroParticles::IPyroParticleEmitter* emitter : emitters)
            emitter->Render();
    };
    for (int i = 0; i < 100; ++i)
        frame();
    for (auto _ : state)
        frame();
    int live = 0;
    for (PyroParticles::IPyroParticleEmitter* emitter : emitters)
        live += emitter->GetNumParticles();
    state.counters["particles"] = live;
    benchmark::DoNotOptimize(graphics.taken);
    for (PyroParticles::IPyroParticleEmitter* emitter : emitters)
        delete emitter;
    file->Release();
    DestroyParticleLibrary(library);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

void BM_BaselineQuadHandOver(benchmark::State& state) {
    TakingGraphics graphics;
    std::vector<Pine::PineTriVertex> batch(600);
    float x = 0;
    for (auto _ : state) {
        for (int q = 0; q < kEmitters * kParticles; ++q) {
            for (int k = 0; k < 6; ++k) {
                batch[size_t((q % 100) * 6 + k)] = {x, x + 1, 0, 1, 0xFFFFFFFFu};
                x += 0.001f;
            }
            if (q % 100 == 99)
                graphics.DrawTrianglesTex(nullptr, batch.data(), 200);
        }
    }
    benchmark::DoNotOptimize(graphics.taken);
}
BENCHMARK(BM_BaselineQuadHandOver)->Unit(benchmark::kMicrosecond);

double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Writes and hands over `quads` quads as the particle device does, in batches of 100, at the pace
// of the first baseline. Its running value is a local: through the reference, each vertex written
// might change it, and reading it back after every write made the loop three times as slow. Kept
// out of line: copied into the benchmark's loop, the compiler laid it out so that it ran half as
// slow again per quad as the same loop alone. Either way the fires looked cheaper than they are.
[[gnu::noinline]] void HandOverQuads(TakingGraphics& graphics, std::vector<Pine::PineTriVertex>& batch,
                                     int quads, float& x) {
    float at = x;
    for (int q = 0; q < quads; ++q) {
        for (int k = 0; k < 6; ++k) {
            batch[size_t((q % 100) * 6 + k)] = {at, at + 1, 0, 1, 0xFFFFFFFFu};
            at += 0.001f;
        }
        if (q % 100 == 99 || q + 1 == quads)
            graphics.DrawTrianglesTex(nullptr, batch.data(), (q % 100 + 1) * 2);
    }
    x = at;
}

// The fire level's fog burns on each of its source cells, 16 px apart (the seventh demo level has
// nearly a thousand). The effects run a few seconds first, so that their flames and smoke are as
// many as in play. Each iteration is a block of frames of the fires, then the baseline handing
// over as many quads as those frames drew; the ratio of the two is the figure to watch (goal: at
// most 2).
void BM_FogFiresFrameAgainstQuadHandOver(benchmark::State& state) {
    const int fires = int(state.range(0));
    std::ifstream in(std::string(KELVARA_TEST_BIN_DIR) + "/res/fx/FireZone.pyro", std::ios::binary);
    if (!in) {
        state.SkipWithError("no res/fx/FireZone.pyro beside the programs");
        return;
    }
    TakingGraphics graphics;
    PyroParticles::CGraphics_Pine device(nullptr);
    device.SetContext(&graphics);
    PyroParticles::IPyroParticleLibrary* library = CreateParticleLibrary(65802);
    library->SetDevice(&device);
    Reader reader(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    PyroParticles::IPyroFile* file = library->LoadPyroFile(&reader);
    file->CreateTextures();
    std::vector<std::unique_ptr<PyroParticles::IPyroParticleEmitter>> emitters;
    std::vector<float> where;
    for (int fire = 0; fire < fires; ++fire)
        for (int i = 0; i < file->GetNumEmitters(); ++i) {
            emitters.emplace_back(file->CreateEmitter(file->GetFileEmitter(i)->GetName()));
            where.push_back(float(8 + 16 * (fire % 23)));
            where.push_back(float(8 + 16 * (fire / 23)));
        }
    float time = 0;
    int quads = 0;
    auto frame = [&] {
        time += 0.01f;
        for (size_t i = 0; i < emitters.size(); ++i) {
            emitters[i]->Prepare(time, 0.01f);
            emitters[i]->MoveAndAdvance(time, 0.01f, where[i * 2], where[i * 2 + 1], 0, true);
        }
        for (auto& emitter : emitters) {
            quads += emitter->GetNumParticles();
            emitter->Render();
        }
    };
    for (int i = 0; i < 300; ++i)
        frame();
    constexpr int kBlock = 10;
    std::vector<Pine::PineTriVertex> batch(600);
    float x = 0;
    // Wall time, and the thread's own processor time, which other work on a shared machine
    // disturbs less.
    double fireSeconds = 0, baselineSeconds = 0, fireCpu = 0, baselineCpu = 0;
    int drawn = 0;
    for (auto _ : state) {
        quads = 0;
        auto start = std::chrono::steady_clock::now();
        double cpu = ThreadSeconds();
        for (int i = 0; i < kBlock; ++i)
            frame();
        fireCpu += ThreadSeconds() - cpu;
        fireSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        cpu = ThreadSeconds();
        for (int i = 0; i < kBlock; ++i)
            HandOverQuads(graphics, batch, quads / kBlock, x);
        baselineCpu += ThreadSeconds() - cpu;
        baselineSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        drawn += quads;
    }
    const double frames = double(state.iterations()) * kBlock;
    state.counters["quads_per_frame"] = double(drawn) / frames;
    state.counters["fires_us_per_frame"] = fireSeconds * 1e6 / frames;
    state.counters["baseline_us_per_frame"] = baselineSeconds * 1e6 / frames;
    state.counters["fires_over_baseline"] = baselineSeconds > 0 ? fireSeconds / baselineSeconds : 0;
    state.counters["fires_cpu_over_baseline_cpu"] = baselineCpu > 0 ? fireCpu / baselineCpu : 0;
    benchmark::DoNotOptimize(graphics.taken);
    emitters.clear();
    file->Release();
    DestroyParticleLibrary(library);
}
BENCHMARK(BM_FogFiresFrameAgainstQuadHandOver)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
