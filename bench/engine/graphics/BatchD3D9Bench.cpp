// The same sprites through the Direct3D 9 batch and through the OpenGL batch, in one run. On
// Windows the Direct3D 9 renderer draws on the system's device and OpenGL runs through WGL; on
// Linux the Direct3D 9 renderer draws with OpenGL underneath. Each batch is timed from a finished
// device to a finished device (an event query on Direct3D 9, glFinish on OpenGL), so the time is
// the drawing's and not only the queueing of it. The counter d3d9_vs_gl is the Direct3D 9
// batch's median time over OpenGL's (the goal: at most 1.3).
#include "bench/Runs.h"
#include "engine/graphics/KBatchD3D9.h"
#include "engine/graphics/KBatchGL.h"
#include "engine/graphics/KGraphicD3D9.h"
#include "engine/graphics/KGraphicGL.h"
#include "engine/window/KWindowD3D9.h"
#include "engine/window/KWindowGL.h"

#include <benchmark/benchmark.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kSprite = 32;
constexpr int kFramesPerRound = 20;

std::vector<uint32_t> spritePixels() {
    std::vector<uint32_t> pixels(size_t(kSprite) * kSprite);
    for (int y = 0; y < kSprite; y++)
        for (int x = 0; x < kSprite; x++)
            pixels[size_t(y) * kSprite + size_t(x)] =
                uint32_t(x * 8) | (uint32_t(y * 8) << 8) | (128u << 16) | (uint32_t(255 - x * 4) << 24);
    return pixels;
}

std::vector<float> spritePositions(int count) {
    std::vector<float> positions;
    uint32_t seed = 12345;
    for (int i = 0; i < count; i++) {
        seed = seed * 1103515245u + 12345u;
        positions.push_back(float((seed >> 8) % (1024 - kSprite)));
        seed = seed * 1103515245u + 12345u;
        positions.push_back(float((seed >> 8) % (768 - kSprite)));
    }
    return positions;
}

// Between two asks whether the device is done, a sleep of a tenth of a millisecond. A spin,
// even one that yields, keeps a processor busy that OpenGL's glFinish leaves to the rasteriser's
// threads (and, on Windows, to the device's own command thread), so only the Direct3D side paid
// for its wait. The C++ library's sleep rounds up to whole milliseconds on Windows,
// far coarser than the batches measured, so there the system's own relative delay is asked for.
void pauseBetweenAsks() {
#ifdef _WIN32
    using Delay = LONG(WINAPI*)(BOOLEAN, const LARGE_INTEGER*);
    static const Delay delay = reinterpret_cast<Delay>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDelayExecution")));
    if (delay) {
        LARGE_INTEGER interval;
        interval.QuadPart = -1000; // 100-nanosecond units, negative for relative
        delay(FALSE, &interval);
        return;
    }
    std::this_thread::yield();
#else
    std::this_thread::sleep_for(std::chrono::microseconds(100));
#endif
}

struct OpenGl {
    using Window = KWindowGL;
    using Graphic = KGraphicGL;
    using Batch = KBatchGL;
    struct Finisher {
        explicit Finisher(Window&) {}
        bool ready() const { return true; }
        void finish() { glFinish(); }
    };
};

struct Direct3D9 {
    using Window = KWindowD3D9;
    using Graphic = KGraphicD3D9;
    using Batch = KBatchD3D9;
    // One event query, issued after the work and asked (flushing) until the device has done it.
    struct Finisher {
        explicit Finisher(Window& window) : device(window.getDevice()) {
            if (!device || platform::d3dFailed(device->createQuery(platform::D3dQueryType::Event, &query)))
                query = nullptr;
        }
        ~Finisher() {
            if (query)
                query->release();
        }
        Finisher(const Finisher&) = delete;
        Finisher& operator=(const Finisher&) = delete;
        bool ready() const { return query != nullptr; }
        void finish() {
            query->issue(platform::kD3dIssueEnd);
            while (query->getData(nullptr, 0, platform::kD3dGetDataFlush) == platform::kD3dFalse)
                pauseBetweenAsks();
        }
        platform::D3dDevice* device;
        platform::D3dQuery* query = nullptr;
    };
};

// Draws a round of frames through one renderer's window, picture and batch, adding each
// batch's seconds to `times`; false when the renderer cannot start.
template <class Renderer>
bool drawRound(const std::vector<float>& positions, const std::vector<uint32_t>& pixels, std::vector<double>& times) {
    auto window = std::make_unique<typename Renderer::Window>(false);
    if (!window->createGameWindow(1024, 768, 32, true, "batch benchmark"))
        return false;
    window->setMaxFrameRate(-1);
    {
        typename Renderer::Graphic picture;
        typename Renderer::Batch batch;
        typename Renderer::Finisher finisher(*window);
        if (!finisher.ready() ||
            !picture.makePictureFromArray(pixels.data(), kSprite, kSprite, true, true, false, nullptr) ||
            !batch.allocateBuffer(1000))
            return false;
        for (int frame = 0; frame < kFramesPerRound; frame++) {
            window->setWorldView(0, 0, 0, 1, true);
            finisher.finish();
            auto start = std::chrono::steady_clock::now();
            batch.beginBatch(&picture);
            for (size_t i = 0; i + 1 < positions.size(); i += 2)
                batch.blitRect(0, 0, kSprite, kSprite, positions[i], positions[i + 1]);
            batch.endBatch();
            finisher.finish();
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            window->flipBackBuffer(false);
        }
    }
    window.reset();
    return true;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Each iteration draws a round through each renderer, the two taking turns at going first, so
// that the machine's load and a warm start weigh on both alike; the figures are the medians of
// the batches' times.
void BM_BatchD3D9AgainstGL(benchmark::State& state) {
#ifndef _WIN32
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
#endif
    const std::vector<float> positions = spritePositions(int(state.range(0)));
    const std::vector<uint32_t> pixels = spritePixels();
    std::vector<double> glTimes, d3dTimes;
    bool glFirst = true;
    for (auto _ : state) {
        bool drawn = glFirst ? drawRound<OpenGl>(positions, pixels, glTimes) &&
                                   drawRound<Direct3D9>(positions, pixels, d3dTimes)
                             : drawRound<Direct3D9>(positions, pixels, d3dTimes) &&
                                   drawRound<OpenGl>(positions, pixels, glTimes);
        if (!drawn) {
            state.SkipWithError("a renderer could not start");
            return;
        }
        glFirst = !glFirst;
    }
    double glMedian = median(glTimes), d3dMedian = median(d3dTimes);
    double sprites = double(state.range(0));
    state.counters["gl_batch_ms"] = glMedian * 1000;
    state.counters["d3d9_batch_ms"] = d3dMedian * 1000;
    state.counters["gl_sprites_per_s"] = glMedian > 0 ? sprites / glMedian : 0;
    state.counters["d3d9_sprites_per_s"] = d3dMedian > 0 ? sprites / d3dMedian : 0;
    state.counters["d3d9_vs_gl"] = glMedian > 0 ? d3dMedian / glMedian : 0;
}

// A round takes seconds (a window and a device each time), so the library's own choice of
// iterations stops at one, and in every repetition OpenGL went first: two iterations give each
// renderer its turn at going first within each repetition.
BENCHMARK(BM_BatchD3D9AgainstGL)
    ->Arg(500)
    ->Arg(5000)
    ->Iterations(benchruns::Runs(2))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
