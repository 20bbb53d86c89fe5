/*
 * Draws a fixed set of small white textures from formulas and saves them as PNG files. Each shape
 * is a function from a point in -1..1 to an opacity; make samples it at every pixel and white
 * packs the result into a colour. makeAll builds the set in memory, and writeAll encodes and
 * writes it one texture at a time. The noise is computed from coordinates alone, so no random
 * state is involved.
 */
#include "tools/particle-textures/ParticleTextures.h"

#include "engine/image/KImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

// Opacity goes into the top byte and is clamped first, so shapes may overshoot 0..1. For 0.5,
// 127.5 rounds to 128, giving 0x80FFFFFF.
uint32_t white(float alpha) {
    auto a = uint32_t(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    return 0x00FFFFFFu | (a << 24);
}

// An S-curve from 0 at edge0 to 1 at edge1, flat at both ends; the edges must differ. With edges
// 0.35 and 1, x = 0.675 gives t = 0.5 and a result of 0.5.
float smooth(float edge0, float edge1, float x) {
    float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Repeatable value noise in 0..1.
float hashNoise(int x, int y) {
    // Unsigned arithmetic lets the products wrap in a defined way, for negative coordinates too.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float valueNoise(float x, float y) {
    // floor rather than a plain cast keeps fx and fy in 0..1 below zero as well; they blend the
    // four surrounding lattice values.
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - float(x0), fy = y - float(y0);
    float a = hashNoise(x0, y0), b = hashNoise(x0 + 1, y0), c = hashNoise(x0, y0 + 1),
          d = hashNoise(x0 + 1, y0 + 1);
    float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
    return top + (bottom - top) * fy;
}

ParticleTextures::Texture make(const char* name, int32_t size,
                               const std::function<float(float, float)>& alpha) {
    ParticleTextures::Texture texture{name, size, std::vector<uint32_t>(size_t(size) * size_t(size))};
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            // -1..1 over the texture, sampled at pixel centres.
            float u = (float(x) + 0.5f) / float(size) * 2 - 1;
            float v = (float(y) + 0.5f) / float(size) * 2 - 1;
            texture.pixels[size_t(y) * size_t(size) + size_t(x)] = white(alpha(u, v));
        }
    return texture;
}

} // namespace

std::vector<ParticleTextures::Texture> ParticleTextures::makeAll() {
    std::vector<Texture> all;
    all.push_back(make("softdot", 32, [](float u, float v) {
        float r = std::sqrt(u * u + v * v);
        // Corners lie beyond r = 1, where pow would get a negative base and return NaN, hence the
        // test.
        return r >= 1 ? 0.0f : std::pow(1 - r, 1.6f);
    }));
    all.push_back(make("spark", 32, [](float u, float v) {
        float r = std::sqrt(u * u + v * v);
        float core = r >= 0.5f ? 0.0f : 1 - r / 0.5f;
        // Each ray fades to nothing 0.1 from its axis, about four pixels wide at size 32, and also
        // thins out towards the texture's border.
        float rays = std::max(0.0f, 1 - std::abs(u) * 10) * (1 - std::abs(v)) +
                     std::max(0.0f, 1 - std::abs(v) * 10) * (1 - std::abs(u));
        return std::min(1.0f, core + rays * 0.8f);
    }));
    all.push_back(make("smoke", 64, [](float u, float v) {
        float r = std::sqrt(u * u + v * v);
        // The weights add up to 1, so n stays in 0..1; the two layers span 8 and 18 noise cells
        // across the texture.
        float n = 0.6f * valueNoise((u + 1) * 4, (v + 1) * 4) + 0.4f * valueNoise((u + 1) * 9, (v + 1) * 9);
        return (1 - smooth(0.35f, 1.0f, r)) * (0.45f + 0.55f * n);
    }));
    all.push_back(make("ring", 64, [](float u, float v) {
        float r = std::sqrt(u * u + v * v);
        // Full at radius 0.75, gone at 0.57 and 0.93.
        return std::max(0.0f, 1 - std::abs(r - 0.75f) / 0.18f);
    }));
    all.push_back(make("star", 32, [](float u, float v) {
        float r = std::sqrt(u * u + v * v);
        float a = std::atan2(v, u);
        // The absolute cosine repeats every 72 degrees, giving five points; the outline runs from
        // 0.45 between them to 0.95 at the tips.
        float edge = 0.45f + 0.5f * std::pow(std::abs(std::cos(a * 2.5f)), 6.0f);
        return 1 - smooth(edge - 0.15f, edge, r);
    }));
    all.push_back(make("chunk", 16, [](float u, float v) {
        // The larger of the two distances makes the outline a square instead of a circle.
        float d = std::max(std::abs(u), std::abs(v));
        return 1 - smooth(0.6f, 0.95f, d);
    }));
    return all;
}

bool ParticleTextures::writeAll(const std::string& folder) {
    std::error_code error;
    // The error is not checked here: a folder that could not be made shows up when fopen fails.
    std::filesystem::create_directories(folder, error);
    for (const Texture& texture : makeAll()) {
        KImage image;
        auto* pixels = new uint32_t[texture.pixels.size()];
        std::copy(texture.pixels.begin(), texture.pixels.end(), pixels);
        image.setPixels(texture.size, texture.size, true, pixels);
        unsigned char* data = nullptr;
        size_t size = 0;
        if (!image.encodeImage(KImage::kTypePng, &data, &size))
            return false;
        std::string path = folder + "/" + texture.name + ".png";
        std::FILE* out = std::fopen(path.c_str(), "wb");
        bool written = out && std::fwrite(data, 1, size, out) == size;
        // fclose stands first so that it runs even after a short write; it can also report
        // buffered data that failed to reach the disk.
        if (out)
            written = std::fclose(out) == 0 && written;
        delete[] data;
        if (!written)
            return false;
    }
    return true;
}
