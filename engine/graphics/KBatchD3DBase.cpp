#include "engine/graphics/KBatchD3DBase.h"

#include "engine/graphics/KBatchD3D.h"
#include "engine/graphics/KGraphicD3D.h"
#include "engine/window/KD3D8Traits.h"
#include "engine/window/KWindowD3D.h"
#include "engine/graphics/KBatchD3D9.h"
#include "engine/graphics/KGraphicD3D9.h"
#include "engine/system/KMiscTools.h"
#include "engine/window/KD3D9Traits.h"
#include "engine/window/KWindowD3D9.h"
#include "platform/direct3d/D3dVertexBuffer.h"

#include <cmath>
#include <cstring>

using namespace platform;

namespace {

struct DyntlVertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};
struct DynlVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(DyntlVertex) == 28 && sizeof(DynlVertex) == 24, "vertex layouts the device is told");

constexpr uint32_t kDyntlFormat = kD3dFvfXyzRhw | kD3dFvfDiffuse | kD3dFvfTex1;
constexpr uint32_t kDynlFormat = kD3dFvfXyz | kD3dFvfDiffuse | kD3dFvfTex1;
constexpr uint32_t kStat3dFormat = kD3dFvfXyz | kD3dFvfNormal | kD3dFvfTex1;
constexpr int32_t kStat3dBytes = 32;

const char* kindName(int32_t kind) {
    switch (kind) {
    case K_BATCH_DYNTL:
        return "DYNTL";
    case K_BATCH_DYNL:
        return "DYNL";
    default:
        return "STAT3D";
    }
}

uint32_t colorWord(float r, float g, float b, float a) {
    auto byte = [](float value) { return uint32_t(int32_t(value * 255.0f)) & 0xFFu; };
    return (uint32_t(int32_t(a * 255.0f)) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

} // namespace

template <class Traits> KList<KBatchD3DBase<Traits>> KBatchD3DBase<Traits>::batches;
template <class Traits> KWindowD3DBase<Traits>* KBatchD3DBase<Traits>::window = nullptr;
template <class Traits> KMatrix KBatchD3DBase<Traits>::worldMatrix;

template <class Traits> KBatchD3DBase<Traits>::KBatchD3DBase() {
    batches.append(this);
}

template <class Traits> KBatchD3DBase<Traits>::~KBatchD3DBase() {
    freeBuffer();
    batches.remove(this);
}

template <class Traits> uint32_t KBatchD3DBase<Traits>::vertexBytes() const {
    return kind == K_BATCH_DYNTL ? 28 : kind == K_BATCH_DYNL ? 24 : kStat3dBytes;
}

template <class Traits> const uint8_t* KBatchD3DBase<Traits>::vertexAt(int32_t index) const {
    const uint8_t* array = kind == K_BATCH_DYNTL ? dyntlVertices : dynlVertices;
    if (!array || index < 0 || index >= capacity)
        return nullptr;
    return array + size_t(index) * vertexBytes();
}

template <class Traits>
bool KBatchD3DBase<Traits>::allocateVertexBuffer(int32_t vertexCount, int32_t newKind) {
    freeBuffer();
    if (vertexCount < 0)
        return false;
    if (newKind == K_BATCH_DYNTL)
        dyntlVertices = new uint8_t[size_t(vertexCount) * 28]();
    else if (newKind == K_BATCH_DYNL)
        dynlVertices = new uint8_t[size_t(vertexCount) * 24]();
    else if (newKind != K_BATCH_STAT3D)
        return false;
    capacity = vertexCount;
    kind = newKind;
    first = pending = 0;
    inBatch = false;
    createDeviceBuffer();
    return true;
}

template <class Traits> bool KBatchD3DBase<Traits>::createDeviceBuffer() {
    if (capacity == 0)
        return true;
    if (vertexBuffer) {
        if (lockedData)
            vertexBuffer->unlock();
        lockedData = nullptr;
        vertexBuffer->release();
        vertexBuffer = nullptr;
    }
    typename Traits::Device* device = window ? window->getDevice() : nullptr;
    if (!device)
        return false;
    uint32_t fvf = kind == K_BATCH_DYNTL ? kDyntlFormat : kind == K_BATCH_DYNL ? kDynlFormat : kStat3dFormat;
    uint32_t usage = kind == K_BATCH_STAT3D ? kD3dUsageWriteOnly : kD3dUsageWriteOnly | kD3dUsageDynamic;
    D3dResult result = device->createVertexBuffer(uint32_t(capacity) * vertexBytes(), usage, fvf,
                                                  D3dPool::Default, &vertexBuffer);
    if (d3dFailed(result) || !vertexBuffer) {
        vertexBuffer = nullptr;
        KMiscTools::logMessage("%sCreateVertexBuffer returned 0x%X for %d %s vertices, error",
                               Traits::kPrefix, uint32_t(result), capacity, kindName(kind));
        return false;
    }
    return true;
}

template <class Traits> void KBatchD3DBase<Traits>::freeBuffer() {
    if (vertexBuffer) {
        if (lockedData)
            vertexBuffer->unlock();
        vertexBuffer->release();
    }
    vertexBuffer = nullptr;
    lockedData = nullptr;
    delete[] dyntlVertices;
    delete[] dynlVertices;
    dyntlVertices = dynlVertices = nullptr;
    capacity = 0;
    kind = K_BATCH_NONE;
    first = pending = 0;
    inBatch = false;
    graphic = nullptr;
}

template <class Traits> void KBatchD3DBase<Traits>::beginBatch(KGraphic* picture) {
    auto* own = dynamic_cast<Picture*>(picture);
    if (!own || !vertexBuffer)
        return;
    graphic = own;
    textureWidth = own->getTextureWidthAt(0) > 0 ? own->getTextureWidthAt(0) : 1;
    textureHeight = own->getTextureHeightAt(0) > 0 ? own->getTextureHeightAt(0) : 1;
    pending = 0;
    inBatch = true;
}

template <class Traits> void KBatchD3DBase<Traits>::endBatch() {
    if (!inBatch || pending == 0)
        return;
    typename Traits::Device* device = window ? window->getDevice() : nullptr;
    auto& cache = Picture::cache();
    if (device && cache.worldDirty) {
        device->setTransform(D3dTransform::World, worldMatrix.m);
        cache.worldDirty = false;
    }
    graphic->setBlendState(0);
    const uint8_t* array = kind == K_BATCH_DYNTL ? dyntlVertices : dynlVertices;
    if (device && vertexBuffer && array && !window->isDeviceLost()) {
        void* data = nullptr;
        uint32_t flags = first != 0 ? kD3dLockNoOverwrite : kD3dLockDiscard;
        if (!d3dFailed(vertexBuffer->lock(0, 0, &data, flags)) && data) {
            uint32_t size = vertexBytes();
            std::memcpy(static_cast<uint8_t*>(data) + size_t(first) * size, array + size_t(first) * size,
                        size_t(pending) * size);
            vertexBuffer->unlock();
            if (Picture::deviceReady()) {
                Traits::setVertexFormat(device, kind == K_BATCH_DYNTL ? kDyntlFormat : kDynlFormat);
                Traits::setStreamSource(device, vertexBuffer, size);
                device->drawPrimitive(D3dPrimitive::TriangleList, uint32_t(first), uint32_t(pending / 3));
            }
            first = (first + pending) % capacity;
            pending = 0;
        }
    }
    inBatch = false;
}

template <class Traits> bool KBatchD3DBase<Traits>::roomFor(int32_t count) {
    if (!inBatch || (kind != K_BATCH_DYNTL && kind != K_BATCH_DYNL))
        return false;
    if (first + pending + count > capacity) {
        Picture* picture = graphic;
        endBatch();
        first = 0;
        beginBatch(picture);
    }
    return inBatch && first + pending + count <= capacity;
}

template <class Traits>
void KBatchD3DBase<Traits>::put(float x, float y, float u, float v, uint32_t color, float z, float rhw) {
    int32_t index = first + pending;
    // Pixel centres: every destination moves by half a pixel.
    if (kind == K_BATCH_DYNTL) {
        const auto& placement = Picture::placement();
        if (placement.on) {
            x = x * placement.scale + placement.x;
            y = y * placement.scale + placement.y;
        }
        DyntlVertex vertex{x - 0.5f, y - 0.5f, z, rhw, color, u, v};
        std::memcpy(dyntlVertices + size_t(index) * sizeof(vertex), &vertex, sizeof(vertex));
    } else {
        DynlVertex vertex{x - 0.5f, 0.5f - y, 0, color, u, v};
        std::memcpy(dynlVertices + size_t(index) * sizeof(vertex), &vertex, sizeof(vertex));
    }
    pending++;
}

template <class Traits>
void KBatchD3DBase<Traits>::putQuad(const float corners[8], float u1, float v1, float u2, float v2,
                                    uint32_t color) {
    // Corners come top-left, top-right, bottom-right, bottom-left; two triangles (top-left,
    // top-right, bottom-left) and (top-right, bottom-right, bottom-left).
    put(corners[0], corners[1], u1, v1, color);
    put(corners[2], corners[3], u2, v1, color);
    put(corners[6], corners[7], u1, v2, color);
    put(corners[2], corners[3], u2, v1, color);
    put(corners[4], corners[5], u2, v2, color);
    put(corners[6], corners[7], u1, v2, color);
}

template <class Traits> uint32_t KBatchD3DBase<Traits>::blitColor(float alpha) const {
    const float* c = graphic->getBlitColor();
    return colorWord(c[0], c[1], c[2], c[3] * alpha);
}

template <class Traits>
void KBatchD3DBase<Traits>::putBlit(const float corners[8], float x1, float y1, float x2, float y2,
                                    bool flipX, bool flipY, float alpha) {
    float u1 = x1 / textureWidth, u2 = x2 / textureWidth, v1 = y1 / textureHeight, v2 = y2 / textureHeight;
    if (flipX)
        std::swap(u1, u2);
    if (flipY)
        std::swap(v1, v2);
    putQuad(corners, u1, v1, u2, v2, blitColor(alpha));
}

template <class Traits>
void KBatchD3DBase<Traits>::fillTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float r,
                                         float g, float b, float a) {
    if (!inBatch || !(a > 0) || !roomFor(3))
        return;
    uint32_t color = colorWord(r, g, b, a);
    put(x1, y1, 0, 0, color);
    put(x2, y2, 0, 0, color);
    put(x3, y3, 0, 0, color);
}

template <class Traits>
void KBatchD3DBase<Traits>::fillRect(float x1, float y1, float x2, float y2, float r, float g, float b,
                                     float a) {
    if (!inBatch || !(a > 0) || !roomFor(6))
        return;
    const float corners[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    putQuad(corners, 0, 0, 0, 0, colorWord(r, g, b, a));
}

template <class Traits>
void KBatchD3DBase<Traits>::blitRect(float x1, float y1, float x2, float y2, float destX, float destY,
                                     bool flipX, bool flipY) {
    if (!roomFor(6))
        return;
    float right = destX + (x2 - x1), bottom = destY + (y2 - y1);
    const float corners[8] = {destX, destY, right, destY, right, bottom, destX, bottom};
    putBlit(corners, x1, y1, x2, y2, flipX, flipY, 1);
}

template <class Traits>
void KBatchD3DBase<Traits>::blitAlphaRectTransformed(float x1, float y1, float x2, float y2, float destX,
                                                     float destY, float angle, float zoom, float alpha,
                                                     bool flipX, bool flipY, float centerX, float centerY) {
    if (!inBatch || !(alpha > 0) || !(zoom > 0) || !roomFor(6))
        return;
    float corners[8];
    // The half-pixel move comes with every vertex written.
    transformedCorners(x1, y1, x2, y2, destX, destY, angle, zoom, centerX, centerY, 0, corners);
    putBlit(corners, x1, y1, x2, y2, flipX, flipY, alpha);
}

template <class Traits>
void KBatchD3DBase<Traits>::blitAlphaRectZoomed(float x1, float y1, float x2, float y2, float destX,
                                                float destY, float zoom, float alpha, float centerX,
                                                float centerY) {
    blitAlphaRectTransformed(x1, y1, x2, y2, destX, destY, 0, zoom, alpha, false, false, centerX, centerY);
}

template <class Traits>
void KBatchD3DBase<Traits>::blitQuadToQuad(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3,
                                           float sx4, float sy4, float dx1, float dy1, float dx2, float dy2,
                                           float dx3, float dy3, float dx4, float dy4) {
    if (!roomFor(6))
        return;
    uint32_t color = blitColor(1);
    const float d[4][2] = {{dx1, dy1}, {dx2, dy2}, {dx3, dy3}, {dx4, dy4}};
    const float s[4][2] = {{sx1, sy1}, {sx2, sy2}, {sx3, sy3}, {sx4, sy4}};
    for (int corner : {0, 1, 3, 1, 2, 3})
        put(d[corner][0], d[corner][1], s[corner][0] / textureWidth, s[corner][1] / textureHeight, color);
}

template <class Traits>
void KBatchD3DBase<Traits>::perspective(const float tex[6], const float xyzw[12], const uint32_t colors[3]) {
    if (kind != K_BATCH_DYNTL || !roomFor(3))
        return;
    for (int i = 0; i < 3; i++)
        put(xyzw[4 * i], xyzw[4 * i + 1], tex[2 * i] / textureWidth, tex[2 * i + 1] / textureHeight,
            colors[i], xyzw[4 * i + 2], std::fabs(1.0f / xyzw[4 * i + 3]));
}

template <class Traits>
void KBatchD3DBase<Traits>::blitPerspectiveTriangle(float tu1, float tv1, float tu2, float tv2, float tu3,
                                                    float tv3, float x1, float y1, float z1, float w1,
                                                    float x2, float y2, float z2, float w2, float x3,
                                                    float y3, float z3, float w3) {
    if (!inBatch)
        return;
    const float tex[6] = {tu1, tv1, tu2, tv2, tu3, tv3};
    const float xyzw[12] = {x1, y1, z1, w1, x2, y2, z2, w2, x3, y3, z3, w3};
    uint32_t color = blitColor(1);
    const uint32_t colors[3] = {color, color, color};
    perspective(tex, xyzw, colors);
}

template <class Traits>
void KBatchD3DBase<Traits>::blitPerspectiveTriangleShaded(float tu1, float tv1, float tu2, float tv2,
                                                          float tu3, float tv3, float x1, float y1, float z1,
                                                          float w1, float brightness1, float x2, float y2,
                                                          float z2, float w2, float brightness2, float x3,
                                                          float y3, float z3, float w3, float brightness3) {
    if (!inBatch)
        return;
    const float tex[6] = {tu1, tv1, tu2, tv2, tu3, tv3};
    const float xyzw[12] = {x1, y1, z1, w1, x2, y2, z2, w2, x3, y3, z3, w3};
    const float* c = graphic->getBlitColor();
    const float brightness[3] = {brightness1, brightness2, brightness3};
    uint32_t colors[3];
    for (int i = 0; i < 3; i++)
        colors[i] = colorWord(c[0] * brightness[i], c[1] * brightness[i], c[2] * brightness[i], c[3]);
    perspective(tex, xyzw, colors);
}

template <class Traits>
void KBatchD3DBase<Traits>::blitPerspectiveTriangleColored(float tu1, float tv1, float tu2, float tv2,
                                                           float tu3, float tv3, float x1, float y1, float z1,
                                                           float w1, float r1, float g1, float b1, float x2,
                                                           float y2, float z2, float w2, float r2, float g2,
                                                           float b2, float x3, float y3, float z3, float w3,
                                                           float r3, float g3, float b3) {
    if (!inBatch)
        return;
    const float tex[6] = {tu1, tv1, tu2, tv2, tu3, tv3};
    const float xyzw[12] = {x1, y1, z1, w1, x2, y2, z2, w2, x3, y3, z3, w3};
    const float* c = graphic->getBlitColor();
    const float rgb[9] = {r1, g1, b1, r2, g2, b2, r3, g3, b3};
    uint32_t colors[3];
    for (int i = 0; i < 3; i++)
        colors[i] = colorWord(c[0] * rgb[3 * i], c[1] * rgb[3 * i + 1], c[2] * rgb[3 * i + 2], c[3]);
    perspective(tex, xyzw, colors);
}

template <class Traits>
void KBatchD3DBase<Traits>::addTintedTriangles(KGraphic* picture, const KBatchTriangle* triangles,
                                               int32_t count) {
    if (count <= 0)
        return;
    if (!inBatch || picture != static_cast<KGraphic*>(graphic) || kind != K_BATCH_DYNTL) {
        KBatch::addTintedTriangles(picture, triangles, count);
        return;
    }
    for (int32_t i = 0; i < count; i++) {
        const KBatchTriangle& t = triangles[i];
        // A flush draws under the blit colour of the triangle that did not fit, as it did when each
        // triangle set its own.
        if (first + pending + 3 > capacity)
            picture->setBlitColor(t.tint[0], t.tint[1], t.tint[2], t.tint[3]);
        if (!roomFor(3))
            continue;
        float c[4];
        clampTint(t.tint, c);
        for (int k = 0; k < 3; k++)
            put(t.x[k], t.y[k], t.u[k] / textureWidth, t.v[k] / textureHeight,
                colorWord(c[0] * t.rgb[3 * k], c[1] * t.rgb[3 * k + 1], c[2] * t.rgb[3 * k + 2], c[3]));
    }
    const float* last = triangles[count - 1].tint;
    picture->setBlitColor(last[0], last[1], last[2], last[3]);
}

template <class Traits> void KBatchD3DBase<Traits>::lockVertexBuffer() {
    if (kind != K_BATCH_STAT3D || lockedData || !vertexBuffer)
        return;
    if (d3dFailed(vertexBuffer->lock(0, 0, &lockedData, 0)))
        lockedData = nullptr;
}

template <class Traits>
void KBatchD3DBase<Traits>::setVertex(int32_t index, float x, float y, float z, float nx, float ny, float nz,
                                      float u, float v) {
    if (index < 0 || index >= capacity || !lockedData)
        return;
    // The winding of every triangle is turned round.
    int32_t position = 3 * (index / 3) + 2 - index % 3;
    if (position >= capacity)
        return;
    const float vertex[8] = {x, y, z, nx, ny, nz, u, v};
    std::memcpy(static_cast<uint8_t*>(lockedData) + size_t(position) * kStat3dBytes, vertex, sizeof(vertex));
}

template <class Traits> void KBatchD3DBase<Traits>::unlockVertexBuffer() {
    if (!lockedData)
        return;
    vertexBuffer->unlock();
    lockedData = nullptr;
}

template <class Traits>
void KBatchD3DBase<Traits>::drawVertices(int32_t from, int32_t count, KGraphic* picture) {
    auto* own = dynamic_cast<Picture*>(picture);
    typename Traits::Device* device = window ? window->getDevice() : nullptr;
    if (!own || !device || !vertexBuffer || kind != K_BATCH_STAT3D)
        return;
    if (from < 0)
        from = 0;
    if (from >= capacity)
        return;
    if (count > capacity - from)
        count = capacity - from;
    if (window->isDeviceLost() || lockedData || count <= 0)
        return;
    own->setBlendState(0);
    if (!Picture::deviceReady())
        return;
    Traits::setVertexFormat(device, kStat3dFormat);
    Traits::setStreamSource(device, vertexBuffer, kStat3dBytes);
    device->drawPrimitive(D3dPrimitive::TriangleList, uint32_t(from), uint32_t(count / 3));
}

template <class Traits> bool KBatchD3DBase<Traits>::isBufferLost() {
    bool lost = bufferLost;
    bufferLost = false;
    return lost;
}

template <class Traits> void KBatchD3DBase<Traits>::attachDevice(Window* owner) {
    window = owner;
    worldMatrix = KMatrix();
}

template <class Traits> void KBatchD3DBase<Traits>::releaseAll() {
    for (KBatchD3DBase* batch = batches.head(); batch; batch = KList<KBatchD3DBase>::next(batch)) {
        batch->bufferLost = true;
        if (batch->vertexBuffer) {
            if (batch->lockedData)
                batch->vertexBuffer->unlock();
            batch->vertexBuffer->release();
        }
        batch->vertexBuffer = nullptr;
        batch->lockedData = nullptr;
    }
}

template <class Traits> void KBatchD3DBase<Traits>::restoreAll() {
    for (KBatchD3DBase* batch = batches.head(); batch; batch = KList<KBatchD3DBase>::next(batch))
        batch->createDeviceBuffer();
}

template <class Traits> void KBatchD3DBase<Traits>::beginFrame() {
    for (KBatchD3DBase* batch = batches.head(); batch; batch = KList<KBatchD3DBase>::next(batch))
        if (batch->pending == 0)
            batch->first = 0;
}

template class KBatchD3DBase<KD3D9Traits>;
template class KBatchD3DBase<KD3D8Traits>;
