// A run of tinted triangles for the batches' tests: drawn in one call it must draw what the same
// triangles draw one call each.
#pragma once

#include "engine/graphics/KBatch.h"
#include "engine/graphics/KGraphic.h"

#include <cstring>
#include <vector>

namespace tintedtriangles {

// Small triangles in rows across the window, each with a tint of its own (some beyond [0, 1],
// which the blit colour clamps) and corners of different colours, over the texels of a 4x4 picture.
inline std::vector<KBatchTriangle> Run(int count) {
    std::vector<KBatchTriangle> run(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        KBatchTriangle& t = run[size_t(i)];
        const float left = float(20 + (i % 20) * 48), top = float(20 + (i / 20) * 48);
        const float x[3] = {left, left + 40, left + 8}, y[3] = {top, top + 6, top + 40};
        const float u[3] = {0, 4, 1}, v[3] = {0, 1, 4};
        for (int k = 0; k < 3; k++) {
            t.x[k] = x[k], t.y[k] = y[k], t.u[k] = u[k], t.v[k] = v[k];
            t.rgb[3 * k] = float((i * 37 + k * 91) % 256) / 255.0f;
            t.rgb[3 * k + 1] = float((i * 53 + k * 17) % 256) / 255.0f;
            t.rgb[3 * k + 2] = float((i * 11 + k * 200) % 256) / 255.0f;
        }
        const float tints[][4] = {
            {1, 1, 1, 1}, {0.5f, 0.25f, 1, 0.75f}, {1.5f, -0.5f, 0.3f, 1}, {0.2f, 0.9f, 0.6f, 0.4f}};
        for (int k = 0; k < 4; k++)
            t.tint[k] = tints[i % 4][k];
    }
    return run;
}

// The triangles one call each, as a picture's users drew them before runs.
inline void OneAtATime(KBatch& batch, KGraphic& picture, const std::vector<KBatchTriangle>& run) {
    for (const KBatchTriangle& t : run) {
        picture.setBlitColor(t.tint[0], t.tint[1], t.tint[2], t.tint[3]);
        batch.blitPerspectiveTriangleColored(t.u[0], t.v[0], t.u[1], t.v[1], t.u[2], t.v[2], t.x[0], t.y[0],
                                             0, 1, t.rgb[0], t.rgb[1], t.rgb[2], t.x[1], t.y[1], 0, 1,
                                             t.rgb[3], t.rgb[4], t.rgb[5], t.x[2], t.y[2], 0, 1, t.rgb[6],
                                             t.rgb[7], t.rgb[8]);
    }
}

// Four texels of different colours a row, so that the texture coordinates show.
inline std::vector<uint32_t> Texels() {
    std::vector<uint32_t> texels(16);
    for (uint32_t i = 0; i < 16; i++)
        texels[i] = 0xFF000000u | (i * 16) | ((255 - i * 16) << 8) | ((i * 7 % 16) * 16 << 16);
    return texels;
}

// What the run drew each way: once a triangle a call, then in one call.
struct BothWays {
    std::vector<uint32_t> shots[2];
    float blitColors[2][4];
};

// Draws the run both ways on a cleared frame: `prepare` clears it and sets the view, `capture`
// reads the frame back (and ends it where the renderer needs that).
template <typename Prepare, typename Capture>
BothWays DrawBothWays(KBatch& batch, KGraphic& picture, const std::vector<KBatchTriangle>& run,
                      Prepare prepare, Capture capture) {
    BothWays drawn;
    for (int way = 0; way < 2; way++) {
        prepare();
        picture.setBlitColor(1, 1, 1, 1);
        batch.beginBatch(&picture);
        if (way == 0)
            OneAtATime(batch, picture, run);
        else
            batch.addTintedTriangles(&picture, run.data(), int32_t(run.size()));
        batch.endBatch();
        drawn.shots[way] = capture();
        std::memcpy(drawn.blitColors[way], picture.getBlitColor(), sizeof drawn.blitColors[way]);
    }
    return drawn;
}

} // namespace tintedtriangles
