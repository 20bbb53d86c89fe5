/*
 * Builds and multiplies 4x4 transforms for row vectors. Each make function overwrites all sixteen
 * elements of out, so its earlier content does not matter; multiply then chains the results.
 */
#include "engine/graphics/KMatrix.h"

#include <cmath>
#include <cstring>

KMatrix::KMatrix() {
    std::memset(m, 0, sizeof(m));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

KMatrix KMatrix::operator*(const KMatrix& right) const {
    KMatrix result;
    multiply(&result, this, &right);
    return result;
}

void KMatrix::multiply(KMatrix* out, const KMatrix* a, const KMatrix* b) {
    // Computing into a temporary makes every aliasing of out with a or b safe.
    float result[16];
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            // Row r of a meets column c of b, so a acts first: scaling by 2 and then moving by 5
            // takes x = 1 to 7, the other order to 12.
            float sum = 0.0f;
            for (int k = 0; k < 4; k++)
                sum += a->m[4 * r + k] * b->m[4 * k + c];
            result[4 * r + c] = sum;
        }
    std::memcpy(out->m, result, sizeof(result));
}

void KMatrix::makeScaling(KMatrix* out, float sx, float sy, float sz) {
    std::memset(out->m, 0, sizeof(out->m));
    out->m[0] = sx;
    out->m[5] = sy;
    out->m[10] = sz;
    out->m[15] = 1.0f;
}

void KMatrix::makeTranslation(KMatrix* out, float x, float y, float z) {
    std::memset(out->m, 0, sizeof(out->m));
    out->m[0] = out->m[5] = out->m[10] = out->m[15] = 1.0f;
    out->m[12] = x;
    out->m[13] = y;
    out->m[14] = z;
}

void KMatrix::makeRotationZ(KMatrix* out, float angle) {
    std::memset(out->m, 0, sizeof(out->m));
    float c = std::cos(angle), s = std::sin(angle);
    // The angle is in radians; a quarter turn takes (1, 0) to (0, 1).
    out->m[0] = c;
    out->m[1] = s;
    out->m[4] = -s;
    out->m[5] = c;
    out->m[10] = 1.0f;
    out->m[15] = 1.0f;
}

void KMatrix::makeOrthographic(KMatrix* out, float width, float height, float zNear, float zFar) {
    std::memset(out->m, 0, sizeof(out->m));
    // The view is centred on the origin: x from -width/2 to width/2 becomes -1 to 1. Depth zNear
    // becomes 0 and zFar 1, so the two must differ.
    out->m[0] = 2.0f / width;
    out->m[5] = 2.0f / height;
    out->m[10] = 1.0f / (zFar - zNear);
    out->m[14] = zNear / (zNear - zFar);
    out->m[15] = 1.0f;
}
