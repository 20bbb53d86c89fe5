// Sprites drawn per frame through the OpenGL batch and picture blits, against a plain OpenGL
// loop that draws the same textured quads, all in one window of one run.
#include "engine/graphics/KBatchGL.h"
#include "engine/graphics/KGraphicGL.h"
#include "engine/window/KWindowGL.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The pixel formulas in scene() depend on this side: x * 8 is 248 at x = 31 and still fits a byte,
// but x = 32 would give 256 and spill into the next channel.
constexpr int kSpriteSize = 32;

struct Scene {
    std::unique_ptr<KWindowGL> window;
    std::vector<uint32_t> pixels;
    std::unique_ptr<KGraphicGL> picture;
    std::vector<float> positions; // x, y of each sprite
    bool ready = false;
};

Scene& scene() {
    // Built on the first call and never deleted, so the window and picture last through each run
    // of the benchmark. An early return leaves ready false, and later calls get that same failed
    // scene, not a new attempt.
    static Scene* s = [] {
        auto* made = new Scene();
#ifndef _WIN32
        if (!std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
#endif
        made->window = std::make_unique<KWindowGL>(false);
        if (!made->window->createGameWindow(1024, 768, 32, true, "sprite benchmark"))
            return made;
        made->window->setMaxFrameRate(-1);
        made->pixels.resize(size_t(kSpriteSize) * kSpriteSize);
        for (int y = 0; y < kSpriteSize; y++)
            for (int x = 0; x < kSpriteSize; x++)
                made->pixels[size_t(y) * kSpriteSize + size_t(x)] =
                    uint32_t(x * 8) | (uint32_t(y * 8) << 8) | (128u << 16) | (uint32_t(255 - x * 4) << 24);
        made->picture = std::make_unique<KGraphicGL>();
        if (!made->picture->makePictureFromArray(made->pixels.data(), kSpriteSize, kSpriteSize, true, true,
                                                 false, nullptr))
            return made;
        // The fixed seed puts the sprites in the same places in every run. x falls in 0 to 991 and
        // y in 0 to 735, so whole sprites fit in 1024 x 768. A benchmark argument above these
        // 20000 sprites would read past the end of positions.
        uint32_t seed = 12345;
        for (int i = 0; i < 20000; i++) {
            seed = seed * 1103515245u + 12345u;
            made->positions.push_back(float((seed >> 8) % (1024 - kSpriteSize)));
            seed = seed * 1103515245u + 12345u;
            made->positions.push_back(float((seed >> 8) % (768 - kSpriteSize)));
        }
        made->ready = true;
        return made;
    }();
    return *s;
}

// The three contenders frame by frame in turn, so that the machine's load weighs on each
// alike; the counters are sprites per second of each and the batch's share of the plain loop.
void BM_SpritesInterleaved(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no OpenGL window");
        return;
    }
    int sprites = int(state.range(0));
    KBatchGL batch;
    batch.allocateBuffer(1000);
    GLenum target = s.picture->getTextureTarget(0);
    // A GL_TEXTURE_2D target takes coordinates as fractions of the texture, so a width of 64 gives
    // u = 32 / 64 = 0.5. With the divisor 1, u stays 32, counted in texels.
    float du = target == GL_TEXTURE_2D ? s.picture->getTextureWidthAt(0) : 1.0f;
    float dv = target == GL_TEXTURE_2D ? s.picture->getTextureHeightAt(0) : 1.0f;
    float u = kSpriteSize / du, v = kSpriteSize / dv;
    float height = float(s.window->getWindowHeight());
    auto plain = [&] {
        glEnable(target);
        glBindTexture(target, s.picture->getTextureId(0));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(1, 1, 1, 1);
        glBegin(GL_QUADS);
        for (int i = 0; i < sprites; i++) {
            // The stored y counts down from the top while this loop's y grows upward: in a window
            // 768 high, 100 becomes a top edge of 668 and a bottom edge of 636.
            float x = s.positions[size_t(2 * i)], y = height - s.positions[size_t(2 * i + 1)];
            glTexCoord2f(0, 0);
            glVertex2f(x, y);
            glTexCoord2f(u, 0);
            glVertex2f(x + kSpriteSize, y);
            glTexCoord2f(u, v);
            glVertex2f(x + kSpriteSize, y - kSpriteSize);
            glTexCoord2f(0, v);
            glVertex2f(x, y - kSpriteSize);
        }
        glEnd();
        glFinish();
        glDisable(target);
        // The raw calls above changed texture, blend and colour state without going through
        // KGraphicGL, so the window is attached again before the other contenders draw.
        KGraphicGL::attachWindow(s.window.get());
    };
    auto batched = [&] {
        batch.beginBatch(s.picture.get());
        for (int i = 0; i < sprites; i++)
            batch.blitRect(0, 0, kSpriteSize, kSpriteSize, s.positions[size_t(2 * i)],
                           s.positions[size_t(2 * i + 1)]);
        batch.endBatch();
        glFinish();
    };
    auto blits = [&] {
        for (int i = 0; i < sprites; i++)
            s.picture->blitAlphaRectF(0, 0, kSpriteSize, kSpriteSize, s.positions[size_t(2 * i)],
                                      s.positions[size_t(2 * i + 1)]);
        glFinish();
    };
    using Clock = std::chrono::steady_clock;
    double plainSeconds = 0, batchSeconds = 0, blitSeconds = 0;
    auto timed = [](const std::function<void()>& frame) {
        // The clear and whatever the previous contender left queued are finished before the clock
        // starts. Each frame ends with its own glFinish, so its time includes the drawing.
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
        auto start = Clock::now();
        frame();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        plainSeconds += timed(plain);
        batchSeconds += timed(batched);
        blitSeconds += timed(blits);
    }
    double drawn = double(state.iterations()) * sprites;
    state.counters["plain_sprites_per_s"] = drawn / plainSeconds;
    state.counters["batch_sprites_per_s"] = drawn / batchSeconds;
    state.counters["blit_sprites_per_s"] = drawn / blitSeconds;
    // All contenders draw the same number of sprites, so the inverse ratio of times is the ratio
    // of speeds: 2 s plain against 1 s batched gives 2.0, and above 1 the batch is faster.
    state.counters["batch_vs_plain"] = plainSeconds / batchSeconds;
    state.counters["blits_vs_plain"] = plainSeconds / blitSeconds;
}

// Wall time also counts work done on the driver's threads. The time reported per iteration covers
// all three contenders together, so compare them by the counters.
BENCHMARK(BM_SpritesInterleaved)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
