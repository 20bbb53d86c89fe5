#pragma once

#include "engine/graphics/KBatch.h"

class KGraphicGL;

// The sprite batch of the OpenGL renderer: client-side arrays drawn as GL_QUADS or
// GL_TRIANGLES, one draw call per flush. A batch holds either quads or triangles at a time.
class KBatchGL : public KBatch {
  public:
    static KList<KBatchGL> instances;

    KBatchGL();
    ~KBatchGL() override;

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
    bool isBufferLost() override { return false; }

    // What is pending, for tests and diagnostics.
    int32_t getPendingQuadVertices() const { return quadVertices; }
    int32_t getPendingTriangleVertices() const { return triangleVertices; }
    const float* getPositions() const { return positions; }
    const float* getTexCoords() const { return texCoords; }
    const float* getColors() const { return colors; }
    bool isOpen() const { return inBatch; }

    // The window is going away: every batch releases its GL objects.
    static void releaseAll();

  private:
    bool roomForQuad();
    bool roomForTriangle();
    // Room for count more vertices of the kind counted by used, after flushing the batch when
    // it holds the other kind or is full.
    bool roomFor(const int32_t& used, int32_t otherUsed, int32_t count);
    void blitColor(float alpha, float out[4]) const;
    // Writes triangles there is room for, flipped to the window (h, its height).
    void writeTriangles(const KBatchTriangle* triangles, int32_t count, float h);
    void addQuad(const float corners[8], float u1, float v1, float u2, float v2, const float color[4]);
    void addQuadCorners(const float corners[8], const float tex[8], const float color[4]);
    // Queues the source rectangle of the texture, flipped as asked, at the corners in blit colour.
    void addBlitQuad(const float corners[8], float x1, float y1, float x2, float y2, bool flipX, bool flipY,
                     float alpha);
    void addTriangle(const float vertices[12], const float tex[6], const float colorsIn[12]);
    void addPerspective(const float tex[6], const float xyzw[12], const float colorsIn[12]);

    int32_t capacity = 0;
    int32_t kind = K_BATCH_NONE;
    float* positions = nullptr; // 4 floats a vertex (quads pack 2)
    float* texCoords = nullptr;
    float* colors = nullptr;
    float* staticVertices = nullptr; // STAT3D: 8 floats a vertex
    uint32_t vertexBufferObject = 0;
    bool locked = false;
    bool inBatch = false;
    KGraphicGL* graphic = nullptr;
    float textureWidth = 1, textureHeight = 1;
    int32_t quadVertices = 0;
    int32_t triangleVertices = 0;
};
