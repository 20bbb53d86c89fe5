/*
 * Holds the batch code that needs no particular renderer: the corner positions of a zoomed and
 * rotated sprite, and a run of tinted triangles passed one by one to the virtual blit that each
 * renderer implements.
 */
#include "engine/graphics/KBatch.h"

#include "engine/graphics/KGraphic.h"

#include <cmath>

void KBatch::transformedCorners(float x1, float y1, float x2, float y2, float destX, float destY, float angle,
                                float zoom, float centerX, float centerY, float shift, float out[8]) {
    float w = x2 - x1, h = y2 - y1;
    // The pivot, an offset from the top-left corner, stays where it would be without zoom.
    float px = w / 2 + centerX, py = h / 2 + centerY;
    // With w 100, destX 10, zoom 2 and no shift or centre offset, left is 10 + 50 - 100 = -40 and
    // right 160, still centred on 60.
    float left = (destX + shift) + px - zoom * px, right = left + zoom * w;
    float top = (destY + shift) + py - zoom * py, bottom = top + zoom * h;
    const float corners[8] = {left, top, right, top, right, bottom, left, bottom};
    if (angle == 0) {
        for (int i = 0; i < 8; i++)
            out[i] = corners[i];
        return;
    }
    // Counter-clockwise on a screen whose y grows downward.
    float radians = angle * 3.1415927f / 180.0f;
    float c = std::cos(radians), s = std::sin(radians);
    // Rotation turns about the middle of the zoomed rectangle; centerX and centerY move only the
    // zoom's pivot.
    float mx = (left + right) / 2, my = (top + bottom) / 2;
    for (int i = 0; i < 4; i++) {
        float dx = corners[2 * i] - mx, dy = corners[2 * i + 1] - my;
        out[2 * i] = mx + dx * c + dy * s;
        out[2 * i + 1] = my - dx * s + dy * c;
    }
}

void KBatch::addTintedTriangles(KGraphic* picture, const KBatchTriangle* triangles, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        const KBatchTriangle& t = triangles[i];
        // Set before each blit, so that the triangle is drawn with its own tint.
        picture->setBlitColor(t.tint[0], t.tint[1], t.tint[2], t.tint[3]);
        blitPerspectiveTriangleColored(t.u[0], t.v[0], t.u[1], t.v[1], t.u[2], t.v[2], t.x[0], t.y[0], 0, 1,
                                       t.rgb[0], t.rgb[1], t.rgb[2], t.x[1], t.y[1], 0, 1, t.rgb[3], t.rgb[4],
                                       t.rgb[5], t.x[2], t.y[2], 0, 1, t.rgb[6], t.rgb[7], t.rgb[8]);
    }
}
