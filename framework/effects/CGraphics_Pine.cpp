/*
 * Turns the particle library's device calls into textured triangle draws on a Pine::Graphics
 * context. The current texture and draw mode are only recorded when set; RenderQuads uses them
 * together with the context given beforehand. It expands four-corner quads from a vertex buffer
 * into triangle vertices in one shared batch and draws them in portions. The create calls hand out
 * heap objects that the device does not keep track of. Matrix, filter and flush calls report
 * success and do nothing.
 */
#include "framework/effects/CGraphics_Pine.h"

#include "framework/effects/CTexture_Pine.h"
#include "framework/effects/CVertexBuffer_Pine.h"
#include "framework/graphics/Graphics.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace PyroParticles {

namespace {

// One batch for every device: rendering happens on the main thread only.
Pine::PineTriVertex* sharedBatch() {
    // Holds 100 * 6 = 600 vertices, allocated on the first call and reused by later ones, so a new
    // draw overwrites the vertices of the one before.
    static std::unique_ptr<Pine::PineTriVertex[]> batch(
        new Pine::PineTriVertex[CGraphics_Pine::kBatchQuads * 6]);
    return batch.get();
}

} // namespace

CGraphics_Pine::CGraphics_Pine(Pine::PineAppBase* owner) : application(owner) {}

int CGraphics_Pine::SetMatrix(int, const float*) {
    return 0;
}

int CGraphics_Pine::SetRenderState(int state, int value) {
    // Mode 0 is chosen just for the additive state with value 1; any other call, even for a
    // different state, puts the mode back to 1.
    drawMode = state == PyroGraphics::kRenderStateAdditive && value == 1 ? 0 : 1;
    return 0;
}

// The device keeps no pointer to the new buffer, so it lives until its receiver deletes it.
int CGraphics_Pine::CreateVertexBuffer(PyroGraphics::IVertexBuffer** buffer, uint32_t vertexCount,
                                       uint32_t vertexSize, uint32_t format, uint32_t) {
    *buffer = new CVertexBuffer_Pine(vertexCount, vertexSize, format);
    return 0;
}

// Fails without touching the output pointer. RenderQuads repeats the shared corners itself, so it
// needs no indices.
int CGraphics_Pine::CreateIndexBuffer(void**, uint32_t, uint32_t, uint32_t) {
    return -1;
}

// The cast is unchecked: bitmap must be a non-null CBitmap, such as CreateBitmap makes.
int CGraphics_Pine::CreateTexture(PyroGraphics::ITexture** out, PyroGraphics::IBitmap* bitmap, uint32_t) {
    *out = new CTexture_Pine(this, *static_cast<PyroGraphics::CBitmap*>(bitmap));
    return 0;
}

int CGraphics_Pine::CreateBitmap(PyroGraphics::IBitmap** bitmap, uint8_t* pixels, uint32_t width,
                                 uint32_t height, uint32_t pitch) {
    *bitmap = new PyroGraphics::CBitmap(pixels, width, height, pitch);
    return 0;
}

int CGraphics_Pine::SetTextureFilter(int) {
    return 0;
}

int CGraphics_Pine::SetTexture(int, PyroGraphics::ITexture* newTexture) {
    // Kept as a bare pointer until the next SetTexture, so the texture must outlive the draws that
    // use it. Null makes RenderQuads pass a null image.
    texture = static_cast<CTexture_Pine*>(newTexture);
    return 0;
}

int CGraphics_Pine::RenderQuads(PyroGraphics::IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount,
                                uint32_t) {
    auto* vertices = static_cast<CVertexBuffer_Pine*>(buffer);
    if (!vertices || !context)
        return 0;
    const uint32_t stride = vertices->GetVertexSize();
    // A quad is four consecutive vertices: with a stride of 24 bytes, firstQuad 3 starts at byte 3
    // * 4 * 24 = 288.
    const auto* data = static_cast<const uint8_t*>(vertices->GetData()) + size_t(firstQuad) * 4 * stride;
    Pine::PineTriVertex* batch = sharedBatch();
    Pine::PineImage* image = texture ? texture->GetImage() : nullptr;
    // Position and texture coordinates are pairs of floats on both sides, copied a pair at a time.
    using Pine::PineTriVertex;
    static_assert(PyroGraphics::kOffsetY == PyroGraphics::kOffsetX + 4 &&
                  PyroGraphics::kOffsetV == PyroGraphics::kOffsetU + 4 &&
                  offsetof(PineTriVertex, y) == offsetof(PineTriVertex, x) + 4 &&
                  offsetof(PineTriVertex, v) == offsetof(PineTriVertex, u) + 4);
    for (uint32_t done = 0; done < quadCount;) {
        // 250 quads go out as 100, 100 and 50, which keeps the writes within the batch.
        const uint32_t held = std::min(quadCount - done, uint32_t(kBatchQuads));
        auto* to = reinterpret_cast<uint8_t*>(batch);
        for (uint32_t q = 0; q < held; ++q, data += 4 * stride) {
            // Two triangles: corners 0, 1, 2 and 3, 0, 2.
            static constexpr int order[6] = {0, 1, 2, 3, 0, 2};
#if defined(__GNUC__)
            // A corner's position and texture coordinates as one 16-byte value, written at once.
            typedef float Floats4 __attribute__((vector_size(16)));
            typedef float Floats2 __attribute__((vector_size(8)));
            static_assert(offsetof(PineTriVertex, u) == offsetof(PineTriVertex, x) + 8 &&
                          offsetof(PineTriVertex, color) == offsetof(PineTriVertex, x) + 16);
            Floats4 corner[4];
            uint32_t colour[4];
            for (int k = 0; k < 4; ++k) {
                const uint8_t* from = data + size_t(k) * stride;
                Floats2 position, texture;
                // The source is raw bytes with a stride known only at run time, so memcpy is used
                // to avoid misaligned or wrongly typed reads.
                std::memcpy(&position, from + PyroGraphics::kOffsetX, 8);
                std::memcpy(&texture, from + PyroGraphics::kOffsetU, 8);
                // Indices 0 and 1 pick x and y, 2 and 3 pick u and v, which is the order the
                // static_assert above demands of the target vertex.
                corner[k] = __builtin_shufflevector(position, texture, 0, 1, 2, 3);
                std::memcpy(&colour[k], from + PyroGraphics::kOffsetColor, 4);
            }
            for (int k = 0; k < 6; ++k, to += sizeof(PineTriVertex)) {
                std::memcpy(to + offsetof(PineTriVertex, x), &corner[order[k]], 16);
                std::memcpy(to + offsetof(PineTriVertex, color), &colour[order[k]], 4);
            }
#else
            uint64_t position[4], texture[4];
            uint32_t colour[4];
            for (int k = 0; k < 4; ++k) {
                const uint8_t* from = data + size_t(k) * stride;
                std::memcpy(&position[k], from + PyroGraphics::kOffsetX, 8);
                std::memcpy(&texture[k], from + PyroGraphics::kOffsetU, 8);
                std::memcpy(&colour[k], from + PyroGraphics::kOffsetColor, 4);
            }
            for (int k = 0; k < 6; ++k, to += sizeof(PineTriVertex)) {
                std::memcpy(to + offsetof(PineTriVertex, x), &position[order[k]], 8);
                std::memcpy(to + offsetof(PineTriVertex, u), &texture[order[k]], 8);
                std::memcpy(to + offsetof(PineTriVertex, color), &colour[order[k]], 4);
            }
#endif
        }
        context->SetDrawMode(uint32_t(drawMode));
        // 50 quads make 300 vertices and 100 triangles. The next round overwrites the batch, so
        // the vertices must be used up by the time this returns.
        context->DrawTrianglesTex(image, batch, int(held) * 2);
        done += held;
    }
    // Puts the context back to mode 1 so that mode 0 does not carry over into later drawing;
    // drawMode itself stays as set.
    context->SetDrawMode(1);
    return 0;
}

int CGraphics_Pine::Flush() {
    return 0;
}

} // namespace PyroParticles
