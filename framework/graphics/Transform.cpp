/*
 * Provides 3x3 matrix arithmetic and a transform that keeps plain offsets, a scale or an angle
 * while these can describe the result. Each operation either updates those fields and marks the
 * matrix dirty or, once the transform is complex, multiplies the matrix directly. GetMatrix
 * rebuilds a dirty matrix on demand, and Reset returns to the simple form.
 */
#include "framework/graphics/Transform.h"

#include <cmath>

Matrix3 Matrix3::Multiply(const Matrix3& left, const Matrix3& right) {
    Matrix3 result;
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++) {
            float sum = 0;
            for (int k = 0; k < 3; k++)
                sum += left.m[row * 3 + k] * right.m[k * 3 + col];
            result.m[row * 3 + col] = sum;
        }
    return result;
}

// Pass z = 1 for a point; with z = 0 the translation column drops out and only a direction is
// transformed.
Matrix3::Vector Matrix3::TransformPoint(const Matrix3& matrix, float x, float y, float z) {
    const float* m = matrix.m;
    return Vector{m[0] * x + m[1] * y + m[2] * z, m[3] * x + m[4] * y + m[5] * z,
                  m[6] * x + m[7] * y + m[8] * z};
}

void Matrix3::PreTranslate(Matrix3& matrix, float x, float y) {
    Matrix3 t;
    t.m[2] = x;
    t.m[5] = y;
    matrix = Multiply(t, matrix);
}

// A turn by pi/2 takes (1, 0) to (0, -1), which is up when y grows downward.
void Matrix3::PreRotate(Matrix3& matrix, float radians) {
    Matrix3 r;
    float c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c;
    r.m[1] = s;
    r.m[3] = -s;
    r.m[4] = c;
    matrix = Multiply(r, matrix);
}

void Matrix3::PreScale(Matrix3& matrix, float sx, float sy) {
    Matrix3 s;
    s.m[0] = sx;
    s.m[4] = sy;
    matrix = Multiply(s, matrix);
}

namespace Pine {

void Transform::Reset() {
    matrix = Matrix3();
    preTranslateX = preTranslateY = 0;
    postTranslateX = postTranslateY = 0;
    scaleX = scaleY = 1;
    rotation = 0;
    hasRotation = false;
    hasScale = false;
    complex = false;
    dirty = true;
}

// Bakes the simple fields into the matrix one last time. Complex operations never set dirty, so
// UpdateMatrix cannot overwrite their result afterwards.
void Transform::MakeComplex() {
    if (complex)
        return;
    complex = true;
    UpdateMatrix();
}

void Transform::UpdateMatrix() {
    if (!dirty)
        return;
    matrix = Matrix3();
    matrix.m[2] = preTranslateX;
    matrix.m[5] = preTranslateY;
    // Scale and rotation exclude each other in the simple form. Writing the scale straight into
    // the diagonal is right only because Scale demands a zero pre-translation.
    if (hasScale) {
        matrix.m[0] = scaleX;
        matrix.m[4] = scaleY;
    } else if (hasRotation) {
        Matrix3::PreRotate(matrix, rotation);
    }
    if (postTranslateX != 0 || postTranslateY != 0)
        Matrix3::PreTranslate(matrix, postTranslateX, postTranslateY);
    dirty = false;
}

const Matrix3& Transform::GetMatrix() {
    UpdateMatrix();
    return matrix;
}

void Transform::Translate(float x, float y) {
    if (complex) {
        Matrix3::PreTranslate(matrix, x, y);
        return;
    }
    dirty = true;
    // An offset that follows a rotation or scale must not be turned or scaled by it, so it is
    // summed separately.
    if (hasRotation || hasScale) {
        postTranslateX += x;
        postTranslateY += y;
    } else {
        preTranslateX += x;
        preTranslateY += y;
    }
}

void Transform::Rotate(float radians) {
    if (!complex && hasScale)
        MakeComplex();
    if (complex) {
        Matrix3::PreRotate(matrix, radians);
        return;
    }
    rotation += radians;
    hasRotation = true;
    dirty = true;
}

void Transform::RotateDeg(float degrees) {
    Rotate(degrees * 3.1415927f / 180.0f);
}

void Transform::Scale(float sx, float sy) {
    // A horizontal mirror of an unscaled or mirrored form stays simple; anything that would
    // need the scale applied after a translation or rotation does not.
    bool mirror = sx * scaleX == -1.0f;
    // With scaleX 2, a factor of -0.5 gives -1 and stays simple, while -1 gives -2 and goes
    // complex.
    if (!complex && !hasRotation && preTranslateX == 0 && preTranslateY == 0 && sy >= 0 &&
        (sx >= 0 || mirror)) {
        scaleX *= sx;
        scaleY *= sy;
        hasScale = true;
        dirty = true;
        return;
    }
    MakeComplex();
    Matrix3::PreScale(matrix, sx, sy);
}

} // namespace Pine
