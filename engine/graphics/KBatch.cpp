#include "engine/graphics/KBatch.h"

#include <cmath>

void KBatch::transformedCorners(float x1, float y1, float x2, float y2, float destX, float destY, float angle,
                                float zoom, float centerX, float centerY, float shift, float out[8]) {
    float w = x2 - x1, h = y2 - y1;
    // The pivot, an offset from the top-left corner, stays where it would be without zoom.
    float px = w / 2 + centerX, py = h / 2 + centerY;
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
    float mx = (left + right) / 2, my = (top + bottom) / 2;
    for (int i = 0; i < 4; i++) {
        float dx = corners[2 * i] - mx, dy = corners[2 * i + 1] - my;
        out[2 * i] = mx + dx * c + dy * s;
        out[2 * i + 1] = my - dx * s + dy * c;
    }
}
