#pragma once

#include "engine/system/KList.h"

#include <cstdint>

class KGraphic;

// Buffer kinds of a batch.
enum KBatchBufferKind : int32_t {
    K_BATCH_NONE = -1,
    K_BATCH_DYNTL = 0,  // screen positions, colour, texture coordinates
    K_BATCH_DYNL = 1,   // positions through the world, view and projection transforms
    K_BATCH_STAT3D = 2, // static 3D vertices with normals
};

// One flat textured triangle of a run: screen points, texels of the picture's first texture, each
// corner's colour (r, g, b fractions), and the tint the picture's blit colour takes for it.
struct KBatchTriangle {
    float x[3], y[3];
    float u[3], v[3];
    float rgb[9];
    float tint[4];
};

// Collects textured quads and triangles that use one picture and draws them with one draw call
// per flush. Coordinates and colours are floats; angles degrees; texture-space arguments are
// texels of the picture's first texture. One implementation per renderer.
class KBatch : public KObjectListable {
  public:
    KBatch() = default;
    ~KBatch() override = default;
    KBatch(const KBatch&) = delete;
    KBatch& operator=(const KBatch&) = delete;

    // Room for quadCount quads of the DYNL kind.
    virtual bool allocateBuffer(int32_t quadCount) {
        return allocateVertexBuffer(quadCount * 6, K_BATCH_DYNL);
    }
    virtual bool allocateVertexBuffer(int32_t vertexCount, int32_t kind) = 0;
    virtual void freeBuffer() = 0;
    virtual void beginBatch(KGraphic* graphic) = 0;
    virtual void endBatch() = 0;
    virtual void fillTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float r, float g,
                              float b, float a) = 0;
    virtual void fillRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) = 0;
    virtual void blitRect(float x1, float y1, float x2, float y2, float destX, float destY,
                          bool flipX = false, bool flipY = false) = 0;
    virtual void blitAlphaRectTransformed(float x1, float y1, float x2, float y2, float destX, float destY,
                                          float angle, float zoom, float alpha, bool flipX = false,
                                          bool flipY = false, float centerX = 0, float centerY = 0) = 0;
    virtual void blitAlphaRectZoomed(float x1, float y1, float x2, float y2, float destX, float destY,
                                     float zoom, float alpha, float centerX = 0, float centerY = 0) = 0;
    virtual void blitQuadToQuad(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                                float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                                float dx4, float dy4) = 0;
    virtual void blitPerspectiveTriangle(float tu1, float tv1, float tu2, float tv2, float tu3, float tv3,
                                         float x1, float y1, float z1, float w1, float x2, float y2, float z2,
                                         float w2, float x3, float y3, float z3, float w3) = 0;
    virtual void blitPerspectiveTriangleShaded(float tu1, float tv1, float tu2, float tv2, float tu3,
                                               float tv3, float x1, float y1, float z1, float w1,
                                               float brightness1, float x2, float y2, float z2, float w2,
                                               float brightness2, float x3, float y3, float z3, float w3,
                                               float brightness3) = 0;
    virtual void blitPerspectiveTriangleColored(float tu1, float tv1, float tu2, float tv2, float tu3,
                                                float tv3, float x1, float y1, float z1, float w1, float r1,
                                                float g1, float b1, float x2, float y2, float z2, float w2,
                                                float r2, float g2, float b2, float x3, float y3, float z3,
                                                float w3, float r3, float g3, float b3) = 0;
    // A run of triangles of the batch's picture, each drawn as setBlitColor(tint) and then
    // blitPerspectiveTriangleColored at z 0 and w 1 would draw it, and the picture's blit colour left
    // as the last one set. A long run (a shower's drops, an effect's particles) pays one call.
    virtual void addTintedTriangles(KGraphic* picture, const KBatchTriangle* triangles, int32_t count);
    virtual void lockVertexBuffer() = 0;
    virtual void setVertex(int32_t index, float x, float y, float z, float nx, float ny, float nz, float u,
                           float v) = 0;
    virtual void unlockVertexBuffer() = 0;
    virtual void drawVertices(int32_t first, int32_t count, KGraphic* graphic) = 0;
    virtual bool isBufferLost() = 0;

    // Where the corners of a rotated and scaled sprite land, in screen pixels (y down), in the
    // order top-left, top-right, bottom-right, bottom-left of the source rectangle; shared by
    // the renderers, each adding its own pixel-centre shift first (shift).
    static void transformedCorners(float x1, float y1, float x2, float y2, float destX, float destY,
                                   float angle, float zoom, float centerX, float centerY, float shift,
                                   float out[8]);

  protected:
    // A tint as the picture's blit colour holds it: each channel within [0, 1], NaN as 0.
    static void clampTint(const float in[4], float out[4]) {
        for (int i = 0; i < 4; i++) {
            float value = in[i];
            if (!(value >= 0.0f))
                value = 0.0f;
            if (value > 1.0f)
                value = 1.0f;
            out[i] = value;
        }
    }
};
