#pragma once

#include "engine/graphics/KBatch.h"
#include "engine/graphics/KMatrix.h"

#include <cstdint>

namespace platform {
class D3dVertexBuffer;
}

template <class Traits> class KWindowD3DBase;
template <class Traits> class KGraphicD3DBase;

// The sprite batch of a Direct3D renderer: vertices gathered in memory and copied into a
// default-pool vertex buffer used as a ring (appended to without waiting, discarded when it
// wraps), one draw call per flush. The buffer goes with a device reset and comes back empty;
// the memory copy survives, so dynamic batches need nothing else. Shared by the Direct3D 9
// batch and its Direct3D 8 twin (Traits).
template <class Traits> class KBatchD3DBase : public KBatch {
  public:
    using Window = KWindowD3DBase<Traits>;
    using Picture = KGraphicD3DBase<Traits>;

    KBatchD3DBase();
    ~KBatchD3DBase() override;

    bool allocateVertexBuffer(int32_t vertexCount, int32_t kind) override;
    void freeBuffer() override;
    void beginBatch(KGraphic* graphic) override;
    void endBatch() override;
    void fillTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float r, float g, float b,
                      float a) override;
    void fillRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) override;
    void blitRect(float x1, float y1, float x2, float y2, float destX, float destY, bool flipX = false,
                  bool flipY = false) override;
    void blitAlphaRectTransformed(float x1, float y1, float x2, float y2, float destX, float destY,
                                  float angle, float zoom, float alpha, bool flipX = false,
                                  bool flipY = false, float centerX = 0, float centerY = 0) override;
    void blitAlphaRectZoomed(float x1, float y1, float x2, float y2, float destX, float destY, float zoom,
                             float alpha, float centerX = 0, float centerY = 0) override;
    void blitQuadToQuad(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                        float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                        float dx4, float dy4) override;
    void blitPerspectiveTriangle(float tu1, float tv1, float tu2, float tv2, float tu3, float tv3, float x1,
                                 float y1, float z1, float w1, float x2, float y2, float z2, float w2,
                                 float x3, float y3, float z3, float w3) override;
    void blitPerspectiveTriangleShaded(float tu1, float tv1, float tu2, float tv2, float tu3, float tv3,
                                       float x1, float y1, float z1, float w1, float brightness1, float x2,
                                       float y2, float z2, float w2, float brightness2, float x3, float y3,
                                       float z3, float w3, float brightness3) override;
    void blitPerspectiveTriangleColored(float tu1, float tv1, float tu2, float tv2, float tu3, float tv3,
                                        float x1, float y1, float z1, float w1, float r1, float g1, float b1,
                                        float x2, float y2, float z2, float w2, float r2, float g2, float b2,
                                        float x3, float y3, float z3, float w3, float r3, float g3,
                                        float b3) override;
    void addTintedTriangles(KGraphic* picture, const KBatchTriangle* triangles, int32_t count) override;
    void lockVertexBuffer() override;
    void setVertex(int32_t index, float x, float y, float z, float nx, float ny, float nz, float u,
                   float v) override;
    void unlockVertexBuffer() override;
    void drawVertices(int32_t first, int32_t count, KGraphic* graphic) override;
    bool isBufferLost() override;

    // What is pending, for tests and diagnostics.
    int32_t getFirst() const { return first; }
    int32_t getPending() const { return pending; }
    int32_t getCapacity() const { return capacity; }
    bool isOpen() const { return inBatch; }
    bool hasDeviceBuffer() const { return vertexBuffer != nullptr; }
    // The vertex bytes written at an index (kinds 0 and 1).
    const uint8_t* vertexAt(int32_t index) const;

    // The window binds the batches to its device, and drives them around a reset.
    static void attachDevice(Window* window);
    static void releaseAll();
    static void restoreAll();
    // A new frame: every ring starts over at its beginning.
    static void beginFrame();
    static KList<KBatchD3DBase>& instances() { return batches; }

  private:
    bool createDeviceBuffer();
    bool roomFor(int32_t count);
    uint32_t vertexBytes() const;
    // Writes the vertex at first + pending: a destination point (before the half-pixel move), a
    // texture coordinate pair and a colour; perspective vertices give z and rhw.
    void put(float x, float y, float u, float v, uint32_t color, float z = 0, float rhw = 1);
    void putQuad(const float corners[8], float u1, float v1, float u2, float v2, uint32_t color);
    void putBlit(const float corners[8], float x1, float y1, float x2, float y2, bool flipX, bool flipY,
                 float alpha);
    uint32_t blitColor(float alpha) const;
    void perspective(const float tex[6], const float xyzw[12], const uint32_t colors[3]);

    int32_t capacity = 0;
    int32_t kind = K_BATCH_NONE;
    platform::D3dVertexBuffer* vertexBuffer = nullptr;
    uint8_t* dyntlVertices = nullptr;
    uint8_t* dynlVertices = nullptr;
    void* lockedData = nullptr;
    bool inBatch = false;
    Picture* graphic = nullptr;
    float textureWidth = 1, textureHeight = 1;
    int32_t first = 0;
    int32_t pending = 0;
    bool bufferLost = false;

    static KList<KBatchD3DBase> batches;
    static Window* window;
    static KMatrix worldMatrix;
};
