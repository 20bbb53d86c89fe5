#include "engine/graphics/KBatchGL.h"

#include "engine/graphics/KGraphicGL.h"
#include "engine/window/KWindowGL.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

KList<KBatchGL> KBatchGL::instances;

KBatchGL::KBatchGL() {
    instances.append(this);
}

KBatchGL::~KBatchGL() {
    freeBuffer();
    instances.remove(this);
}

void KBatchGL::releaseAll() {
    for (KBatchGL* batch = instances.head(); batch; batch = KList<KBatchGL>::next(batch))
        batch->freeBuffer();
}

bool KBatchGL::allocateVertexBuffer(int32_t vertexCount, int32_t newKind) {
    freeBuffer();
    if (vertexCount < 0)
        return false;
    if (newKind == K_BATCH_DYNTL || newKind == K_BATCH_DYNL) {
        positions = new float[size_t(vertexCount) * 4];
        texCoords = new float[size_t(vertexCount) * 2];
        colors = new float[size_t(vertexCount) * 4];
    } else if (newKind == K_BATCH_STAT3D) {
        staticVertices = new float[size_t(vertexCount) * 8]();
        KGraphicGL::StateCache& cache = KGraphicGL::stateCache;
        if (cache.window && cache.window->hasVertexBuffers())
            KWindowGL::functions().genBuffers(1, &vertexBufferObject);
    } else {
        return false;
    }
    capacity = vertexCount;
    kind = newKind;
    quadVertices = triangleVertices = 0;
    inBatch = false;
    return true;
}

void KBatchGL::freeBuffer() {
    if (vertexBufferObject && KGraphicGL::stateCache.window)
        KWindowGL::functions().deleteBuffers(1, &vertexBufferObject);
    vertexBufferObject = 0;
    // OpenGL must not keep pointing into arrays that are about to be freed.
    if (KGraphicGL::stateCache.boundBatch == this) {
        if (KGraphicGL::stateCache.window)
            KGraphicGL::bindStaticArrays();
        KGraphicGL::stateCache.boundBatch = nullptr;
    }
    delete[] positions;
    delete[] texCoords;
    delete[] colors;
    delete[] staticVertices;
    positions = texCoords = colors = staticVertices = nullptr;
    capacity = 0;
    kind = K_BATCH_NONE;
    locked = false;
    inBatch = false;
    quadVertices = triangleVertices = 0;
}

void KBatchGL::beginBatch(KGraphic* picture) {
    auto* gl = dynamic_cast<KGraphicGL*>(picture);
    if (!gl || !positions)
        return;
    graphic = gl;
    if (gl->getTextureTarget(0) == GL_TEXTURE_2D) {
        textureWidth = gl->getTextureWidthAt(0);
        textureHeight = gl->getTextureHeightAt(0);
    } else {
        textureWidth = textureHeight = 1; // rectangle textures take texels
    }
    quadVertices = triangleVertices = 0;
    inBatch = true;
}

void KBatchGL::endBatch() {
    if (!inBatch || (quadVertices == 0 && triangleVertices == 0))
        return;
    KGraphicGL::StateCache& cache = KGraphicGL::stateCache;
    if (cache.boundBatch != this) {
        glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
        glColorPointer(4, GL_FLOAT, 0, colors);
        cache.boundBatch = this;
    }
    graphic->applyBlendState(0, 1);
    // Sprites of one colour draw with it as the current colour: the rasteriser then takes its
    // faster paths, and the picture looks the same.
    int32_t pending = quadVertices + triangleVertices;
    // Compared bit for bit, as the bytes of the colours.
    uint32_t first[4];
    std::memcpy(first, colors, sizeof first);
    bool uniform = true;
    for (int32_t i = 1; i < pending && uniform; i++) {
        uint32_t other[4];
        std::memcpy(other, colors + 4 * i, sizeof other);
        uniform =
            other[0] == first[0] && other[1] == first[1] && other[2] == first[2] && other[3] == first[3];
    }
    if (uniform) {
        glDisableClientState(GL_COLOR_ARRAY);
        glColor4fv(colors);
    } else {
        glEnableClientState(GL_COLOR_ARRAY);
    }
    cache.colorNotWhite = true;
    if (quadVertices) {
        glVertexPointer(2, GL_FLOAT, 0, positions);
        glDrawArrays(GL_QUADS, 0, quadVertices);
    }
    if (triangleVertices) {
        glVertexPointer(4, GL_FLOAT, 0, positions);
        glDrawArrays(GL_TRIANGLES, 0, triangleVertices);
    }
    quadVertices = triangleVertices = 0;
    inBatch = false;
}

bool KBatchGL::roomFor(const int32_t& used, int32_t otherUsed, int32_t count) {
    if (!inBatch)
        return false;
    if (otherUsed > 0 || used + count > capacity) {
        KGraphicGL* picture = graphic;
        endBatch();
        beginBatch(picture);
    }
    // used is read again: the flush has emptied it.
    return used + count <= capacity;
}

bool KBatchGL::roomForQuad() {
    return roomFor(quadVertices, triangleVertices, 4);
}

bool KBatchGL::roomForTriangle() {
    return roomFor(triangleVertices, quadVertices, 3);
}

void KBatchGL::blitColor(float alpha, float out[4]) const {
    if (graphic->isColorEnabled()) {
        const float* c = graphic->getBlitColor();
        out[0] = c[0], out[1] = c[1], out[2] = c[2], out[3] = c[3] * alpha;
    } else {
        out[0] = out[1] = out[2] = 1, out[3] = alpha;
    }
}

void KBatchGL::addQuadCorners(const float corners[8], const float tex[8], const float color[4]) {
    float h = KGraphicGL::stateCache.flipHeight;
    int32_t at = quadVertices;
    for (int i = 0; i < 4; i++) {
        positions[2 * (at + i)] = corners[2 * i];
        positions[2 * (at + i) + 1] = h - corners[2 * i + 1];
        texCoords[2 * (at + i)] = tex[2 * i];
        texCoords[2 * (at + i) + 1] = tex[2 * i + 1];
        std::memcpy(colors + 4 * (at + i), color, sizeof(float) * 4);
    }
    quadVertices += 4;
}

void KBatchGL::addQuad(const float corners[8], float u1, float v1, float u2, float v2, const float color[4]) {
    // Corners and texture coordinates go top-left, top-right, bottom-right, bottom-left.
    const float tex[8] = {u1, v1, u2, v1, u2, v2, u1, v2};
    addQuadCorners(corners, tex, color);
}

void KBatchGL::addTriangle(const float vertices[12], const float tex[6], const float colorsIn[12]) {
    int32_t at = triangleVertices;
    std::memcpy(positions + 4 * at, vertices, sizeof(float) * 12);
    std::memcpy(texCoords + 2 * at, tex, sizeof(float) * 6);
    std::memcpy(colors + 4 * at, colorsIn, sizeof(float) * 12);
    triangleVertices += 3;
}

void KBatchGL::addBlitQuad(const float corners[8], float x1, float y1, float x2, float y2, bool flipX,
                           bool flipY, float alpha) {
    float u1 = x1 / textureWidth, u2 = x2 / textureWidth, v1 = y1 / textureHeight, v2 = y2 / textureHeight;
    if (flipX)
        std::swap(u1, u2);
    if (flipY)
        std::swap(v1, v2);
    float color[4];
    blitColor(alpha, color);
    addQuad(corners, u1, v1, u2, v2, color);
}

void KBatchGL::fillTriangle(float x1, float y1, float x2, float y2, float x3, float y3, float r, float g,
                            float b, float a) {
    if (!roomForTriangle())
        return;
    float h = KGraphicGL::stateCache.flipHeight;
    const float v[12] = {x1, h - y1, 0, 1, x2, h - y2, 0, 1, x3, h - y3, 0, 1};
    const float t[6] = {0, 0, 0, 0, 0, 0};
    const float c[12] = {r, g, b, a, r, g, b, a, r, g, b, a};
    addTriangle(v, t, c);
}

void KBatchGL::fillRect(float x1, float y1, float x2, float y2, float r, float g, float b, float a) {
    if (!roomForQuad())
        return;
    const float corners[8] = {x1, y1, x2, y1, x2, y2, x1, y2};
    const float color[4] = {r, g, b, a};
    addQuad(corners, 0, 0, 0, 0, color);
}

void KBatchGL::blitRect(float x1, float y1, float x2, float y2, float destX, float destY, bool flipX,
                        bool flipY) {
    if (!roomForQuad())
        return;
    float right = destX + (x2 - x1), bottom = destY + (y2 - y1);
    const float corners[8] = {destX, destY, right, destY, right, bottom, destX, bottom};
    addBlitQuad(corners, x1, y1, x2, y2, flipX, flipY, 1);
}

void KBatchGL::blitAlphaRectTransformed(float x1, float y1, float x2, float y2, float destX, float destY,
                                        float angle, float zoom, float alpha, bool flipX, bool flipY,
                                        float centerX, float centerY) {
    if (!(alpha > 0) || !(zoom > 0) || !roomForQuad())
        return;
    float corners[8];
    transformedCorners(x1, y1, x2, y2, destX, destY, angle, zoom, centerX, centerY, 0, corners);
    addBlitQuad(corners, x1, y1, x2, y2, flipX, flipY, alpha);
}

void KBatchGL::blitAlphaRectZoomed(float x1, float y1, float x2, float y2, float destX, float destY,
                                   float zoom, float alpha, float centerX, float centerY) {
    blitAlphaRectTransformed(x1, y1, x2, y2, destX, destY, 0, zoom, alpha, false, false, centerX, centerY);
}

void KBatchGL::blitQuadToQuad(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3, float sx4,
                              float sy4, float dx1, float dy1, float dx2, float dy2, float dx3, float dy3,
                              float dx4, float dy4) {
    if (!roomForQuad())
        return;
    // GL_QUADS takes the corners in order around the quadrilateral, as given.
    const float corners[8] = {dx1, dy1, dx2, dy2, dx3, dy3, dx4, dy4};
    const float tex[8] = {sx1 / textureWidth, sy1 / textureHeight, sx2 / textureWidth, sy2 / textureHeight,
                          sx3 / textureWidth, sy3 / textureHeight, sx4 / textureWidth, sy4 / textureHeight};
    float color[4];
    blitColor(1, color);
    addQuadCorners(corners, tex, color);
}

void KBatchGL::addPerspective(const float tex[6], const float xyzw[12], const float colorsIn[12]) {
    if (!roomForTriangle())
        return;
    // Written straight into the batch, as addTriangle would copy them.
    const float h = KGraphicGL::stateCache.flipHeight;
    const int32_t at = triangleVertices;
    float* v = positions + 4 * at;
    float* t = texCoords + 2 * at;
    for (int i = 0; i < 3; i++) {
        float x = xyzw[4 * i], y = xyzw[4 * i + 1], z = xyzw[4 * i + 2], w = std::fabs(xyzw[4 * i + 3]);
        // The division by w restores the point.
        v[4 * i] = x * w;
        v[4 * i + 1] = (h - y) * w;
        v[4 * i + 2] = (1 - z) * w;
        v[4 * i + 3] = w;
        t[2 * i] = tex[2 * i] / textureWidth;
        t[2 * i + 1] = tex[2 * i + 1] / textureHeight;
    }
    std::memcpy(colors + 4 * at, colorsIn, sizeof(float) * 12);
    triangleVertices += 3;
}

void KBatchGL::blitPerspectiveTriangle(float tu1, float tv1, float tu2, float tv2, float tu3, float tv3,
                                       float x1, float y1, float z1, float w1, float x2, float y2, float z2,
                                       float w2, float x3, float y3, float z3, float w3) {
    // Full brightness leaves the blit colour exactly as it is.
    KBatchGL::blitPerspectiveTriangleShaded(tu1, tv1, tu2, tv2, tu3, tv3, x1, y1, z1, w1, 1, x2, y2, z2, w2,
                                            1, x3, y3, z3, w3, 1);
}

void KBatchGL::blitPerspectiveTriangleShaded(float tu1, float tv1, float tu2, float tv2, float tu3, float tv3,
                                             float x1, float y1, float z1, float w1, float brightness1,
                                             float x2, float y2, float z2, float w2, float brightness2,
                                             float x3, float y3, float z3, float w3, float brightness3) {
    if (!inBatch)
        return;
    float c[4];
    blitColor(1, c);
    const float tex[6] = {tu1, tv1, tu2, tv2, tu3, tv3};
    const float xyzw[12] = {x1, y1, z1, w1, x2, y2, z2, w2, x3, y3, z3, w3};
    const float b[3] = {brightness1, brightness2, brightness3};
    float colorsIn[12];
    for (int i = 0; i < 3; i++) {
        colorsIn[4 * i] = c[0] * b[i];
        colorsIn[4 * i + 1] = c[1] * b[i];
        colorsIn[4 * i + 2] = c[2] * b[i];
        colorsIn[4 * i + 3] = c[3];
    }
    addPerspective(tex, xyzw, colorsIn);
}

void KBatchGL::blitPerspectiveTriangleColored(float tu1, float tv1, float tu2, float tv2, float tu3,
                                              float tv3, float x1, float y1, float z1, float w1, float r1,
                                              float g1, float b1, float x2, float y2, float z2, float w2,
                                              float r2, float g2, float b2, float x3, float y3, float z3,
                                              float w3, float r3, float g3, float b3) {
    if (!inBatch)
        return;
    float c[4];
    blitColor(1, c);
    const float tex[6] = {tu1, tv1, tu2, tv2, tu3, tv3};
    const float xyzw[12] = {x1, y1, z1, w1, x2, y2, z2, w2, x3, y3, z3, w3};
    const float rgb[9] = {r1, g1, b1, r2, g2, b2, r3, g3, b3};
    float colorsIn[12];
    for (int i = 0; i < 3; i++) {
        colorsIn[4 * i] = c[0] * rgb[3 * i];
        colorsIn[4 * i + 1] = c[1] * rgb[3 * i + 1];
        colorsIn[4 * i + 2] = c[2] * rgb[3 * i + 2];
        colorsIn[4 * i + 3] = c[3];
    }
    addPerspective(tex, xyzw, colorsIn);
}

void KBatchGL::addTintedTriangles(KGraphic* picture, const KBatchTriangle* triangles, int32_t count) {
    if (count <= 0)
        return;
    if (!inBatch || picture != graphic) {
        KBatch::addTintedTriangles(picture, triangles, count);
        return;
    }
    const float h = KGraphicGL::stateCache.flipHeight;
    for (int32_t i = 0; i < count; i++) {
        // The triangles that fit before the next flush are written without a check each.
        if (inBatch && quadVertices == 0) {
            const int32_t fit = std::min(count - i, (capacity - triangleVertices) / 3);
            if (fit > 0) {
                writeTriangles(triangles + i, fit, h);
                i += fit - 1;
                continue;
            }
        }
        const KBatchTriangle& t = triangles[i];
        // A flush draws under the blit colour of the triangle that did not fit, as it did when each
        // triangle set its own.
        if (quadVertices > 0 || triangleVertices + 3 > capacity)
            picture->setBlitColor(t.tint[0], t.tint[1], t.tint[2], t.tint[3]);
        if (!roomForTriangle())
            continue;
        writeTriangles(&t, 1, h);
    }
    const float* last = triangles[count - 1].tint;
    picture->setBlitColor(last[0], last[1], last[2], last[3]);
}

void KBatchGL::writeTriangles(const KBatchTriangle* triangles, int32_t count, float h) {
    const float tw = textureWidth, th = textureHeight;
    float* v = positions + 4 * triangleVertices;
    float* uv = texCoords + 2 * triangleVertices;
    float* rgba = colors + 4 * triangleVertices;
    for (int32_t i = 0; i < count; i++, v += 12, uv += 6, rgba += 12) {
        const KBatchTriangle& t = triangles[i];
        float c[4];
        clampTint(t.tint, c);
        for (int k = 0; k < 3; k++) {
            v[4 * k] = t.x[k];
            v[4 * k + 1] = h - t.y[k];
            v[4 * k + 2] = 1;
            v[4 * k + 3] = 1;
            uv[2 * k] = t.u[k] / tw;
            uv[2 * k + 1] = t.v[k] / th;
            rgba[4 * k] = c[0] * t.rgb[3 * k];
            rgba[4 * k + 1] = c[1] * t.rgb[3 * k + 1];
            rgba[4 * k + 2] = c[2] * t.rgb[3 * k + 2];
            rgba[4 * k + 3] = c[3];
        }
    }
    triangleVertices += 3 * count;
}

void KBatchGL::lockVertexBuffer() {
    if (staticVertices)
        locked = true;
}

void KBatchGL::setVertex(int32_t index, float x, float y, float z, float nx, float ny, float nz, float u,
                         float v) {
    if (!locked || index < 0 || index >= capacity)
        return;
    float* at = staticVertices + size_t(index) * 8;
    at[0] = x, at[1] = y, at[2] = z, at[3] = nx, at[4] = ny, at[5] = nz, at[6] = u, at[7] = v;
}

void KBatchGL::unlockVertexBuffer() {
    if (!locked)
        return;
    if (vertexBufferObject) {
        const KGLFunctions& gl = KWindowGL::functions();
        gl.bindBuffer(GL_ARRAY_BUFFER_ARB, vertexBufferObject);
        gl.bufferData(GL_ARRAY_BUFFER_ARB, GLsizeiptr(size_t(capacity) * 8 * sizeof(float)), staticVertices,
                      GL_STATIC_DRAW_ARB);
        gl.bindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    }
    locked = false;
}

void KBatchGL::drawVertices(int32_t first, int32_t count, KGraphic* picture) {
    auto* gl = dynamic_cast<KGraphicGL*>(picture);
    if (!gl || !staticVertices || locked)
        return;
    if (first < 0)
        first = 0;
    if (first >= capacity)
        return;
    if (count > capacity - first)
        count = capacity - first;
    if (count <= 0)
        return;
    KGraphicGL::StateCache& cache = KGraphicGL::stateCache;
    const float* base = staticVertices;
    const KGLFunctions& functions = KWindowGL::functions();
    if (vertexBufferObject) {
        functions.bindBuffer(GL_ARRAY_BUFFER_ARB, vertexBufferObject);
        base = nullptr;
    }
    const GLsizei stride = 8 * sizeof(float);
    glVertexPointer(3, GL_FLOAT, stride, base);
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, base ? base + 3 : reinterpret_cast<const float*>(3 * sizeof(float)));
    glTexCoordPointer(2, GL_FLOAT, stride,
                      base ? base + 6 : reinterpret_cast<const float*>(6 * sizeof(float)));
    glDisableClientState(GL_COLOR_ARRAY);
    // The arrays now point into this buffer; the next direct draw or batch points them back.
    cache.boundBatch = this;
    gl->applyBlendState(0, 1);
    glDrawArrays(GL_TRIANGLES, first, count);
    glDisableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (vertexBufferObject)
        functions.bindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    // Nothing of this batch is bound as quads or triangles arrays any more.
    cache.boundBatch = nullptr;
    KGraphicGL::bindStaticArrays();
}
