// The same sprites through the Direct3D 9 batch and through the OpenGL batch, in one run. The
// Direct3D 9 renderer draws with OpenGL underneath; the counter d3d9_vs_gl is its time over
// OpenGL's (the goal: at most 1.3).
#include "engine/graphics/KBatchD3D9.h"
#include "engine/graphics/KBatchGL.h"
#include "engine/graphics/KGraphicD3D9.h"
#include "engine/graphics/KGraphicGL.h"
#include "engine/window/KWindowD3D9.h"
#include "engine/window/KWindowGL.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kSprite = 32;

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

// Seconds to draw `frames` frames of the sprites through one renderer's window, picture and
// batch; negative when the renderer cannot start.
template <class Window, class Graphic, class Batch>
double drawFrames(int frames, const std::vector<float>& positions, const std::vector<uint32_t>& pixels) {
    auto window = std::make_unique<Window>(false);
    if (!window->createGameWindow(1024, 768, 32, true, "batch benchmark"))
        return -1;
    window->setMaxFrameRate(-1);
    double seconds = 0;
    {
        Graphic picture;
        Batch batch;
        if (!picture.makePictureFromArray(pixels.data(), kSprite, kSprite, true, true, false, nullptr) ||
            !batch.allocateBuffer(1000))
            return -1;
        for (int frame = 0; frame < frames; frame++) {
            window->setWorldView(0, 0, 0, 1, true);
            glFinish();
            auto start = std::chrono::steady_clock::now();
            batch.beginBatch(&picture);
            for (size_t i = 0; i + 1 < positions.size(); i += 2)
                batch.blitRect(0, 0, kSprite, kSprite, positions[i], positions[i + 1]);
            batch.endBatch();
            glFinish();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            window->flipBackBuffer(false);
        }
    }
    window.reset();
    return seconds;
}

// Each iteration draws a round of frames through each renderer in turn, so that the machine's
// load weighs on both alike.
void BM_BatchD3D9AgainstGL(benchmark::State& state) {
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const std::vector<float> positions = spritePositions(int(state.range(0)));
    const std::vector<uint32_t> pixels = spritePixels();
    constexpr int kFrames = 10;
    double glSeconds = 0, d3dSeconds = 0;
    for (auto _ : state) {
        double gl = drawFrames<KWindowGL, KGraphicGL, KBatchGL>(kFrames, positions, pixels);
        double d3d = drawFrames<KWindowD3D9, KGraphicD3D9, KBatchD3D9>(kFrames, positions, pixels);
        if (gl < 0 || d3d < 0) {
            state.SkipWithError("a renderer could not start");
            return;
        }
        glSeconds += gl;
        d3dSeconds += d3d;
    }
    double drawn = double(state.iterations()) * kFrames * double(state.range(0));
    state.counters["gl_sprites_per_s"] = drawn / glSeconds;
    state.counters["d3d9_sprites_per_s"] = drawn / d3dSeconds;
    state.counters["d3d9_vs_gl"] = d3dSeconds / glSeconds;
}

BENCHMARK(BM_BatchD3D9AgainstGL)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
