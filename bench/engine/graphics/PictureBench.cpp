// Making Direct3D 9 pictures from pixels, as a font makes its glyph pages and a first draw makes
// a picture's textures, against the floor of that work in the same run: a texture of the same
// size made on the same device, cleared, and its texels written by a plain swizzling copy. The
// counter make_vs_copy is the pictures' time over the floor's.
#include "engine/graphics/KGraphicD3D9.h"
#include "engine/window/KWindowD3D9.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Pixels {
    int32_t width, height;
    std::vector<uint32_t> data;
};

// Shown islands on a transparent ground: a glyph page is mostly ground, a sprite sheet less so.
Pixels islands(int32_t width, int32_t height, int32_t islandsPerThousand) {
    Pixels p{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), 0x00FFFFFFu)};
    uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int64_t i = 0; i < int64_t(width) * height * islandsPerThousand / 1000; i++) {
        const int32_t cx = int32_t(next() % uint32_t(width)), cy = int32_t(next() % uint32_t(height));
        const int32_t side = 3 + int32_t(next() % 12);
        for (int32_t y = cy; y < std::min(cy + side, height); y++)
            for (int32_t x = cx; x < std::min(cx + side, width); x++)
                p.data[size_t(y) * size_t(width) + size_t(x)] =
                    (next() & 0xFFFFFF) | ((1 + next() % 255) << 24);
    }
    return p;
}

struct Device {
    std::unique_ptr<KWindowD3D9> window;
    bool ready = false;
};

Device& device() {
    static Device* d = [] {
        auto* made = new Device();
#ifndef _WIN32
        if (!std::getenv("SDL_VIDEODRIVER"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
#endif
        made->window = std::make_unique<KWindowD3D9>(false);
        made->ready = made->window->createGameWindow(1024, 768, 32, true, "picture benchmark");
        return made;
    }();
    return *d;
}

uint32_t nextPowerOfTwo(uint32_t value) {
    uint32_t side = 1;
    while (side < value)
        side <<= 1;
    return side;
}

// The floor: the device's texture made, cleared and filled as plainly as texels can be.
bool copyIntoTexture(platform::D3dDevice* d3d, const Pixels& p) {
    platform::D3dTexture* texture = nullptr;
    const uint32_t w = nextPowerOfTwo(uint32_t(p.width)), h = nextPowerOfTwo(uint32_t(p.height));
    if (platform::d3dFailed(d3d->createTexture(w, h, 1, 0, platform::D3dFormat::A8R8G8B8,
                                               platform::D3dPool::Managed, &texture)) ||
        !texture)
        return false;
    platform::D3dLockedRect locked;
    if (!platform::d3dFailed(texture->lockRect(0, &locked, nullptr, 0))) {
        std::memset(locked.bits, 0, size_t(locked.pitch) * h);
        texture->unlockRect(0);
    }
    bool ok = !platform::d3dFailed(texture->lockRect(0, &locked, nullptr, 0));
    if (ok) {
        for (int32_t y = 0; y < p.height; y++) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) +
                                                    size_t(y) * size_t(locked.pitch));
            const uint32_t* source = p.data.data() + size_t(y) * size_t(p.width);
            for (int32_t x = 0; x < p.width; x++) {
                const uint32_t v = source[x];
                row[x] = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
            }
        }
        texture->unlockRect(0);
    }
    texture->release();
    return ok;
}

// Each iteration makes a glyph page of 256 x 256 and a sheet of 1024 x 512 both ways, in turns.
void BM_PictureFromPixels(benchmark::State& state) {
    Device& d = device();
    if (!d.ready || !d.window->getDevice()) {
        state.SkipWithError("no Direct3D 9 window");
        return;
    }
    const Pixels page = islands(256, 256, 2), sheet = islands(1024, 512, 6);
    std::vector<double> made, copied;
    bool madeFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; turn++) {
            const bool making = (turn == 0) == madeFirst;
            auto start = std::chrono::steady_clock::now();
            bool ok = true;
            for (const Pixels* p : {&page, &sheet}) {
                if (making) {
                    KGraphicD3D9 picture;
                    ok = ok && picture.makePictureFromArray(p->data.data(), p->width, p->height, true, true,
                                                            false, nullptr);
                } else {
                    ok = ok && copyIntoTexture(d.window->getDevice(), *p);
                }
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (!ok) {
                state.SkipWithError("a texture could not be made");
                return;
            }
            (making ? made : copied).push_back(seconds);
        }
        madeFirst = !madeFirst;
    }
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0.0 : values[values.size() / 2];
    };
    state.counters["make_ms"] = median(made) * 1000;
    state.counters["copy_ms"] = median(copied) * 1000;
    state.counters["make_vs_copy"] = median(copied) > 0 ? median(made) / median(copied) : 0;
}
BENCHMARK(BM_PictureFromPixels)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
